// vkdesign's start to its first frame against an empty GTK 4 window's, each
// a whole process timed from its start to the end of its first frame: the
// empty window (this program with --empty-window: a GtkApplication window of
// vkdesign's size that ends after its first frame) and vkdesign with no form,
// with the demo form and with 1000 rulers (`--test-script -`, which answers
// "ready" after the first frame). The rounds are interleaved, the cases in
// another order each round; each ratio is the median of the case over the
// median of the empty window. Prints the table with the targets; exits 0 when
// every one is met, 1 when one is missed, 2 when a case could not be timed.
// `vkrulers_start_bench [--rounds N] [--bin DIR]` (vkdesign and vkruler in
// DIR, by default this program's folder); run it on a display (scripts/bench-gtk.sh).
#include <fcntl.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The limit on each start over the empty window's.
constexpr double kTarget = 1.5;

int EmptyWindow() {
  // The renderer vkdesign chooses, so that the two draw alike.
  g_setenv("GSK_RENDERER", "cairo", FALSE);
  GtkApplication* app = gtk_application_new("org.vkrulers.emptywindow", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer) {
                     GtkWidget* window = gtk_application_window_new(a);
                     gtk_window_set_default_size(GTK_WINDOW(window), 1180, 700);
                     gtk_window_present(GTK_WINDOW(window));
                     g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint",
                                      G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                                        std::puts("ready");
                                        std::fflush(stdout);
                                        g_application_quit(G_APPLICATION(p));
                                      }),
                                      a);
                   }),
                   nullptr);
  char name[] = "emptywindow";
  char* argv[] = {name, nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  g_object_unref(app);
  return status;
}

// Runs `args` and returns the milliseconds from its start to its "ready"
// line, or none when it ended or took 30 s without one. Its standard input
// is closed once it is ready (vkdesign's test interface then quits).
std::optional<double> TimeToReady(const std::vector<std::string>& args) {
  int out[2], in[2];
  if (pipe(out) != 0) return std::nullopt;
  if (pipe(in) != 0) {
    close(out[0]);
    close(out[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  std::optional<double> result;
  std::string seen;
  while (spawned == 0) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find("ready\n") != std::string::npos) {
      result = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
      break;
    }
  }
  close(in[1]);
  if (spawned == 0) {
    if (!result) kill(pid, SIGKILL);
    // What it writes after "ready" is read to its end, so that it never blocks.
    char buffer[256];
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--empty-window") return EmptyWindow();
  int rounds = 9;
  fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--bin" && i + 1 < argc) {
      bin = argv[++i];
    } else {
      std::cerr << "usage: vkrulers_start_bench [--rounds N] [--bin DIR]\n";
      return 2;
    }
  }
  const fs::path vkdesign = bin / "vkdesign";
  if (!fs::exists(vkdesign)) {
    std::cerr << "start bench: " << vkdesign << " is not built\n";
    return 2;
  }
  char pattern[] = "/tmp/vkrulers-start-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const fs::path dir = pattern;
  const fs::path demo = dir / "demo.vkform", grid = dir / "grid.vkform";
  const std::string writeDemo =
      (bin / "vkruler").string() + " demo-form -o " + demo.string() + " >/dev/null";
  if (std::system(writeDemo.c_str()) != 0) {
    std::cerr << "start bench: vkruler could not write the demo form\n";
    return 2;
  }
  {
    // 1000 default rulers on a 2000 x 3300 form, ten across.
    std::ofstream out(grid);
    out << "object Grid: TForm\n  Width = 2000\n  Height = 3300\n";
    for (int i = 0; i < 1000; ++i) {
      out << "  object Ruler" << i << ": THRuler\n    Left = " << i % 10 * 200
          << "\n    Top = " << i / 10 * 33 << "\n  end\n";
    }
    out << "end\n";
  }
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string design = vkdesign.string();
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<double> Times;
  };
  std::array<TCase, 4> cases{{
      {"an empty GTK 4 window", {self, "--empty-window"}, {}},
      {"vkdesign, no form", {design, "--test-script", "-"}, {}},
      {"vkdesign, the demo form", {design, demo.string(), "--test-script", "-"}, {}},
      {"vkdesign, 1000 rulers", {design, grid.string(), "--test-script", "-"}, {}},
  }};
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      TCase& c = cases[(k + static_cast<std::size_t>(round)) % cases.size()];
      const std::optional<double> ms = TimeToReady(c.Args);
      if (!ms) {
        std::cerr << "start bench: " << c.Name << " showed no first frame\n";
        status = 2;
        break;
      }
      c.Times.push_back(*ms);
    }
  }
  fs::remove_all(dir);
  if (status != 0) return status;
  const double floor = Median(cases[0].Times);
  std::printf("start to the first frame, %d rounds interleaved, medians:\n", rounds);
  std::printf("%-26s %9s %7s %7s %s\n", "program", "ms", "ratio", "target", "");
  std::printf("%-26s %9.1f %7s %7s\n", cases[0].Name, floor, "1", "");
  for (std::size_t k = 1; k < cases.size(); ++k) {
    const double median = Median(cases[k].Times);
    const double ratio = median / floor;
    const bool met = ratio <= kTarget;
    if (!met) status = 1;
    std::printf("%-26s %9.1f %7.2f %7.2f %s\n", cases[k].Name, median, ratio, kTarget,
                met ? "met" : "MISSED");
  }
  return status;
}
