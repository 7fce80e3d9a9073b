// The loading process's side of the probe: it starts the probe program with
// posix_spawn (not fork: a host such as vkdesign runs several threads, and a
// forked copy of it may hang on a lock one of them held), reads what it
// reports and waits for it within a time limit.
#include "PackageProbe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "PackageState.h"
#include "vcl/PropertyText.h"

extern char** environ;

namespace vcl::detail {
namespace {

// What the host keeps of the probe's error output, and of one step.
constexpr std::size_t kMaxErrorTail = 4096;
constexpr std::size_t kMaxStepLength = 200;

const char* UseWord(TPackageUse use) {
  return use == TPackageUse::Design ? "design" : "run";
}

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The probe program: beside the package library, in the folder the build
// and the installation both give it.
std::filesystem::path ProbeProgram(const std::string& where) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ProbePackage), &info) == 0 || info.dli_fname == nullptr) {
    throw EPackageError(where +
                        "the package library cannot tell where it lies, so it cannot "
                        "find its package probe");
  }
  return std::filesystem::path(info.dli_fname).parent_path() / VKRULERS_PACKAGE_PROBE;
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
  void Reset(int fd) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }

 private:
  int FFd = -1;
};

// A pipe whose ends are closed on exec and numbered above the descriptors
// the probe gets (0 to 3), so that placing them there cannot clash.
struct TPipe {
  TDescriptor Read;
  TDescriptor Write;

  explicit TPipe(const std::string& where) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      throw EPackageError(where + "the probe cannot be started: " + ErrorText(errno));
    }
    TDescriptor low[2] = {TDescriptor(ends[0]), TDescriptor(ends[1])};
    const int read = ::fcntl(ends[0], F_DUPFD_CLOEXEC, kProbeReportDescriptor + 1);
    const int write = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kProbeReportDescriptor + 1);
    Read.Reset(read);
    Write.Reset(write);
    if (read < 0 || write < 0) {
      throw EPackageError(where + "the probe cannot be started: " + ErrorText(errno));
    }
  }
};

class TSpawnActions {
 public:
  TSpawnActions() { posix_spawn_file_actions_init(&FActions); }
  TSpawnActions(const TSpawnActions&) = delete;
  TSpawnActions& operator=(const TSpawnActions&) = delete;
  ~TSpawnActions() { posix_spawn_file_actions_destroy(&FActions); }
  posix_spawn_file_actions_t* Get() { return &FActions; }

 private:
  posix_spawn_file_actions_t FActions;
};

class TSpawnAttributes {
 public:
  TSpawnAttributes() { posix_spawnattr_init(&FAttributes); }
  TSpawnAttributes(const TSpawnAttributes&) = delete;
  TSpawnAttributes& operator=(const TSpawnAttributes&) = delete;
  ~TSpawnAttributes() { posix_spawnattr_destroy(&FAttributes); }
  posix_spawnattr_t* Get() { return &FAttributes; }

 private:
  posix_spawnattr_t FAttributes;
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What the probe said and how it ended.
struct TProbeOutcome {
  std::string LastStep;
  bool Done = false;
  // "refused" or "unready" with the probe's message, when it said so.
  std::string Verdict;
  std::string VerdictMessage;
  std::string ErrorTail;
  bool TimedOut = false;
  std::optional<int> Status;  // from waitpid; none when the process was reaped elsewhere
};

// Reads the probe's report and error output until both end or the time is
// up, then collects the probe.
TProbeOutcome Watch(pid_t pid, int report, int errors) {
  TProbeOutcome outcome;
  const double deadline = Now() + kPackageProbeSeconds;
  std::string pending;  // the report's unfinished line
  pollfd fds[2] = {{report, POLLIN, 0}, {errors, POLLIN, 0}};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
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
      const std::string_view chunk(buffer, static_cast<std::size_t>(got));
      if (i == 1) {
        outcome.ErrorTail += chunk;
        if (outcome.ErrorTail.size() > kMaxErrorTail) {
          outcome.ErrorTail.erase(0, outcome.ErrorTail.size() - kMaxErrorTail);
        }
        continue;
      }
      pending += chunk;
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string_view line = std::string_view(pending).substr(0, end);
        if (line == "done") outcome.Done = true;
        if (line.starts_with("step ")) outcome.LastStep = line.substr(5, kMaxStepLength);
        for (const std::string_view verdict : {"refused", "unready"}) {
          if (line.starts_with(verdict) && line.substr(verdict.size()).starts_with(' ')) {
            outcome.Verdict = verdict;
            outcome.VerdictMessage = line.substr(verdict.size() + 1, kMaxErrorTail);
          }
        }
        pending.erase(0, end + 1);
      }
      if (pending.size() > kMaxErrorTail) pending.clear();
    }
  }
  // The probe closes its reports as it ends; one that closed them and lives
  // on is given the rest of its time.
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
  return outcome;
}

