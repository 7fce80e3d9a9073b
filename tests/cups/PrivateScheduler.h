// A CUPS scheduler of the test's own: cupsd in the foreground with its own
// configuration, spool, cache and state folders, on a free loopback port, with
// the queues the tests print to. The process talks to it through CUPS_SERVER.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cupstest {

// The queues the scheduler offers.
inline constexpr const char* kLabQueue = "vk-lab";          // the default destination
inline constexpr const char* kStoppedQueue = "vk-stopped";  // stopped, still accepting
// A raw queue, as many network printers are added: no PPD, so it names no
// media and no resolutions.
inline constexpr const char* kRawQueue = "vk-raw";
// A PPD queue of coarse resolutions, 150 dpi its default (kCoarseResolutions).
inline constexpr const char* kCoarseQueue = "vk-coarse";

class TPrivateScheduler {
 public:
  // Where cupsd is, or empty when it is not installed.
  static std::filesystem::path Cupsd();
  // Starts the scheduler and adds the queues; on failure `error` says why and
  // the result is null.
  static std::unique_ptr<TPrivateScheduler> Start(std::string& error);
  // Stops the scheduler by its PID, whatever happened, and removes its folders.
  ~TPrivateScheduler();
  TPrivateScheduler(const TPrivateScheduler&) = delete;
  TPrivateScheduler& operator=(const TPrivateScheduler&) = delete;

  std::string Server() const;
  const std::filesystem::path& Root() const { return FRoot; }
  const std::filesystem::path& Ppd() const { return FPpd; }
  // Every queue, in the order they were added.
  static std::vector<std::string> Queues();
  // Stops the scheduler now; the process keeps pointing at its port.
  void Stop();
  // Runs a CUPS tool against the scheduler; its output when it fails.
  bool Run(const std::string& tool, const std::vector<std::string>& args,
           std::string* out = nullptr);

  // The jobs not yet finished (pending, held, processing, stopped).
  int ActiveJobs() const;
  // Every job the scheduler has had, finished or not.
  int AllJobs() const;
  // The attributes of a job as text, waiting up to `seconds` until it has
  // finished; job-state among them ("completed", "canceled", ...).
  std::map<std::string, std::string> FinishedJob(int id, int seconds = 30) const;
  // What the copying backend of `queue` received for job `id`.
  std::filesystem::path Received(const std::string& queue, int id) const;

 private:
  TPrivateScheduler() = default;
  std::filesystem::path FRoot;
  std::filesystem::path FPpd;
  int FPort = 0;
  pid_t FPid = -1;
};

}  // namespace cupstest

namespace cupstest {

// The lab queue's PPD, made from these tables: its paper in points, with the
// imageable area as the PPD gives it (left, bottom, right, top from the
// bottom-left corner), and its resolutions. The first of each is the default.
struct TPpdMedia {
  const char* PpdName;
  const char* PwgName;
  int Width, Length;
  int Left, Bottom, Right, Top;
};
inline constexpr TPpdMedia kPpdMedia[] = {
    {"A4", "iso_a4_210x297mm", 595, 842, 18, 36, 577, 824},
    {"Letter", "na_letter_8.5x11in", 612, 792, 36, 18, 594, 738},
};
struct TPpdResolution {
  int X, Y;
};
inline constexpr TPpdResolution kPpdResolutions[] = {{300, 300}, {600, 600}, {600, 300}};
inline constexpr TPpdResolution kCoarseResolutions[] = {{150, 150}, {300, 300}};

}  // namespace cupstest
