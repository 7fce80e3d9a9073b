/*
 * Saves a form's text in a file per process and window, and finds the files whose process no
 * longer runs. Keep stores the process number and boot id beside the text, and Left compares both
 * to pass over files still in use. What remains is returned newest first, for a caller to read and
 * then delete with Remove; Forget deletes this object's own file.
 */
#include "Recovery.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>

#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"

namespace vkdesign {
namespace {

constexpr const char* kGroup = "recovery";

// This boot of the machine: a file of another boot was left by a process
// that is gone, whatever its number now names.
std::string BootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

// Whether the process `pid` of this boot is a running vkdesign.
bool Running(std::int64_t pid) {
  // Zero and negative numbers must not reach kill, which would take them as process groups; a file
  // without a pid reads as 0.
  if (pid <= 0 || pid == getpid()) return pid == getpid();
  // Signal 0 only asks whether the process exists. EPERM means it does, under another user, so it
  // does not count as gone.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A number may have passed to another program: if 4242 now names bash, the file's owner is gone.
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  // Without /proc, a live process of that number is taken as the owner.
  return !in || name.empty() || name == "vkdesign";
}

}  // namespace

std::filesystem::path TRecovery::Directory() {
  return std::filesystem::path(g_get_user_state_dir()) / "vkdesign";
}

// Process 4242 with window 1 gets recovery-4242-1.ini; Left recognises files by this prefix and
// ending.
TRecovery::TRecovery(int window)
    : FFile(Directory() /
            ("recovery-" + std::to_string(getpid()) + "-" + std::to_string(window) + ".ini")) {}

void TRecovery::Keep(const std::string& text, const std::filesystem::path& source) {
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
  g_key_file_set_int64(keys.get(), kGroup, "pid", getpid());
  g_key_file_set_string(keys.get(), kGroup, "boot", BootId().c_str());
  g_key_file_set_string(keys.get(), kGroup, "source", source.string().c_str());
  GDateTime* now = g_date_time_new_now_local();
  // Year first and padded with zeros, so that Left can sort these times as plain text.
  char* when = g_date_time_format(now, "%Y-%m-%d %H:%M:%S");
  g_key_file_set_string(keys.get(), kGroup, "saved", when);
  g_free(when);
  g_date_time_unref(now);
  // The key file escapes line breaks, so a form of many lines fits one value; reading it as a
  // string in Left undoes that.
  g_key_file_set_string(keys.get(), kGroup, "form", text.c_str());
  gsize size = 0;
  char* data = g_key_file_to_data(keys.get(), &size, nullptr);
  const std::string content(data, size);
  g_free(data);
  std::error_code error;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(FFile.parent_path(), error);
  if (error) {
    throw vcl::Exception("cannot make " + FFile.parent_path().string() + ": " + error.message());
  }
  vcl::WriteFileAtomically(FFile, content);
}

void TRecovery::Forget() {
  std::error_code error;
  std::filesystem::remove(FFile, error);
}

std::vector<TRecovery::TLeft> TRecovery::Left() {
  std::vector<TLeft> found;
  std::error_code error;
  const std::string boot = BootId();
  // With the error code, a folder that does not exist yet gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(Directory(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("recovery-") || !name.ends_with(".ini")) continue;
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> keys(g_key_file_new(), g_key_file_free);
    TLeft left{entry.path(), {}, {}, {}};
    // A file that cannot be parsed is still listed, with its path alone, so the caller can remove
    // it.
    if (g_key_file_load_from_file(keys.get(), entry.path().c_str(), G_KEY_FILE_NONE, nullptr)) {
      const auto text = [&](const char* key) {
        char* v = g_key_file_get_string(keys.get(), kGroup, key, nullptr);
        std::string value = v ? v : "";
        g_free(v);
        return value;
      };
      // A process still running keeps its own (this one too).
      const std::int64_t pid = g_key_file_get_int64(keys.get(), kGroup, "pid", nullptr);
      // Both must match: after a restart the same number may belong to a different process.
      if (text("boot") == boot && Running(pid)) continue;
      left.Source = text("source");
      left.Saved = text("saved");
      left.Text = text("form");
    }
    found.push_back(std::move(left));
  }
  // Entries without a time sort last.
  std::sort(found.begin(), found.end(),
            [](const TLeft& a, const TLeft& b) { return a.Saved > b.Saved; });
  return found;
}

void TRecovery::Remove(const TLeft& left) {
  std::error_code error;
  std::filesystem::remove(left.File, error);
}

}  // namespace vkdesign
