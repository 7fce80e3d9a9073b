// The loading process's side of the probe: it makes the copy, reads what the
// copy reports and waits for it within a time limit. Between the fork and
// the return, the waiting takes no memory (fixed buffers on the stack), so
// that the heap this process loads the package with is the one the copy
// loaded it with.
#include "PackageProbe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "PackageState.h"
#include "vcl/Dialogs.h"
#include "vcl/Package.h"
#include "vcl/PropertyText.h"

namespace vcl::detail {
namespace {

// What the host keeps of the probe's error output, and of one step.
constexpr std::size_t kMaxErrorTail = 4096;
constexpr std::size_t kMaxStepLength = 200;

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// A descriptor closed when it goes.
class TDescriptor {
 public:
  TDescriptor() = default;
  explicit TDescriptor(int fd) : FFd(fd) {}
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor() { Close(); }
  int Get() const { return FFd; }
  void Close() { Reset(-1); }
  int Release() { return std::exchange(FFd, -1); }
  void Reset(int fd) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }

 private:
  int FFd = -1;
};

// A pipe whose ends are closed on exec.
struct TPipe {
  TDescriptor Read;
  TDescriptor Write;

  explicit TPipe(const std::string& where) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      throw EPackageError(where + "the probe cannot be started: " + ErrorText(errno));
    }
    Read.Reset(ends[0]);
    Write.Reset(ends[1]);
  }
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Text of at most N bytes, kept without taking memory: the first N of what
// is added, or, with `keepEnd`, the last N.
template <std::size_t N>
struct TFixedText {
  std::array<char, N> Data{};
  std::size_t Size = 0;

  void Assign(std::string_view text) {
    Size = std::min(text.size(), N);
    std::memcpy(Data.data(), text.data(), Size);
  }
  void AppendKeepingEnd(std::string_view text) {
    if (text.size() >= N) {
      Assign(text.substr(text.size() - N));
      return;
    }
    if (Size + text.size() > N) {
      const std::size_t drop = Size + text.size() - N;
      std::memmove(Data.data(), Data.data() + drop, Size - drop);
      Size -= drop;
    }
    std::memcpy(Data.data() + Size, text.data(), text.size());
    Size += text.size();
  }
  std::string_view View() const { return {Data.data(), Size}; }
};

// What the probe said and how it ended.
struct TProbeOutcome {
  TFixedText<kMaxStepLength> LastStep;
  bool Done = false;
  bool Refused = false;
  TFixedText<kMaxErrorTail> RefusedMessage;
  TFixedText<kMaxErrorTail> ErrorTail;
  bool TimedOut = false;
  std::optional<int> Status;  // from waitpid; none when the process was reaped elsewhere
};

void ReadReportLine(std::string_view line, TProbeOutcome& outcome) {
  if (line == "done") outcome.Done = true;
  if (line.starts_with("step ")) outcome.LastStep.Assign(line.substr(5));
  if (line.starts_with("refused ")) {
    outcome.Refused = true;
    outcome.RefusedMessage.Assign(line.substr(8));
  }
}

// Reads the probe's report and error output until both end or the time is
// up, then collects the probe.
void Watch(pid_t pid, int report, int errors, TProbeOutcome& outcome) {
  const double deadline = Now() + kPackageProbeSeconds;
  // The report's unfinished line; a longer line is cut.
  TFixedText<kMaxErrorTail> pending;
  bool overlong = false;
  pollfd fds[2] = {{report, POLLIN, 0}, {errors, POLLIN, 0}};
  while ((fds[0].fd >= 0 || fds[1].fd >= 0) && !outcome.Done) {
    const double left = deadline - Now();
    if (left <= 0) {
      outcome.TimedOut = true;
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        continue;
      }
      std::string_view chunk(buffer, static_cast<std::size_t>(got));
      if (i == 1) {
        outcome.ErrorTail.AppendKeepingEnd(chunk);
        continue;
      }
      for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
        const std::string_view piece = chunk.substr(0, end);
        if (pending.Size == 0 && !overlong) {
          ReadReportLine(piece, outcome);
        } else if (!overlong && pending.Size + piece.size() <= kMaxErrorTail) {
          pending.AppendKeepingEnd(piece);
          ReadReportLine(pending.View(), outcome);
        }
        pending.Size = 0;
        overlong = false;
        chunk.remove_prefix(end + 1);
      }
      if (pending.Size + chunk.size() > kMaxErrorTail) {
        overlong = true;
      } else {
        pending.AppendKeepingEnd(chunk);
      }
    }
  }
  // A probe that said it is done only ends (its memory going takes a few
  // milliseconds in a large program): it is collected later, while this
  // process loads. One that closed its reports and lives on is given the
  // rest of its time.
  if (outcome.Done) return;
  const auto stop = [&] {
    outcome.TimedOut = true;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  };
  if (outcome.TimedOut) stop();
  for (int pause = 50;; pause = std::min(pause * 2, 20000)) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, outcome.TimedOut ? 0 : WNOHANG);
    if (got == pid) {
      outcome.Status = status;
      break;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;  // reaped elsewhere (SIGCHLD ignored)
    if (Now() >= deadline) {
      stop();
      continue;
    }
    ::usleep(static_cast<useconds_t>(pause));
  }
}

