// Marks the timed loops for callgrind: run the suite under
// `valgrind --tool=callgrind --collect-atstart=no` and only the passes inside
// timed loops are counted, not the set-up and the first shaping of labels.
// Under valgrind each loop also tells on standard error how many passes it
// ran, so that a count can be divided into instructions per pass. Without
// valgrind's headers, or outside valgrind, the marks do nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VKBENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#define VKBENCH_ON_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define VKBENCH_TOGGLE_COLLECT() ((void)0)
#define VKBENCH_ON_VALGRIND() false
#endif

namespace vkbench {

// Counts what happens in its scope, and nothing outside, under callgrind.
class TProfiledScope {
 public:
  explicit TProfiledScope(std::string name) : FName(std::move(name)) { VKBENCH_TOGGLE_COLLECT(); }
  ~TProfiledScope() {
    VKBENCH_TOGGLE_COLLECT();
    if (VKBENCH_ON_VALGRIND())
      std::fprintf(stderr, "vkbench: %s: %lld passes counted\n", FName.c_str(),
                   static_cast<long long>(FPasses));
  }
  TProfiledScope(const TProfiledScope&) = delete;
  TProfiledScope& operator=(const TProfiledScope&) = delete;

  void CountPass() { ++FPasses; }
  // Leaves out what happens until Resume.
  void Pause() { VKBENCH_TOGGLE_COLLECT(); }
  void Resume() { VKBENCH_TOGGLE_COLLECT(); }

 private:
  std::string FName;
  std::int64_t FPasses = 0;
};

}  // namespace vkbench