// The last line of the probe's error output that holds anything.
std::string LastErrorLine(const std::string& tail) {
  std::size_t end = tail.size();
  while (end > 0) {
    const std::size_t start = tail.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    if (tail.find_first_not_of(" \t\r", from) < end) return tail.substr(from, end - from);
    if (start == std::string::npos) break;
    end = start;
  }
  return "";
}

// `message` without the "Cannot load package "FILE": " the probe began it
// with, which the message here begins with already.
std::string Cause(const std::string& message) {
  constexpr std::string_view kStart = "Cannot load package ";
  if (!message.starts_with(kStart)) return message;
  // The file's name is quoted; the cause follows the first quote's end and ": ".
  const std::size_t end = message.find("\": ", kStart.size());
  return end == std::string::npos ? message : message.substr(end + 3);
}

// The cause of a failed probe, or nothing when it finished well.
std::optional<std::string> Failure(const TProbeOutcome& outcome) {
  if (outcome.Done && outcome.Verdict == "refused") {
    return "loading it in a probe process first, that process could not load it: " +
           Cause(outcome.VerdictMessage);
  }
  if (outcome.Done && outcome.Verdict == "unready") {
    return "loading it in a probe process first, that process could not load the packages "
           "loaded here: " +
           outcome.VerdictMessage;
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
  if (!outcome.LastStep.empty()) message += " at the step " + QuotedPath(outcome.LastStep);
  if (const std::string said = LastErrorLine(outcome.ErrorTail); !said.empty()) {
    message += "; it wrote " + QuotedPath(said.substr(0, kMaxStepLength));
  }
  return message;
}

}  // namespace

void ProbePackage(const std::filesystem::path& file, TPackageUse use, const std::string& where) {
  const std::filesystem::path probe = ProbeProgram(where);
  std::vector<std::string> arguments = {probe.string(), std::to_string(::getpid())};
  for (const auto& loaded : PackageState().Loaded) {
    arguments.emplace_back(UseWord(loaded->Use));
    arguments.push_back(loaded->Description.FileName.string());
  }
  arguments.emplace_back(UseWord(use));
  arguments.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  TPipe report(where);
  TPipe errors(where);
  TSpawnActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.Get(), 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(actions.Get(), errors.Write.Get(), 2);
  posix_spawn_file_actions_adddup2(actions.Get(), report.Write.Get(), kProbeReportDescriptor);
  posix_spawn_file_actions_addclosefrom_np(actions.Get(), kProbeReportDescriptor + 1);
  // The probe gets its own process group, so that a stopped probe takes
  // anything it started with it, default signal actions and no blocked signals.
  TSpawnAttributes attributes;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(attributes.Get(),
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(attributes.Get(), 0);
  posix_spawnattr_setsigmask(attributes.Get(), &none);
  posix_spawnattr_setsigdefault(attributes.Get(), &all);

  pid_t pid = 0;
  if (const int error =
          posix_spawn(&pid, probe.c_str(), actions.Get(), attributes.Get(), argv.data(), environ);
      error != 0) {
    throw EPackageError(where + "the package probe " + QuotedPath(probe.string()) +
                        " cannot be started: " + ErrorText(error) +
                        " (it is installed beside the package library, in " +
                        std::filesystem::path(VKRULERS_PACKAGE_PROBE).parent_path().string() +
                        "/)");
  }
  report.Write.Close();
  errors.Write.Close();
  const TProbeOutcome outcome = Watch(pid, report.Read.Get(), errors.Read.Get());
  if (const auto failure = Failure(outcome)) throw EPackageError(where + *failure);
}

}  // namespace vcl::detail
