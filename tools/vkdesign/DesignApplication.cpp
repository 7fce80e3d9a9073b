#include "DesignApplication.h"

#include <algorithm>
#include <iostream>

#include "DefaultPackage.h"
#include "DesignWindow.h"
#include "TestChannel.h"
#include "vcl/Exceptions.h"
#include "vcl/FormStream.h"
#include "vkrulers-gtk/IdleOnce.h"
#include "vkrulers-gtk/MonitorScreen.h"

namespace vkdesign {

using vkrulers::tools::DefaultPackage;

TDesignApplication::TDesignApplication(TDesignOptions options) : FOptions(std::move(options)) {}

TDesignApplication::~TDesignApplication() {
  // A package loaded without a run (there was no display) goes too; the
  // forms' components are the package's, so the windows go before it.
  FClosed.clear();
  while (!FWindows.empty()) FWindows.pop_back();
  UnloadPackage();
  if (FApplication) g_object_unref(FApplication);
}

TDesignWindow* TDesignApplication::WindowNumbered(int number) const {
  for (const auto& w : FWindows) {
    if (w->Number() == number) return w.get();
  }
  return nullptr;
}

void TDesignApplication::LoadPackage() {
  const std::filesystem::path file = FOptions.Package.empty() ? DefaultPackage() : FOptions.Package;
  try {
    FPackage = vcl::PackageLoad(file, vcl::TPackageUse::Design);
  } catch (const vcl::Exception& e) {
    FPackageError = e.what();
  }
}

void TDesignApplication::UnloadPackage() {
  if (!FPackage) return;
  try {
    vcl::PackageUnload(FPackage);
  } catch (const vcl::Exception& e) {
    std::cerr << "vkdesign: " << e.what() << '\n';
  }
  FPackage = {};
}

int TDesignApplication::Run() {
  // Every process is an instance of its own, with its own package and form,
  // and needs no session bus. The command line is ours, parsed before.
  FApplication = gtk_application_new("org.vkrulers.vkdesign", G_APPLICATION_NON_UNIQUE);
  // Ruler widgets that vkdesign shows take the calibration the user keeps here.
  vkrulers::gtk::SetCalibrationProvider(
      [file = FSettings.File()](const TMonitorInfo& monitor) -> std::optional<double> {
        TSettings settings(file);
        try {
          settings.Load();
        } catch (const std::exception&) {
          return std::nullopt;  // vkdesign's own status line tells what is wrong with the file
        }
        return settings.CalibratedPixelsPerInch(monitor.Id);
      });
  g_signal_connect_swapped(
      FApplication, "activate",
      G_CALLBACK(+[](gpointer p) { static_cast<TDesignApplication*>(p)->Activate(); }), this);
  char program[] = "vkdesign";
  char* argv[] = {program, nullptr};
  g_application_run(G_APPLICATION(FApplication), 1, argv);

  FTests.reset();
  // A clean close leaves nothing to recover; the forms' components are the
  // package's: they go before it is unloaded.
  FCurrent = nullptr;
  if (FClosedSource) g_source_remove(FClosedSource);
  FClosedSource = 0;
  FClosed.clear();
  while (!FWindows.empty()) FWindows.pop_back();
  // The first window's going scheduled the menus' filling, if it still waited.
  if (FMenusSource) g_source_remove(FMenusSource);
  FMenusSource = 0;
  FillMenus();
  if (FHadMessageHandler) vcl::SetShowMessageHandler(std::move(FPreviousMessageHandler));
  UnloadPackage();
  return FStatus;
}

void TDesignApplication::LoadIconTheme() {
  // The first lookup of an icon reads the icon theme (the index of every
  // folder of Adwaita's and hicolor's, 10 ms), and the first frame shows
  // themed icons (the inspector's number fields, its filter): a thread of its
  // own reads it, under the theme's own lock, while this one builds the
  // window. Started after the package is loaded, whose probe copies this
  // process with fork: no lock of this thread's is held in the copy.
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  GtkIconTheme* theme = GTK_ICON_THEME(g_object_ref(gtk_icon_theme_get_for_display(display)));
  GThread* thread = g_thread_try_new(
      "vkdesign-icons",
      +[](gpointer data) -> gpointer {
        gtk_icon_theme_has_icon(GTK_ICON_THEME(data), "value-increase-symbolic");
        g_object_unref(data);
        return nullptr;
      },
      theme, nullptr);
  if (thread) {
    g_thread_unref(thread);
  } else {
    g_object_unref(theme);  // the first lookup reads it
  }
}

void TDesignApplication::Activate() {
  // Nothing may be thrown through GLib's signal emission: a failure to
  // start ends the run with status 2, as a bad form file does in a test run.
  try {
    LoadIconTheme();
    try {
      FPreferences.Load();
    } catch (const std::exception& e) {
      // Shown once the window is (the defaults are used meanwhile).
      std::cerr << "vkdesign: " << e.what() << '\n';
      FSettingsError = e.what();
    }
    AddActions();
    GMenuModel* bar = BuildMenus();
    gtk_application_set_menubar(FApplication, bar);
    g_object_unref(bar);
    UpdateRecentMenu();
    // A form file given is the window's first form (a new form is made
    // only when it cannot be read).
    TDesignWindow& window = AddWindow(FOptions.FormFile.empty());
    SetCurrent(window);
    vkrulers::gtk::IdleAfterFrame<&TDesignApplication::FMenusTick,
                                  &TDesignApplication::FMenusSource, &TDesignApplication::FillMenus,
                                  G_PRIORITY_DEFAULT_IDLE>(*this, GTK_WIDGET(window.Window()));
    if (!FOptions.TestScript.empty()) {
      FTests = std::make_unique<TTestChannel>(*this, FOptions.TestScript);
      // What a test run opens and saves is no file the user worked on.
      FPreferences.SetKeepRecent(false);
    }
    FPreviousMessageHandler =
        vcl::SetShowMessageHandler([this](std::string_view text) { ShowMessageDialog(text); });
    FHadMessageHandler = true;
    if (!FPackageError.empty()) {
      std::cerr << "vkdesign: " << FPackageError << '\n';
      window.Status(FPackageError);
    }
    if (!FOptions.FormFile.empty()) {
      try {
        window.OpenForm(FOptions.FormFile);
      } catch (const std::exception& e) {
        std::cerr << "vkdesign: " << e.what() << '\n';
        window.NewForm();
        if (!FPackageError.empty()) window.Status(FPackageError);
        window.ShowError("The form cannot be opened", e.what());
        if (FTests) {
          Quit(2);
          return;
        }
      }
    }
    gtk_window_present(window.Window());
    if (FTests) FTests->WindowShown(window.Window());
    if (!FSettingsError.empty()) {
      window.ShowError("The settings cannot be read", FSettingsError + " (the defaults are used)");
    }
    if (FTests) FTests->Start();
    OfferRecovery();
  } catch (const std::exception& e) {
    std::cerr << "vkdesign: " << e.what() << '\n';
    Quit(2);
  }
}

void TDesignApplication::Quit(int status) {
  FStatus = status;
  FClosing = true;
  g_application_quit(G_APPLICATION(FApplication));
}

void TDesignApplication::NoteRecent(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  try {
    FPreferences.AddRecent((error ? path : absolute).lexically_normal().string());
  } catch (const std::exception& e) {
    // The form is opened or saved all the same; the list is what is lost.
    std::cerr << "vkdesign: " << e.what() << '\n';
  }
  UpdateRecentMenu();
}

void TDesignApplication::UpdateRecentMenu() {
  const auto found = FSubmenus.find("win.open-recent");
  if (found == FSubmenus.end()) return;
  GMenu* menu = found->second;
  g_menu_remove_all(menu);
  for (const std::string& file : FPreferences.Recent()) {
    GMenuItem* item =
        g_menu_item_new(std::filesystem::path(file).filename().string().c_str(), nullptr);
    g_menu_item_set_action_and_target_value(item, "win.open-recent",
                                            g_variant_new_string(file.c_str()));
    g_menu_append_item(menu, item);
    g_object_unref(item);
  }
}

void TDesignApplication::SetGridPreferences(const TGridPreferences& grid) {
  FPreferences.SetGrid(grid);
  for (const auto& window : FWindows) window->SetGrid(grid);
}

void TDesignApplication::ShowPreferencesDialog() {
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Preferences");
  gtk_window_set_transient_for(GTK_WINDOW(window), Current().Window());
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  for (auto margin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end,
                      gtk_widget_set_margin_top, gtk_widget_set_margin_bottom}) {
    margin(grid, 12);
  }
  GtkWidget* size =
      gtk_spin_button_new_with_range(TGridPreferences::kMinSize, TGridPreferences::kMaxSize, 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(size), FPreferences.Grid().Size);
  GtkWidget* shown = gtk_check_button_new_with_label("Show the grid");
  gtk_check_button_set_active(GTK_CHECK_BUTTON(shown), FPreferences.Grid().Visible);
  GtkWidget* save = gtk_button_new_with_label("Save");
  gtk_widget_add_css_class(save, "suggested-action");
  gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Grid size (pixels):"), 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), size, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), shown, 0, 1, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), save, 1, 2, 1, 1);
  gtk_window_set_child(GTK_WINDOW(window), grid);
  struct TDialog {
    TDesignApplication* App;
    GtkWidget *Window, *Size, *Shown;
  };
  auto* dialog = new TDialog{this, window, size, shown};
  g_signal_connect(window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { delete static_cast<TDialog*>(d); }),
                   dialog);
  g_signal_connect(save, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* dlg = static_cast<TDialog*>(d);
                     TGridPreferences chosen;
                     chosen.Size = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(dlg->Size));
                     chosen.Visible = gtk_check_button_get_active(GTK_CHECK_BUTTON(dlg->Shown));
                     TDesignApplication* app = dlg->App;
                     gtk_window_destroy(GTK_WINDOW(dlg->Window));
                     try {
                       app->SetGridPreferences(chosen);
                     } catch (const std::exception& e) {
                       app->Current().ShowError("The preferences cannot be kept", e.what());
                     }
                   }),
                   dialog);
  gtk_window_present(GTK_WINDOW(window));
}

