// Helpers of the vkdesign tests: an Xvfb server on a free display for the
// whole suite, the program driven through its test interface on a pipe, and
// pictures read from PNG and XWD files.
#pragma once

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/PngPixels.h"

namespace design_test {

namespace fs = std::filesystem;

inline const fs::path kVkdesign = VKDESIGN_EXE;
inline const fs::path kVkruler = VKRULER_EXE;
inline const fs::path kSourceDir = VKRULERS_SOURCE_DIR;

// The first of `names` found on PATH, or empty.
inline fs::path FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// An Xvfb server of one 1920 x 1080 screen at 96 dpi on a display it picks itself.
class TXvfb {
 public:
  static fs::path Program() { return FindProgram("Xvfb"); }

  TXvfb() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    FPid = fork();
    if (FPid == 0) {
      // The server goes with the test process, however that ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(Program().c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
            "-dpi", "96", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not report its display");
    Display = ":" + number;
  }
  ~TXvfb() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;

  std::string Display;

 private:
  pid_t FPid = -1;
};

// A window manager (openbox) on `display`, as a user's desktop has one: it
// frames, places and focuses windows. Running() is false where none is installed.
class TWindowManager {
 public:
  static fs::path Program() { return FindProgram("openbox"); }

  explicit TWindowManager(const std::string& display) {
    if (Program().empty()) return;
    // openbox runs its start-up command once it manages the screen.
    char started[] = "/tmp/vkdesign-wm-XXXXXX";
    const int fd = mkstemp(started);
    if (fd < 0) return;
    close(fd);
    unlink(started);
    FPid = fork();
    if (FPid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      setenv("DISPLAY", display.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string startup = std::string("touch ") + started;
      const std::string config = (kSourceDir / "tests/design/data/openbox-rc.xml").string();
      execl(Program().c_str(), "openbox", "--sm-disable", "--config-file", config.c_str(),
            "--startup", startup.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !fs::exists(started); ++i) usleep(25000);
    FRunning = fs::exists(started);
    std::error_code e;
    fs::remove(started, e);
  }
  ~TWindowManager() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      waitpid(FPid, nullptr, 0);
    }
  }
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;

  bool Running() const { return FRunning; }

 private:
  pid_t FPid = -1;
  bool FRunning = false;
};

// A directory of its own for one test, removed afterwards.
class TTempDir {
 public:
  TTempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vkdesign-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    Path = tmpl;
  }
  ~TTempDir() {
    std::error_code e;
    fs::remove_all(Path, e);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  fs::path operator/(const std::string& name) const { return Path / name; }
  fs::path Path;
};

// vkdesign running with its test interface on standard input.
class TDesign {
 public:
  // `renderer`: GSK_RENDERER's value; empty leaves it unset, as a user's start does.
  TDesign(const std::string& display, const fs::path& config, std::vector<std::string> args,
          const std::string& renderer = "cairo") {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    FPid = fork();
    if (FPid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("GDK_BACKEND", "x11", 1);
      // GTK's software renderer draws the same pixels on every machine.
      if (renderer.empty()) {
        unsetenv("GSK_RENDERER");
      } else {
        setenv("GSK_RENDERER", renderer.c_str(), 1);
      }
      setenv("GTK_A11Y", "none", 1);
      setenv("NO_AT_BRIDGE", "1", 1);
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      // The recovery files beside the settings, not in the user's state.
      setenv("XDG_STATE_HOME", (config.parent_path() / "state").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(kVkdesign.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(const_cast<char*>("--test-script"));
      argv.push_back(const_cast<char*>("-"));
      argv.push_back(nullptr);
      execv(kVkdesign.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    FIn = in[1];
    FOut = out[0];
  }
  ~TDesign() {
    if (FIn >= 0) close(FIn);
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) close(FOut);
  }
  TDesign(const TDesign&) = delete;
  TDesign& operator=(const TDesign&) = delete;

  // The next line the program writes; empty at its end or after 60 s.
  std::string ReadLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
      const std::size_t nl = FBuffer.find('\n');
      if (nl != std::string::npos) {
        std::string line = FBuffer.substr(0, nl);
        FBuffer.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{FOut, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[4096];
      const ssize_t n = read(FOut, chunk, sizeof chunk);
      if (n <= 0) return {};
      FBuffer.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Waits for "ready".
  bool WaitReady() {
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
      if (line == "ready") return true;
      Notes.push_back(line);
    }
    return false;
  }

  // Sends one command and returns its answer ("ok ..." or "error: ...");
  // other lines (messages) are kept in Notes.
  pid_t Pid() const { return FPid; }
  // The files the program has mapped, as /proc lists them.
  std::string Maps() const {
    std::ifstream maps("/proc/" + std::to_string(FPid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {});
  }
  std::string Command(const std::string& line) {
    const std::string text = line + "\n";
    if (write(FIn, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    for (std::string answer = ReadLine(); !answer.empty(); answer = ReadLine()) {
      if (answer.starts_with("ok") || answer.starts_with("error")) return answer;
      Notes.push_back(answer);
    }
    return {};
  }

  // Ends the program at once, as a crash or the system would (SIGKILL).
  void Kill() {
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
  }

  // Closes the channel and returns the exit status (-1 when it did not end).
  int Finish() {
    close(FIn);
    FIn = -1;
    int status = 0;
    for (int i = 0; i < 300; ++i) {
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(100000);
    }
    return -1;
  }

  std::vector<std::string> Notes;

 private:
  pid_t FPid = -1;
  int FIn = -1;
  int FOut = -1;
  std::string FBuffer;
};

// An RGB picture.
using TPicture = testsupport::TPixels;

inline TPicture ReadPng(const fs::path& path) {
  std::optional<TPicture> picture = testsupport::ReadPng(path);
  if (!picture) throw std::runtime_error("cannot read " + path.string());
  return *std::move(picture);
}

// An X screenshot as xwd writes it (ZPixmap, 32 bits a pixel, 24-bit TrueColor).
inline TPicture ReadXwd(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto word = [&](std::size_t index) {
    const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + index * 4;
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
  };
  if (data.size() < 100) throw std::runtime_error(path.string() + " is not an XWD file");
  const std::uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7),
                      bitsPerPixel = word(11), bytesPerLine = word(12), colors = word(19);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) {
    throw std::runtime_error("expected 24 or 32 bits a pixel in " + path.string() + ", not " +
                             std::to_string(bitsPerPixel));
  }
  const std::size_t bytes = bitsPerPixel / 8;
  const std::size_t start = headerSize + colors * 12;
  if (data.size() < start + static_cast<std::size_t>(bytesPerLine) * height) {
    throw std::runtime_error(path.string() + " is cut short");
  }
  TPicture p;
  p.Width = static_cast<int>(width);
  p.Height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto* b = reinterpret_cast<const unsigned char*>(data.data()) + start +
                      static_cast<std::size_t>(y) * bytesPerLine + x * bytes;
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < bytes; ++i) {
        // Least significant byte first (byte order 0) or last.
        v |= std::uint32_t{b[byteOrder == 0 ? i : bytes - 1 - i]} << (8 * i);
      }
      p.Values.push_back(v & 0xFFFFFFu);
    }
  }
  return p;
}

// Runs a shell command line; returns its exit status.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a shell command line; its standard output, without the last line's
// end, or nullopt when it fails.
inline std::optional<std::string> ShellOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char chunk[256];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace design_test