// The last line of the probe's error output that holds anything.
std::string LastErrorLine(std::string_view tail) {
  std::size_t end = tail.size();
  while (end > 0) {
    const std::size_t start = tail.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    if (tail.find_first_not_of(" \t\r", from) < end) {
      return std::string(tail.substr(from, end - from));
    }
    if (start == std::string::npos) break;
    end = start;
  }
  return "";
}

// `message` without the "Cannot load package "FILE": " the probe began it
// with, which the message here begins with already.
std::string Cause(std::string_view message) {
  constexpr std::string_view kStart = "Cannot load package ";
  if (!message.starts_with(kStart)) return std::string(message);
  // The file's name is quoted; the cause follows the first quote's end and ": ".
  const std::size_t end = message.find("\": ", kStart.size());
  return std::string(end == std::string::npos ? message : message.substr(end + 3));
}

// The cause of a failed probe, or nothing when it finished well.
std::optional<std::string> Failure(const TProbeOutcome& outcome) {
  if (outcome.Done && outcome.Refused) {
    return "loading it in a probe process first, that process could not load it: " +
           Cause(outcome.RefusedMessage.View());
  }
  std::string cause;
  if (outcome.TimedOut) {
    cause = "did not finish within " + std::to_string(kPackageProbeSeconds) + " s and was stopped";
  } else if (outcome.Status && WIFSIGNALED(*outcome.Status)) {
    const int signal = WTERMSIG(*outcome.Status);
    const char* name = sigabbrev_np(signal);
    const char* description = strsignal(signal);
    cause = "died of " + (name != nullptr ? "SIG" + std::string(name) : std::to_string(signal)) +
            (description != nullptr ? " (" + std::string(description) + ")" : "");
  } else if (outcome.Status && WIFEXITED(*outcome.Status) && WEXITSTATUS(*outcome.Status) != 0) {
    cause = "ended with exit status " + std::to_string(WEXITSTATUS(*outcome.Status));
  } else if (!outcome.Done) {
    cause = "ended without reporting its result";
  } else {
    return std::nullopt;
  }
  std::string message = "loading it in a probe process first, that process " + cause;
  if (outcome.LastStep.Size > 0) {
    message += " at the step " + QuotedPath(std::string(outcome.LastStep.View()));
  }
  if (const std::string said = LastErrorLine(outcome.ErrorTail.View()); !said.empty()) {
    message += "; it wrote " + QuotedPath(said.substr(0, kMaxStepLength));
  }
  return message;
}

// The copy's side: it takes the signal actions a plain process has, so that
// a crash ends it with its signal even where the program or a sanitizer's
// runtime handles that signal, and ends with the process that made it.
[[noreturn]] void RunProbe(pid_t parent, TPipe& reportPipe, TPipe& errorPipe, TProbeTrial& tryIt) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(3);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &plain, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
      ::dup2(errorPipe.Write.Get(), 2) < 0) {
    ::_exit(4);
  }
  ::close(null);
  // The report takes the lowest of the pipes' numbers, which the loading
  // process's own report to /dev/null takes there once it closed them, so
  // that the descriptors a load opens get the same numbers in both.
  const int report = reportPipe.Read.Release();
  if (::dup2(reportPipe.Write.Get(), report) < 0) ::_exit(4);
  reportPipe.Write.Close();
  errorPipe.Read.Close();
  errorPipe.Write.Close();
  PackageState().ProbeReport = report;
  PackageState().InProbe = true;
  // The program's message handler may be its user interface, whose
  // connections the copy shares: the copy shows no message.
  const TQuietMessages quiet;
  try {
    tryIt.Run(report);
  } catch (...) {
    ::_exit(5);
  }
  ReportProbeLine(report, "done", "");
  ::_exit(0);
}

}  // namespace

void ReportProbeLine(int report, std::string_view kind, std::string_view text) {
  const auto put = [report](std::string_view rest) {
    while (!rest.empty()) {
      const ssize_t wrote = ::write(report, rest.data(), rest.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        // Nobody listens to the probe; the loading process's own report
        // goes nowhere anyway, and the program goes on.
        if (PackageState().InProbe) ::_exit(4);
        return false;
      }
      rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
  };
  if (!put(kind) || (!text.empty() && !put(" "))) return;
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    if (!put(text.substr(0, end)) || !put(" ")) return;
    text.remove_prefix(end + 1);
  }
  if (put(text)) put("\n");
}

TStepsNowhere::TStepsNowhere() {
  PackageState().ProbeReport = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

TStepsNowhere::~TStepsNowhere() {
  if (PackageState().ProbeReport >= 0) ::close(PackageState().ProbeReport);
  PackageState().ProbeReport = -1;
}

TProbeProcess::~TProbeProcess() {
  if (FPid <= 0) return;
  int status = 0;
  while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
  }
}

TProbeProcess ProbePackage(const std::string& where, TProbeTrial& tryIt) {
  TPipe report(where);
  TPipe errors(where);
  TProbeOutcome outcome;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw EPackageError(where + "the probe cannot be started: " + ErrorText(errno));
  if (pid == 0) RunProbe(parent, report, errors, tryIt);
  ::setpgid(pid, pid);
  report.Write.Close();
  errors.Write.Close();
  Watch(pid, report.Read.Get(), errors.Read.Get(), outcome);
  report.Read.Close();
  errors.Read.Close();
  TProbeProcess probe(outcome.Status ? 0 : pid);
  if (const auto failure = Failure(outcome)) throw EPackageError(where + *failure);
  return probe;
}

}  // namespace vcl::detail