namespace {

// What the question about a recovery file says.
std::string RecoveryQuestion(const TRecovery::TLeft& left) {
  const std::string name = left.Source.empty() ? "a new form" : left.Source.filename().string();
  return "vkdesign ended without saving the changes to " + name +
         (left.Saved.empty() ? "" : " (kept at " + left.Saved + ")") + ". Recover them?";
}

}  // namespace

void TDesignApplication::OfferRecovery() {
  for (TRecovery::TLeft& left : TRecovery::Left()) FOffered.push_back(std::move(left));
  // A test run is told of each at once and answers them in turn.
  if (FTests) {
    for (const TRecovery::TLeft& left : FOffered)
      FTests->Note("recovery " + RecoveryQuestion(left));
    return;
  }
  AskNextRecovery();
}

void TDesignApplication::AskNextRecovery() {
  if (FOffered.empty() || FClosing) return;
  GtkWidget* dialog = gtk_message_dialog_new(
      Current().Window(),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Recover the unsaved changes?");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           RecoveryQuestion(FOffered.front()).c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Discard", GTK_RESPONSE_REJECT, "_Recover",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer p) {
                     auto* app = static_cast<TDesignApplication*>(p);
                     gtk_window_destroy(GTK_WINDOW(d));
                     // Closed without an answer: offered again at the next start.
                     if (response != GTK_RESPONSE_ACCEPT && response != GTK_RESPONSE_REJECT) {
                       app->FOffered.pop_front();
                     } else {
                       try {
                         app->TakeRecovery(response == GTK_RESPONSE_ACCEPT);
                       } catch (const std::exception& e) {
                         // Kept for another try at the next start.
                         app->FOffered.pop_front();
                         app->Current().ShowError("The changes cannot be recovered", e.what());
                       }
                     }
                     app->AskNextRecovery();
                   }),
                   this);
  gtk_window_present(GTK_WINDOW(dialog));
}

