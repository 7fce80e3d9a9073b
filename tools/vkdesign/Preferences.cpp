/*
 * Keeps the grid settings and the recent files in memory and in their two groups of the settings
 * file. Load starts from the defaults and takes over each value that passes its check. SetGrid and
 * AddRecent write the file first and change memory afterwards, so a write that throws leaves the
 * old values standing. FUnreadable links the two halves: after a failed read it stops both from
 * writing.
 */
#include "Preferences.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "SettingsFile.h"
#include "vcl/Exceptions.h"
#include "vcl/PropertyText.h"

namespace vkdesign {
namespace {

constexpr const char* kGridGroup = "grid";
constexpr const char* kRecentGroup = "recent";

std::string RangeText() {
  return std::to_string(TGridPreferences::kMinSize) + " to " +
         std::to_string(TGridPreferences::kMaxSize);
}

}  // namespace

TPreferences::TPreferences(std::filesystem::path file) : FFile(std::move(file)) {}

void TPreferences::Load() {
  FGrid = {};
  FRecent.clear();
  // If LoadSettingsFile throws, this stays set, and the writers refuse from then on.
  FUnreadable = true;  // until the file is read
  const std::optional<TKeyFile> file = LoadSettingsFile(FFile, "preferences are");
  FUnreadable = false;
  if (!file) return;
  const TKeyFile& keys = *file;
  gsize count = 0;
  if (gchar** files =
          g_key_file_get_string_list(keys.get(), kRecentGroup, "files", &count, nullptr)) {
    // Entries past the eighth are left out of memory, and so out of the next list AddRecent
    // writes.
    for (gsize i = 0; i < count && FRecent.size() < kMaxRecent; ++i) FRecent.push_back(files[i]);
    g_strfreev(files);
  }
  // Holds the first complaint until both keys are read, so one bad value does not cost the other:
  // size 1 with visible false leaves Size at 8, sets Visible to false, then throws.
  std::string bad;
  if (gchar* text = g_key_file_get_value(keys.get(), kGridGroup, "size", nullptr)) {
    const std::optional<std::int32_t> size = vcl::Int32FromText(text);
    if (size && *size >= TGridPreferences::kMinSize && *size <= TGridPreferences::kMaxSize) {
      FGrid.Size = *size;
    } else {
      bad = "[grid] size = " + vcl::QuotedText(text) + " is not a whole number from " + RangeText();
    }
    g_free(text);
  }
  if (gchar* text = g_key_file_get_value(keys.get(), kGridGroup, "visible", nullptr)) {
    const std::string value = text;
    g_free(text);
    if (value == "true" || value == "false") {
      FGrid.Visible = value == "true";
    } else if (bad.empty()) {
      bad = "[grid] visible = " + vcl::QuotedText(value) + " is not true or false";
    }
  }
  if (!bad.empty()) throw vcl::Exception(FFile.string() + ": " + bad + "; the default is used");
}

void TPreferences::SetGrid(const TGridPreferences& grid) {
  if (grid.Size < TGridPreferences::kMinSize || grid.Size > TGridPreferences::kMaxSize) {
    throw vcl::Exception("a grid of " + std::to_string(grid.Size) + " pixels is not from " +
                         RangeText());
  }
  if (FUnreadable) {
    throw vcl::Exception("cannot keep the preferences: " + FFile.string() +
                         " cannot be read, and writing it would lose what it holds");
  }
  RewriteSettingsGroup(FFile, kGridGroup, "preferences", [&](GKeyFile* keys) {
    g_key_file_set_integer(keys, kGridGroup, "size", grid.Size);
    g_key_file_set_value(keys, kGridGroup, "visible", grid.Visible ? "true" : "false");
  });
  FGrid = grid;
}

void TPreferences::AddRecent(const std::string& file) {
  // Adding b to a, b, c gives b, a, c. A new file added to a full list of eight pushes the last
  // one out.
  std::vector<std::string> next{file};
  for (const std::string& f : FRecent) {
    if (f != file && next.size() < kMaxRecent) next.push_back(f);
  }
  // Tested before FUnreadable, since a list kept only in memory cannot harm the file.
  if (!FKeepRecent) {
    FRecent = std::move(next);
    return;
  }
  if (FUnreadable) {
    throw vcl::Exception("cannot keep the recent files: " + FFile.string() +
                         " cannot be read, and writing it would lose what it holds");
  }
  RewriteSettingsGroup(FFile, kRecentGroup, "recent files", [&](GKeyFile* keys) {
    // These pointers reach into the strings of next, which therefore must stay unchanged until the
    // list is stored; it is moved from only afterwards.
    std::vector<const gchar*> list;
    for (const std::string& f : next) list.push_back(f.c_str());
    g_key_file_set_string_list(keys, kRecentGroup, "files", list.data(), list.size());
  });
  FRecent = std::move(next);
}

}  // namespace vkdesign
