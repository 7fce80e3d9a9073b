/*
 * Builds a complete CUPS setup in a temporary folder, runs cupsd on it as a child process and
 * questions it through libcups and the CUPS tools. Start works in a fixed order: folders, PPDs and
 * configuration, then fork and exec, a wait until the port accepts connections, the environment
 * variables, and last the queues. The environment comes before the queues because lpadmin finds
 * this scheduler only through CUPS_SERVER. That variable belongs to the whole process, so the job
 * queries follow it too, not the object they are called on. An early return from Start destroys
 * the half-built object, whose destructor ends the child and removes the folder.
 */
#include "PrivateScheduler.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/ProcessRun.h"

extern char** environ;

namespace cupstest {
namespace fs = std::filesystem;
namespace {

// The backend of the fixture: copyfile:PATH writes each job's document to
// PATH-JOBID.pdf.
constexpr const char* kCopyBackend = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct copyfile "Unknown" "Copy to a file"'; exit 0; fi
out="${DEVICE_URI#copyfile:}"
if [ $# -ge 6 ]; then cp "$6" "$out-$1.pdf"; else cat > "$out-$1.pdf"; fi
)SH";

// Taking the array by reference lets N be deduced, so both resolution tables fit; entry 0 of the
// table becomes the default.
template <std::size_t N>
std::string PpdText(const TPpdResolution (&resolutions)[N]) {
  // The "-" in the cupsFilter line means that no filter program runs, so a PDF job reaches the
  // backend as it was sent.
  std::string ppd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VKLAB.PPD"
*Manufacturer: "vkrulers"
*Product: "(vkrulers lab printer)"
*ModelName: "vkrulers lab printer"
*ShortNickName: "vkrulers lab printer"
*NickName: "vkrulers lab printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
)PPD";
  // PageSize and PageRegion must offer the same choices, so one lambda writes both. For A4 under
  // PageSize it yields *PageSize A4: "<</PageSize[595 842]>>setpagedevice".
  const auto sizes = [&](const std::string& keyword) {
    ppd += "*OpenUI *" + keyword + ": PickOne\n*OrderDependency: 10 AnySetup *" + keyword +
           "\n*Default" + keyword + ": " + kPpdMedia[0].PpdName + "\n";
    for (const TPpdMedia& m : kPpdMedia) {
      ppd += std::string("*") + keyword + " " + m.PpdName + ": \"<</PageSize[" +
             std::to_string(m.Width) + " " + std::to_string(m.Length) + "]>>setpagedevice\"\n";
    }
    ppd += "*CloseUI: *" + keyword + "\n";
  };
  sizes("PageSize");
  sizes("PageRegion");
  ppd += std::string("*DefaultImageableArea: ") + kPpdMedia[0].PpdName + "\n";
  // The four numbers are edges measured from the bottom-left corner, not margins: A4's 18 36 577
  // 824 on 595 by 842 leaves 18 points at the left, right and top, and 36 at the bottom.
  for (const TPpdMedia& m : kPpdMedia) {
    ppd += std::string("*ImageableArea ") + m.PpdName + ": \"" + std::to_string(m.Left) + " " +
           std::to_string(m.Bottom) + " " + std::to_string(m.Right) + " " + std::to_string(m.Top) +
           "\"\n";
  }
  ppd += std::string("*DefaultPaperDimension: ") + kPpdMedia[0].PpdName + "\n";
  for (const TPpdMedia& m : kPpdMedia) {
    ppd += std::string("*PaperDimension ") + m.PpdName + ": \"" + std::to_string(m.Width) + " " +
           std::to_string(m.Length) + "\"\n";
  }
  // The default and the choices both get their names here, so they match: {300, 300} gives 300dpi
  // and {600, 300} gives 600x300dpi.
  const auto dpi = [](const TPpdResolution& r) {
    return r.X == r.Y ? std::to_string(r.X) + "dpi"
                      : std::to_string(r.X) + "x" + std::to_string(r.Y) + "dpi";
  };
  ppd += "*OpenUI *Resolution: PickOne\n*OrderDependency: 20 AnySetup *Resolution\n";
  ppd += "*DefaultResolution: " + dpi(resolutions[0]) + "\n";
  for (const TPpdResolution& r : resolutions) {
    ppd += "*Resolution " + dpi(r) + ": \"<</HWResolution[" + std::to_string(r.X) + " " +
           std::to_string(r.Y) + "]>>setpagedevice\"\n";
  }
  ppd +=
      "*CloseUI: *Resolution\n*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" "
      "Standard ROM\n";
  return ppd;
}

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back. The socket
// is closed again so that cupsd can bind the port itself. The result is 0 when either call fails.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
    port = ntohs(addr.sin_port);
  ::close(s);
  return port;
}

