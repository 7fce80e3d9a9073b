// vkrulers-package-probe: loads a package in a process of its own before the
// platform loads it in the program that asked (see PackageProbe.h). It loads
// the packages it is given, reports every step on its report descriptor and
// ends the process.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>
#include <string_view>

#include "PackageLoad.h"
#include "PackageProbe.h"

namespace {

using vcl::detail::kProbeReportDescriptor;

// Writes all of `text` to the report, or ends the probe: nobody is listening.
void Report(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  text += '\n';
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t put = ::write(kProbeReportDescriptor, rest.data(), rest.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ::_exit(4);
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the process that started it, which may die before it asks.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc < 2 || std::to_string(::getppid()) != argv[1]) ::_exit(3);
  // A crash must end the probe with its signal, which is what the loading
  // process looks for, even where a sanitizer's runtime has taken it over.
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) {
    ::signal(signal, SIG_DFL);
  }
  vcl::SetPackageObserver([](const std::string& step) { Report("step " + step); });
  for (int i = 2; i + 1 < argc; i += 2) {
    const vcl::TPackageUse use =
        std::string_view(argv[i]) == "design" ? vcl::TPackageUse::Design : vcl::TPackageUse::Run;
    // The last file is the one tried; the others are loaded where the
    // loading process has them.
    const bool tried = i + 3 >= argc;
    bool started = false;
    try {
      const vcl::TPackageHandle handle =
          vcl::detail::LoadPackage(argv[i + 1], use, vcl::detail::TProbeFirst::No, &started);
      // It is unloaded, so that its finalisation runs here too.
      if (tried) vcl::PackageUnload(handle);
    } catch (const std::exception& e) {
      // A package whose own code failed is left to the loading process,
      // which repeats the failure with its own steps and undoing; one this
      // process could not even start is refused there as it was here.
      if (!tried) {
        Report(std::string("unready ") + e.what());
        break;
      }
      if (!started) Report(std::string("refused ") + e.what());
    }
  }
  Report("done");
  ::_exit(0);
}
