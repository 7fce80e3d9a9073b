// The probe: before the platform loads a package, a copy of the loading
// process made by fork loads it, does with its classes what a program does
// with them and unloads it, so that a file which would crash or hang the
// process that loads it is refused instead. The copy is the process itself
// as it is at that moment: the same libraries, loaded in the same order at
// the same addresses, the same memory and the same packages loaded, so that
// the package meets in the probe what it meets here.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vcl::detail {

// How long a probe may take before it is stopped and the file refused.
inline constexpr int kPackageProbeSeconds = 5;

// What a probe run reports on its report descriptor, a line each: every
// step as "step STEP"; "refused MESSAGE" when the load failed before any of
// the package's code ran; and last "done". Writes all of one line made of
// `kind`, a space and `text` (its line ends made spaces), without taking any
// memory. A probe nobody listens to ends; elsewhere a line that cannot be
// written is passed over.
void ReportProbeLine(int report, std::string_view kind, std::string_view text);

// Runs `tryIt` (an object, so that passing it takes no memory) in a copy of this process made by
// fork, with standard input and output on /dev/null, its error output read here, default signal
// actions, in a process group of its own, and the descriptor it reports on
// given to its Run; the copy ends when Run returns. Raises EPackageError
// (its message `where` followed by the cause) when the copy cannot be made,
// dies of a signal, ends with a failing status, takes longer than
// kPackageProbeSeconds, or reports "refused": a load that failed before any
// of the file's code ran. A load that failed in the package's own code lets
// this process load the file, which fails here with its own steps and
// undoing. Between the copy and the return nothing here takes memory, so
// that the load that follows finds the memory as the copy found it. The
// copy, which only ends after it reported, is collected when the returned
// object goes: keep it while loading.
// A probe process that reported all it had to, collected when this goes
// (it only ends meanwhile).
class TProbeProcess {
 public:
  explicit TProbeProcess(int pid) : FPid(pid) {}
  TProbeProcess(TProbeProcess&& other) noexcept : FPid(std::exchange(other.FPid, 0)) {}
  TProbeProcess(const TProbeProcess&) = delete;
  TProbeProcess& operator=(const TProbeProcess&) = delete;
  TProbeProcess& operator=(TProbeProcess&&) = delete;
  ~TProbeProcess();

 private:
  int FPid;
};

// While it lives, the steps are reported as in a probe process, to
// /dev/null: the load that follows the probe runs the same code as the
// probe's did, which leaves on the stack what it left there.
class TStepsNowhere {
 public:
  TStepsNowhere();
  TStepsNowhere(const TStepsNowhere&) = delete;
  TStepsNowhere& operator=(const TStepsNowhere&) = delete;
  ~TStepsNowhere();
};

class TProbeTrial {
 public:
  virtual void Run(int report) = 0;

 protected:
  ~TProbeTrial() = default;
};
[[nodiscard]] TProbeProcess ProbePackage(const std::string& where, TProbeTrial& tryIt);

}  // namespace vcl::detail