// A completed TCP connection is the whole test; no request is sent.
bool Answers(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

void Write(const fs::path& path, const std::string& text, fs::perms perms) {
  // The unnamed stream is destroyed at the end of this statement, so the text is written out and
  // the file closed before its permissions change.
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

int CountJobs(int which) {
  cups_job_t* jobs = nullptr;
  // The null name asks for the jobs of all queues, and the 0 for those of all users rather than
  // just the current one.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
  cupsFreeJobs(count, jobs);
  return count;
}

}  // namespace

// When this is empty, Start still forks, but execv fails, the child exits with 127 and Start
// returns null; callers can check here first to tell a missing cupsd from a broken one.
fs::path TPrivateScheduler::Cupsd() {
  for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

std::unique_ptr<TPrivateScheduler> TPrivateScheduler::Start(std::string& error) {
  std::unique_ptr<TPrivateScheduler> s(new TPrivateScheduler);
  std::string pattern = (fs::temp_directory_path() / "vkrulers-cups-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and pattern
  // then holds the real folder name.
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make the scheduler's folder";
    return nullptr;
  }
  s->FRoot = pattern;
  const fs::path& root = s->FRoot;
  // The jobs run as lp: they must reach the backend and the output folder.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const char* dir :
       {"conf", "conf/ppd", "spool", "cache", "state", "log", "bin/backend", "out"})
    fs::create_directories(root / dir);
  // The backend creates its copies here as lp, not as the user who made the folder.
  fs::permissions(root / "out", fs::perms::all);
  // ServerBin will point at bin, so cupsd's own helper programs have to be found there. The
  // backend folder is a real one instead of a link, which leaves copyfile as its only backend.
  fs::create_directory_symlink("/usr/lib/cups/daemon", root / "bin/daemon");
  fs::create_directory_symlink("/usr/lib/cups/notifier", root / "bin/notifier");
  const fs::perms executable = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
  const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write |
                             fs::perms::group_read | fs::perms::others_read;
  Write(root / "bin/backend/copyfile", kCopyBackend, executable);
  s->FPpd = root / "lab.ppd";
  Write(s->FPpd, PpdText(kPpdResolutions), readable);
  const fs::path coarsePpd = root / "coarse.ppd";
  Write(coarsePpd, PpdText(kCoarseResolutions), readable);

  s->FPort = FreePort();
  // The paths given here all lie under root, which keeps the system's own CUPS files out of use
  // and lets one remove_all clear everything.
  std::string files =
      "ServerRoot " + (root / "conf").string() + "\nRequestRoot " + (root / "spool").string() +
      "\nTempDir " + (root / "spool").string() + "\nCacheDir " + (root / "cache").string() +
      "\nStateDir " + (root / "state").string() + "\nServerBin " + (root / "bin").string() +
      "\nErrorLog " + (root / "log/error_log").string() + "\nAccessLog " +
      (root / "log/access_log").string() + "\nPageLog " + (root / "log/page_log").string() +
      "\nPrintcap " + (root / "printcap").string() + "\n";
  // As root the scheduler runs its jobs as lp.
  if (::geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
  Write(root / "conf/cups-files.conf", files, readable);
  // Preserving job history keeps finished jobs available to AllJobs and FinishedJob. The policy
  // asks for no authentication, so lpadmin and cupsdisable can run unattended.
  Write(root / "conf/cupsd.conf",
        "Listen 127.0.0.1:" + std::to_string(s->FPort) +
            "\nLogLevel info\nBrowsing Off\nWebInterface No\nPreserveJobFiles Yes\n"
            "PreserveJobHistory Yes\nDefaultPolicy open\n<Policy open>\n  <Limit All>\n"
            "    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n",
        readable);

  // With -f cupsd stays in the foreground, so the forked PID remains the scheduler's own and can
  // be signalled and waited for.
  std::vector<std::string> argv{Cupsd().string(),
                                "-f",
                                "-c",
                                (root / "conf/cupsd.conf").string(),
                                "-s",
                                (root / "conf/cups-files.conf").string()};
  // These pointers refer into argv's strings, so argv must stay unchanged until the exec. Building
  // them before the fork leaves the child with nothing to allocate.
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // The scheduler ends with the test process even when a signal ends that
  // before the destructor can stop it.
  const pid_t parent = ::getpid();
  s->FPid = ::fork();
  if (s->FPid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl; if it died before, the child
    // already has another parent and leaves here.
    if (::getppid() != parent) ::_exit(127);
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  if (s->FPid < 0) {
    s->FPid = -1;
    error = "cannot start " + argv[0];
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!Answers(s->FPort)) {
    int status = 0;
    // A child that has exited is reaped by this call, so FPid is cleared to keep Stop from
    // signalling a PID that may since belong to another process.
    if (::waitpid(s->FPid, &status, WNOHANG) == s->FPid) {
      s->FPid = -1;
      error = "cupsd stopped at once: " + testsupport::ReadFile(root / "log/error_log");
      return nullptr;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      error = "cupsd does not answer on port " + std::to_string(s->FPort);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // This process and the tools it runs see this scheduler and nothing else.
  ::setenv("CUPS_SERVER", s->Server().c_str(), 1);
  ::setenv("HOME", root.c_str(), 1);
  ::unsetenv("PRINTER");
  ::unsetenv("LPDEST");
  // Null drops any server name libcups already holds, so that its next call reads the CUPS_SERVER
  // just set.
  cupsSetServer(nullptr);

  const std::string uri = "copyfile:" + (root / "out").string() + "/";
  std::string out;
  for (const std::string& queue : Queues()) {
    // The -E must follow -p: there it enables the queue and makes it accept jobs, while before it
    // would ask for encryption. The URI ends in the queue name, to which the backend adds the job
    // number.
    std::vector<std::string> args{"-p", queue, "-E", "-v", uri + queue};
    if (queue != kRawQueue) {
      args.insert(args.end(),
                  {"-P", queue == kCoarseQueue ? coarsePpd.string() : s->FPpd.string()});
    }
    if (!s->Run("lpadmin", args, &out)) {
      error = "lpadmin: " + out;
      return nullptr;
    }
  }
  // Both commands name queues that must already exist. cupsdisable stops only the printing, so
  // jobs sent to that queue are accepted and wait.
  if (!s->Run("lpadmin", {"-d", kLabQueue}, &out) ||
      !s->Run("cupsdisable", {kStoppedQueue}, &out)) {
    error = out;
    return nullptr;
  }
  return s;
}

TPrivateScheduler::~TPrivateScheduler() {
  // cupsd has to be gone first, as it could still write into the folders being removed. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  Stop();
  std::error_code ignored;
  fs::remove_all(FRoot, ignored);
}

std::vector<std::string> TPrivateScheduler::Queues() {
  return {kLabQueue, kStoppedQueue, kRawQueue, kCoarseQueue};
}

std::string TPrivateScheduler::Server() const {
  return "127.0.0.1:" + std::to_string(FPort);
}

void TPrivateScheduler::Stop() {
  // Makes a second call harmless, and keeps -1 away from kill, where it would address every
  // process the user may signal.
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A result of 0 means the child is still running. After 10 seconds SIGKILL ends it, and the
  // blocking waitpid there reaps it.
  while (::waitpid(FPid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  FPid = -1;
}

bool TPrivateScheduler::Run(const std::string& tool, const std::vector<std::string>& args,
                            std::string* out) {
  const testsupport::TProcessResult r = testsupport::RunProcess(tool, args);
  // The output is handed over on success as well, standard output first and then standard error.
  if (out) *out = r.Out + r.Err;
  return r.Status == 0;
}

int TPrivateScheduler::ActiveJobs() const {
  return CountJobs(CUPS_WHICHJOBS_ACTIVE);
}

int TPrivateScheduler::AllJobs() const {
  return CountJobs(CUPS_WHICHJOBS_ALL);
}

// Asks every 100 ms until the job reaches a final state or the time is up. A timeout returns the
// last answer, so callers must look at job-state; even with 0 seconds one request is made.
std::map<std::string, std::string> TPrivateScheduler::FinishedJob(int id, int seconds) const {
  std::map<std::string, std::string> attributes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Each round starts empty, so no attribute from an earlier answer survives into the result.
    attributes.clear();
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest frees the request itself; only the response is left to delete.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
      // Attributes without a name merely separate groups in the response.
      if (!ippGetName(a)) continue;
      char value[2048];
      // Enum values come out as their keywords, which is why job-state can be compared with words
      // such as "completed" below.
      ippAttributeString(a, value, sizeof value);
      attributes[ippGetName(a)] = value;
    }
    ippDelete(response);
    // Indexing adds an empty job-state when the answer had none, so a failed request counts as
    // unfinished and is tried again.
    const std::string& state = attributes["job-state"];
    if (state == "completed" || state == "canceled" || state == "aborted" ||
        std::chrono::steady_clock::now() > deadline)
      return attributes;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Must match the name the backend builds: job 7 of vk-lab is out/vk-lab-7.pdf. The path is
// returned whether or not the file exists.
fs::path TPrivateScheduler::Received(const std::string& queue, int id) const {
  return FRoot / "out" / (queue + "-" + std::to_string(id) + ".pdf");
}

}  // namespace cupstest
