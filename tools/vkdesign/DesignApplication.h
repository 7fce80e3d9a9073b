// The design environment as a whole: the package loaded at start and
// unloaded at exit, its windows (each with a form of its own,
// DesignWindow.h), the settings and preferences they share, the recent
// files, the menu bar, the recovery of what processes that are gone left,
// ShowMessage as a GTK message dialog, and the test interface.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Preferences.h"
#include "Recovery.h"
#include "SettingsFile.h"
#include "vcl/Dialogs.h"
#include "vcl/Package.h"

namespace vkdesign {

struct TDesignOptions {
  std::filesystem::path Package;   // empty: lib/vkrulerspkg.so beside bin/
  std::filesystem::path FormFile;  // a form to open at start
  std::string TestScript;          // a file of test commands, or "-" for standard input
};

class TDesignWindow;
class TTestChannel;

class TDesignApplication {
 public:
  explicit TDesignApplication(TDesignOptions options);
  ~TDesignApplication();
  TDesignApplication(const TDesignApplication&) = delete;
  TDesignApplication& operator=(const TDesignApplication&) = delete;

  // Runs the application until its last window closes or Quit; returns the exit status.
  int Run();
  // Ends the application with `status`.
  void Quit(int status);
  // Loads the package (the default or the one the options name), before
  // Run; a failure is shown in the window once it is.
  void LoadPackage();
  bool Quitting() const { return FClosing; }
  GtkApplication* Application() const { return FApplication; }

  // ---- Windows ----
  // The windows, in the order they were opened.
  const std::vector<std::unique_ptr<TDesignWindow>>& Windows() const { return FWindows; }
  // The window the user works in: the one last made active (the first at start).
  TDesignWindow& Current() const { return *FCurrent; }
  bool IsCurrent(const TDesignWindow& window) const { return FCurrent == &window; }
  // The window of the number `number`, while it is open.
  TDesignWindow* WindowNumbered(int number) const;
  // The window other than `except` whose form's file is `path`, if any.
  TDesignWindow* WindowShowing(const std::filesystem::path& path,
                               const TDesignWindow* except = nullptr) const;
  // Brings `window` to the front and makes it current.
  void Show(TDesignWindow& window);
  // File > New Window: a window with an empty form, shown and made current.
  TDesignWindow& NewWindow();
  void SetCurrent(TDesignWindow& window);
  // Closes `window` (its unsaved changes asked about before); the
  // application ends with its last window.
  void CloseWindow(TDesignWindow& window);
  // File > Quit: asks about each window's unsaved changes in turn, from
  // the window `from` on, then ends the application; a Cancel keeps them all.
  void QuitAfterAsking(std::size_t from = 0);

  // ---- Shared by every window ----
  const std::string& PackageError() const { return FPackageError; }
  TSettings& Settings() { return FSettings; }
  const TPreferences& Preferences() const { return FPreferences; }
  // Takes the grid's preferences, for every window, and keeps them; raises
  // vcl::Exception, the grid as it was, when they cannot be kept.
  void SetGridPreferences(const TGridPreferences& grid);
  const std::vector<std::string>& RecentFiles() const { return FPreferences.Recent(); }
  void KeepRecentFiles(bool keep) { FPreferences.SetKeepRecent(keep); }
  // Keeps `path` first among the recent files and shows them in File > Open Recent.
  void NoteRecent(const std::filesystem::path& path);
  // The label of the menu item of the action `name`, and a new one for it.
  std::optional<std::string> MenuLabel(std::string_view name) const;
  void SetMenuLabel(const char* name, const std::string& label);
  // The test interface, in a test run.
  TTestChannel* Tests() const { return FTests.get(); }

  // The recovery files offered at start (left by processes that are gone),
  // one a window's form, asked about in turn. Taking the first opens its
  // form as it was, modified, under its file's name, in a window of its own
  // (the first window while nothing was done there); dropping it removes
  // it. Raises vcl::Exception, the file kept and still offered, when its
  // form cannot be read.
  const std::deque<TRecovery::TLeft>& OfferedRecovery() const { return FOffered; }
  void TakeRecovery(bool take);
  // Edit > Preferences, on the current window.
  void ShowPreferencesDialog();

 private:
  // Starts reading the display's icon theme in a thread of its own.
  void LoadIconTheme();
  void UnloadPackage();
  void Activate();
  // The application's actions and every action's accelerators, and the
  // menu bar, from the rows.
  void AddActions();
  // The menu bar: its menus, whose sections FillMenus adds.
  GMenuModel* BuildMenus();
  void FillMenus();
  void UpdateRecentMenu();
  void OfferRecovery();
  void AskNextRecovery();
  // A window with an empty form, not shown yet.
  // A window with a new form, or (not `newForm`) with none until one is set.
  TDesignWindow& AddWindow(bool newForm = true);
  void ShowMessageDialog(std::string_view text);

  TDesignOptions FOptions;
  GtkApplication* FApplication = nullptr;
  int FStatus = 0;
  bool FClosing = false;
  std::vector<std::unique_ptr<TDesignWindow>> FWindows;
  TDesignWindow* FCurrent = nullptr;
  // Windows closed, gone once the signal that closed them is over.
  std::vector<std::unique_ptr<TDesignWindow>> FClosed;
  guint FClosedSource = 0;
  int FNextNumber = 1;
  std::unique_ptr<TTestChannel> FTests;

  vcl::TPackageHandle FPackage;
  std::string FPackageError;
  std::string FSettingsError;  // why settings.ini could not be read, shown at start
  TSettings FSettings;
  TPreferences FPreferences{TSettings::DefaultFile()};
  std::deque<TRecovery::TLeft> FOffered;
  // Where each action's menu item is (its section and index), and the
  // submenus of the actions with a parameter.
  std::map<std::string, std::pair<GMenu*, int>, std::less<>> FMenuItems;
  std::map<std::string, GMenu*, std::less<>> FSubmenus;
  // Each menu's sections (references), added to it once the first frame is
  // drawn: the menu bar makes a popover of each menu's items at once, which
  // the first frame does not show.
  std::vector<std::pair<GMenu*, GMenu*>> FPendingSections;
  guint FMenusTick = 0;
  guint FMenusSource = 0;

  vcl::TShowMessageHandler FPreviousMessageHandler;
  bool FHadMessageHandler = false;
  int FOpenMessages = 0;
  std::string FLastMessage;
};

}  // namespace vkdesign