void TDesignApplication::TakeRecovery(bool take) {
  if (FOffered.empty()) throw vcl::Exception("no recovery is offered");
  const TRecovery::TLeft left = FOffered.front();
  if (!take) {
    FOffered.pop_front();
    TRecovery::Remove(left);
    Current().Status("the unsaved changes were discarded");
    return;
  }
  // Read first: a file that cannot be read is kept, for another try.
  std::unique_ptr<vcl::TForm> form = vcl::FormFromText(left.Text, left.File.filename().string());
  FOffered.pop_front();
  // Each form left in a window of its own, the first in the window of the
  // start while nothing was done there.
  TDesignWindow& window = Current().Untouched() ? Current() : NewWindow();
  window.Recover(std::move(form), left.Source);
  TRecovery::Remove(left);
  window.Status("recovered the unsaved changes to " +
                (left.Source.empty() ? std::string("a new form") : left.Source.string()));
}

TDesignWindow& TDesignApplication::AddWindow(bool newForm) {
  FWindows.push_back(std::make_unique<TDesignWindow>(*this, FNextNumber++, newForm));
  return *FWindows.back();
}

TDesignWindow& TDesignApplication::NewWindow() {
  TDesignWindow& window = AddWindow();
  gtk_window_present(window.Window());
  if (FTests) FTests->WindowShown(window.Window());
  SetCurrent(window);
  window.Status("a new window");
  return window;
}

