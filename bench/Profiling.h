// Marks the timed loops for callgrind: run the suite under
// `valgrind --tool=callgrind --collect-atstart=no` and only the passes inside
// timed loops are counted, not the set-up and the first shaping of labels.
// Without valgrind's headers, or outside valgrind, the marks do nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VKBENCH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define VKBENCH_TOGGLE_COLLECT() ((void)0)
#endif

namespace vkbench {

// Counts what happens in its scope, and nothing outside, under callgrind.
class TProfiledScope {
 public:
  TProfiledScope() { VKBENCH_TOGGLE_COLLECT(); }
  ~TProfiledScope() { VKBENCH_TOGGLE_COLLECT(); }
  TProfiledScope(const TProfiledScope&) = delete;
  TProfiledScope& operator=(const TProfiledScope&) = delete;
};

}  // namespace vkbench