TDesignWindow* TDesignApplication::WindowShowing(const std::filesystem::path& path,
                                                 const TDesignWindow* except) const {
  for (const auto& window : FWindows) {
    if (window.get() != except && window->Shows(path)) return window.get();
  }
  return nullptr;
}

void TDesignApplication::Show(TDesignWindow& window) {
  gtk_window_present(window.Window());
  SetCurrent(window);
}

void TDesignApplication::SetCurrent(TDesignWindow& window) {
  if (FCurrent == &window) return;
  FCurrent = &window;
  // The menu bar names this window's steps now.
  window.UpdateActions();
  if (FTests) FTests->Follow(window.Window());
}

void TDesignApplication::CloseWindow(TDesignWindow& window) {
  if (FWindows.size() <= 1) {
    Quit(0);
    return;
  }
  const auto found = std::find_if(FWindows.begin(), FWindows.end(),
                                  [&](const auto& w) { return w.get() == &window; });
  if (found == FWindows.end()) return;
  std::unique_ptr<TDesignWindow> closing = std::move(*found);
  FWindows.erase(found);
  if (FCurrent == &window) {
    FCurrent = nullptr;
    SetCurrent(*FWindows.back());
  }
  // Gone once the signal that closed it is over.
  gtk_widget_set_visible(GTK_WIDGET(window.Window()), FALSE);
  FClosed.push_back(std::move(closing));
  if (FClosedSource) return;
  FClosedSource = g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer p) -> gboolean {
        auto* app = static_cast<TDesignApplication*>(p);
        app->FClosedSource = 0;
        // Taken out first: a window closed while these go waits for the next round.
        std::vector<std::unique_ptr<TDesignWindow>> closed = std::move(app->FClosed);
        app->FClosed.clear();
        closed.clear();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void TDesignApplication::QuitAfterAsking(std::size_t from) {
  // Each window with unsaved changes is asked about in turn; a Cancel keeps them all.
  if (from >= FWindows.size()) {
    Quit(0);
    return;
  }
  TDesignWindow& window = *FWindows[from];
  window.ConfirmDiscard([this, from] { QuitAfterAsking(from + 1); });
}

void TDesignApplication::ShowMessageDialog(std::string_view text) {
  if (FTests) {
    FTests->Note("message " + std::string(text));
    return;
  }
  // A ruler that shows a message on every paint would otherwise stack one
  // dialog a repaint: the same text is shown once while it is open.
  if (FOpenMessages > 0 && text == FLastMessage) return;
  ++FOpenMessages;
  FLastMessage = std::string(text);
  GtkWidget* dialog = gtk_message_dialog_new(
      FCurrent ? FCurrent->Window() : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", FLastMessage.c_str());
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int, gpointer l) {
                     gtk_window_destroy(GTK_WINDOW(d));
                     g_main_loop_quit(static_cast<GMainLoop*>(l));
                   }),
                   loop);
  gtk_window_present(GTK_WINDOW(dialog));
  // ShowMessage returns when the user has seen the message.
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  --FOpenMessages;
}

}  // namespace vkdesign
