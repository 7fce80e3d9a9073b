/*
 * Runs a form designer window in GTK: it loads a design package, shows one form beside a palette
 * and an inspector, and opens, edits, saves, exports and prints it. Menu entries fire actions
 * whose handlers call back into the application object, and edits in the view or inspector arrive
 * through callbacks that end in a commit. The form's text is the common currency: undo history,
 * the modified mark, copying and pasting work by writing the form to text or reading it back. A
 * committed change is recorded late, after the frame is painted, so code that needs the history or
 * the modified mark to be current flushes the pending step first. At shutdown the form and widgets
 * must go before the package is unloaded.
 */
#include "DesignApp.h"
#include "DefaultPackage.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "FormPrinting.h"
#include "TestChannel.h"
#include "vcl/Arithmetic.h"
#include "vcl/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/FormStream.h"
#include "vcl/Screen.h"
#include "vcl/backends/CairoRender.h"

namespace vkdesign {
namespace {

using vkrulers::tools::DefaultPackage;

// One row of the menu table in BuildWindow. Accel is null for an entry without a key, and such an
// entry gets neither a shortcut nor a line in the shortcuts window.
struct TMenuItem {
  const char* Label;
  const char* Action;
  const char* Accel;
};

}  // namespace

// Only the main loop is made here. The package and the window wait for Run, so the object can be
// built before anything is shown.
TDesignApp::TDesignApp(TDesignOptions options) : FOptions(std::move(options)) {
  FLoop = g_main_loop_new(nullptr, FALSE);
}

TDesignApp::~TDesignApp() {
  g_main_loop_unref(FLoop);
}

// A failure is kept in FPackageError instead of thrown, because no status label exists yet. Run
// prints and shows it once the window is built, and the designer still starts.
void TDesignApp::LoadPackage() {
  const std::filesystem::path file = FOptions.Package.empty() ? DefaultPackage() : FOptions.Package;
  try {
    FPackage = vcl::PackageLoad(file, vcl::TPackageUse::Design);
  } catch (const vcl::Exception& e) {
    FPackageError = e.what();
  }
}

// A failed unload is only printed, since this is the last step of Run. The handle is cleared
// either way, so a second call returns at the first test.
void TDesignApp::UnloadPackage() {
  if (!FPackage) return;
  try {
    vcl::PackageUnload(FPackage);
  } catch (const vcl::Exception& e) {
    std::cerr << "vkdesign: " << e.what() << '\n';
  }
  FPackage = {};
}

// Puts the handlers in a group inserted under the prefix "app", which is why the menus name them
// "app.new", "app.save" and so on. GLib takes plain function pointers, so the lambdas capture
// nothing and get the application through the user data pointer.
void TDesignApp::AddActions() {
  GSimpleActionGroup* group = g_simple_action_group_new();
  auto add = [&](const char* name, void (*handler)(GSimpleAction*, GVariant*, gpointer)) {
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(handler), this);
    g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
    // The action map holds its own reference, so the one from creation is given up here.
    g_object_unref(action);
  };
  using Self = TDesignApp;
  // Made by hand because it takes a string parameter, the path of the file, while the add helper
  // makes actions without one. UpdateRecentMenu supplies that string as the target of each item.
  GSimpleAction* recent = g_simple_action_new("open-recent", G_VARIANT_TYPE_STRING);
  g_signal_connect(recent, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* file, gpointer p) {
                     auto* app = static_cast<Self*>(p);
                     const std::filesystem::path path = g_variant_get_string(file, nullptr);
                     // The path is captured by copy: the answer to the question may come long
                     // after this handler has returned and its GVariant is gone.
                     app->ConfirmDiscard([app, path] {
                       try {
                         app->OpenForm(path);
                       } catch (const std::exception& e) {
                         app->ShowError("The form cannot be opened", e.what());
                       }
                     });
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(recent));
  g_object_unref(recent);
  add(
      "new", +[](GSimpleAction*, GVariant*, gpointer p) {
        auto* app = static_cast<Self*>(p);
        app->ConfirmDiscard([app] { app->NewForm(); });
      });
  add(
      "open", +[](GSimpleAction*, GVariant*, gpointer p) {
        auto* app = static_cast<Self*>(p);
        // Asks about unsaved changes before the file chooser opens, so cancelling the question
        // leaves everything as it was. Only a chosen file that loads replaces the form.
        app->ConfirmDiscard([app] {
          app->ChooseFile(false, "Open a form", "", [app](const std::filesystem::path& path) {
            try {
              app->OpenForm(path);
            } catch (const std::exception& e) {
              app->ShowError("The form cannot be opened", e.what());
            }
          });
        });
      });
  add(
      "save", +[](GSimpleAction*, GVariant*, gpointer p) { static_cast<Self*>(p)->Save({}); });
  add(
      "save-as", +[](GSimpleAction*, GVariant*, gpointer p) { static_cast<Self*>(p)->SaveAs({}); });
  auto exportAs = [](Self* app, const char* extension) {
    // The suggested name follows the form's file: "scale.vkform" gives "scale.png" or "scale.svg",
    // and a form never saved gives "form.png".
    const std::string stem = app->FFile.empty() ? "form" : app->FFile.stem().string();
    app->ChooseFile(true, std::string("Export the form as ") + extension, stem + "." + extension,
                    [app, extension](const std::filesystem::path& path) {
                      try {
                        const std::filesystem::path written = app->ExportForm(path, extension);
                        app->Status("exported " + written.string());
                      } catch (const std::exception& e) {
                        app->ShowError("The picture cannot be written", e.what());
                      }
                    });
  };
  // A static can be named inside the lambdas below without a capture, which keeps them convertible
  // to function pointers. The stored lambda captures nothing itself, so one copy serves both
  // exports.
  static decltype(exportAs) exporter = exportAs;
  add(
      "export-png",
      +[](GSimpleAction*, GVariant*, gpointer p) { exporter(static_cast<Self*>(p), "png"); });
  add(
      "export-svg",
      +[](GSimpleAction*, GVariant*, gpointer p) { exporter(static_cast<Self*>(p), "svg"); });
  add(
      "print", +[](GSimpleAction*, GVariant*, gpointer p) {
        auto* app = static_cast<Self*>(p);
        if (!app->FForm) return;
        // The callbacks that begin and end the print share this holder: the first fills it, the
        // second empties it. A shared pointer is needed around the unique one because
        // std::function demands callables that can be copied.
        auto pass = std::make_shared<std::unique_ptr<TFormView::TForeignPass>>();
        RunPrintDialog(
            app->FWindow, *app->FForm,
            [app, pass] { *pass = std::make_unique<TFormView::TForeignPass>(*app->FView); },
            [pass] { pass->reset(); },
            [app](const std::string& message, bool failed) {
              // A print that wrote nothing says so where the user looks.
              if (failed) {
                app->ShowError("The form was not printed", message);
              } else {
                app->Status(message);
              }
            });
      });
  add(
      "quit", +[](GSimpleAction*, GVariant*, gpointer p) {
        auto* app = static_cast<Self*>(p);
        app->ConfirmDiscard([app] { app->Quit(0); });
      });
  add(
      "undo",
      +[](GSimpleAction*, GVariant*, gpointer p) { static_cast<Self*>(p)->StepFromMenu(true); });
  add(
      "redo",
      +[](GSimpleAction*, GVariant*, gpointer p) { static_cast<Self*>(p)->StepFromMenu(false); });
  add(
      "shortcuts",
      +[](GSimpleAction*, GVariant*, gpointer p) { static_cast<Self*>(p)->ShowShortcuts(); });
  add(
      "preferences", +[](GSimpleAction*, GVariant*, gpointer p) {
        static_cast<Self*>(p)->ShowPreferencesDialog();
      });
  // One handler serves both actions and tells them apart by the action's name. Having nothing
  // selected is reported in the status line only, without a dialog.
  auto copy = [](GSimpleAction* action, GVariant*, gpointer p) {
    auto* app = static_cast<Self*>(p);
    try {
      std::string_view(g_action_get_name(G_ACTION(action))) == "cut" ? app->Cut() : app->Copy();
    } catch (const std::exception& e) {
      app->Status(e.what());
    }
  };
  add("copy", copy);
  add("cut", copy);
  add(
      "paste",
      +[](GSimpleAction*, GVariant*, gpointer p) { static_cast<Self*>(p)->PasteFromClipboard(); });
  add(
      "delete", +[](GSimpleAction*, GVariant*, gpointer p) {
        static_cast<Self*>(p)->FView->DeleteSelected();
      });
  add(
      "calibrate", +[](GSimpleAction*, GVariant*, gpointer p) {
        auto* app = static_cast<Self*>(p);
        // The dialog answers with a resolution to keep for this monitor, or with no value to go
        // back to what the monitor reports.
        RunCalibrationDialog(app->FWindow, vcl::Screen().PixelsPerInch(),
                             app->FMonitor.PixelsPerInch,
                             [app](std::optional<double> ppi) { app->Calibrate(ppi); });
      });
  gtk_widget_insert_action_group(GTK_WIDGET(FWindow), "app", G_ACTION_GROUP(group));
  // A borrowed pointer: the window's reference keeps the group alive after the unref below, so
  // FActions is good only as long as the window is.
  FActions = G_ACTION_MAP(group);
  g_object_unref(group);
}

// The order matters. The actions come before UpdateUndoItems, which looks them up, and the view,
// palette and inspector exist before their callbacks are connected. Status does nothing until the
// label is made near the end, so messages before that are dropped.
void TDesignApp::BuildWindow() {
  FWindow = GTK_WINDOW(gtk_window_new());
  // Takes a reference of our own beside GTK's, so FWindow stays a valid object after
  // gtk_window_destroy until Run releases it.
  g_object_ref_sink(FWindow);
  gtk_window_set_default_size(FWindow, 1180, 700);
  AddActions();

  // This table feeds the menus, the keys and the shortcuts window. Positions count:
  // UpdateUndoItems replaces entries 0 and 1 of Edit, so Undo and Redo must stay first there, and
  // the recent files go in at place 2 of File, right after Open. The underscores mark mnemonics.
  const std::pair<const char*, std::vector<TMenuItem>> menus[] = {
      {"_File",
       {{"_New", "app.new", "<Control>n"},
        {"_Open…", "app.open", "<Control>o"},
        {"_Save", "app.save", "<Control>s"},
        {"Save _As…", "app.save-as", "<Control><Shift>s"},
        {"Export _PNG…", "app.export-png", nullptr},
        {"Export S_VG…", "app.export-svg", nullptr},
        {"_Print…", "app.print", "<Control>p"},
        {"_Quit", "app.quit", "<Control>q"}}},
      {"_Edit",
       {{"_Undo", "app.undo", "<Control>z"},
        {"_Redo", "app.redo", "<Control><Shift>z"},
        {"Cu_t", "app.cut", "<Control>x"},
        {"_Copy", "app.copy", "<Control>c"},
        {"_Paste", "app.paste", "<Control>v"},
        {"_Delete ruler", "app.delete", nullptr},
        {"_Preferences…", "app.preferences", "<Control>comma"}}},
      {"_Screen", {{"_Calibrate…", "app.calibrate", nullptr}}},
      {"_Help", {{"_Keyboard Shortcuts", "app.shortcuts", "<Control>question"}}},
  };
  GMenu* bar = g_menu_new();
  // Ctrl+Y redoes as well, as in most editors.
  GtkEventController* shortcuts = gtk_shortcut_controller_new();
  // Added by hand because a table row holds one key, and Redo already has Ctrl+Shift+Z.
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(shortcuts),
      gtk_shortcut_new(gtk_shortcut_trigger_parse_string("<Control>y"),
                       gtk_named_action_new("app.redo")));
  // The shortcuts window lists every accelerator, a group a menu, and the
  // form view's own keys.
  std::string xml =
      "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\">"
      "<property name=\"modal\">1</property><child><object class=\"GtkShortcutsSection\">";
  // Drops the mnemonic underscores and writes the angle brackets of an accelerator as XML
  // entities, since GtkBuilder would otherwise read "<Control>" as a tag. Labels go in as they
  // are, so a label must hold no XML special characters.
  auto shortcut = [&xml](std::string label, std::string_view keys) {
    std::erase(label, '_');
    std::string accel;
    for (char k : keys) accel += k == '<' ? "&lt;" : k == '>' ? "&gt;" : std::string(1, k);
    xml += "<child><object class=\"GtkShortcutsShortcut\"><property name=\"title\">" + label +
           "</property><property name=\"accelerator\">" + accel + "</property></object></child>";
  };
  for (const auto& [title, items] : menus) {
    std::string group = title;
    std::erase(group, '_');
    xml += "<child><object class=\"GtkShortcutsGroup\"><property name=\"title\">" + group +
           "</property>";
    for (const TMenuItem& item : items) {
      if (item.Accel) shortcut(item.Label, item.Accel);
    }
    // These keys are not in the menu table and must be kept in step with the code that handles
    // them by hand. Several accelerators in one string, parted by spaces, are shown as
    // alternatives of a single entry.
    if (group == "Edit") {
      shortcut("Redo", "<Control>y");
      shortcut("Move the ruler by a pixel", "Left Right Up Down");
      shortcut("Move the ruler by the grid", "<Shift>Left <Shift>Right");
      shortcut("Resize the ruler", "<Control>Left <Control>Down");
      shortcut("Delete the ruler", "Delete");
      shortcut("Stop placing a ruler", "Escape");
    }
    xml += "</object></child>";
  }
  // Closes the section and the window. Only the text is kept; ShowShortcuts builds a new window
  // from it at each call.
  FShortcutsXml = xml + "</object></child></object></interface>";
  for (const auto& [title, items] : menus) {
    GMenu* menu = g_menu_new();
    for (const TMenuItem& item : items) {
      GMenuItem* entry = g_menu_item_new(item.Label, item.Action);
      if (item.Accel) {
        // The attribute makes the menu show the key beside the item. The shortcut added to the
        // controller is what fires the action when the key is pressed.
        g_menu_item_set_attribute(entry, "accel", "s", item.Accel);
        gtk_shortcut_controller_add_shortcut(
            GTK_SHORTCUT_CONTROLLER(shortcuts),
            gtk_shortcut_new(gtk_shortcut_trigger_parse_string(item.Accel),
                             gtk_named_action_new(item.Action)));
      }
      g_menu_append_item(menu, entry);
      g_object_unref(entry);
    }
    // With New at 0 and Open at 1, the submenu at 2 lands before Save. FRecentMenu is borrowed
    // from the File menu, which holds the reference after the unref; UpdateRecentMenu empties and
    // refills it in place.
    if (std::string_view(title) == "_File") {
      FRecentMenu = g_menu_new();
      g_menu_insert_submenu(menu, 2, "Open _Recent", G_MENU_MODEL(FRecentMenu));
      g_object_unref(FRecentMenu);
    }
    g_menu_append_submenu(bar, title, G_MENU_MODEL(menu));
    // Borrowed as well: the menu bar's model keeps the Edit menu alive, and UpdateUndoItems
    // changes its first two entries.
    if (std::string_view(title) == "_Edit") FEditMenu = menu;
    g_object_unref(menu);
  }
  gtk_widget_add_controller(GTK_WIDGET(FWindow), shortcuts);
  // Has to follow the loop, because it rewrites entries of the Edit menu that the loop has just
  // made.
  UpdateUndoItems();
  GtkWidget* menubar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(bar));
  g_object_unref(bar);

  FPalette = std::make_unique<TPaletteBar>();
  FView = std::make_unique<TFormView>();
  FInspector = std::make_unique<TInspector>();
  // Preferences that cannot be read do not stop the start: the error is printed, and the grid and
  // the recent files are taken from what FPreferences holds.
  try {
    FPreferences.Load();
  } catch (const std::exception& e) {
    std::cerr << "vkdesign: " << e.what() << '\n';
  }
  FView->SetGrid(FPreferences.Grid().Size, FPreferences.Grid().Visible);
  UpdateRecentMenu();
  FPalette->Rebuild();
  // The palette passes a class to place, or no value when none is chosen. Both reach the view, but
  // only a class gives the hint in the status line.
  FPalette->OnChoose = [this](std::optional<vcl::TComponentClass> cls) {
    FView->SetPendingClass(cls);
    if (cls) Status("click on the form to place a " + std::string(cls->Name));
  };
  // After a placement the palette button is released and the hint cleared, so a ruler is placed
  // once for each choice.
  FView->OnPlaced = [this] {
    FPalette->Release();
    Status("");
  };
  FView->OnSelect = [this](vcl::TControl* control) { FInspector->SetTarget(control); };
  // The inspector is refreshed first, so it shows what the view changed, for instance a new
  // position after a drag; then the change becomes a step under the given name.
  FView->OnChange = [this](const std::string& step) {
    FInspector->Refresh();
    Commit(step);
  };
  FView->OnError = [this](const std::string& text) { Status(text); };
  // A step's text is taken before the next change can touch the form.
  FView->OnBeforeChange = [this] { RecordStep(); };
  FInspector->OnBeforeChange = [this] { RecordStep(); };
  // The step's name tells what was changed and where: the path "Left" on a target named R1 gives
  // "Change Left of R1". Without a target only the path is named.
  FInspector->OnChange = [this](const std::string& path) {
    const vcl::TControl* target = FInspector->Target();
    Commit("Change " + path + (target ? " of " + target->Name() : std::string()));
  };

  GtkWidget* formScroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(formScroller), FView->Widget());
  gtk_widget_set_hexpand(formScroller, TRUE);
  gtk_widget_set_vexpand(formScroller, TRUE);
  GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_paned_set_start_child(GTK_PANED(paned), formScroller);
  gtk_paned_set_end_child(GTK_PANED(paned), FInspector->Widget());
  gtk_paned_set_resize_end_child(GTK_PANED(paned), FALSE);
  gtk_paned_set_shrink_end_child(GTK_PANED(paned), FALSE);

  FStatusLabel = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(FStatusLabel), 0);
  // Without ellipsizing, a long error text would be part of the label's minimum width and could
  // force the window wider.
  gtk_label_set_ellipsize(GTK_LABEL(FStatusLabel), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(FStatusLabel, 6);
  gtk_widget_set_margin_top(FStatusLabel, 2);
  gtk_widget_set_margin_bottom(FStatusLabel, 2);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), menubar);
  gtk_box_append(GTK_BOX(box), FPalette->Widget());
  gtk_box_append(GTK_BOX(box), paned);
  gtk_box_append(GTK_BOX(box), FStatusLabel);
  gtk_window_set_child(FWindow, box);

  // Returning TRUE keeps GTK from destroying the window while the question about unsaved changes
  // is still open. Quit sets FClosing, after which a close request is let through.
  g_signal_connect(FWindow, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer p) -> gboolean {
                     auto* app = static_cast<TDesignApp*>(p);
                     if (app->FClosing) return FALSE;
                     app->ConfirmDiscard([app] { app->Quit(0); });
                     return TRUE;
                   }),
                   this);
  // The surface exists only once the window is realized, so the monitor signal is connected here.
  // UpdateScreen is also called at once, to have the values for the first monitor without waiting
  // for the signal.
  g_signal_connect(FWindow, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer p) {
                     auto* app = static_cast<TDesignApp*>(p);
                     GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
                     // Connected swapped so that the application comes as the first argument; the
                     // handler ignores the surface and the monitor.
                     g_signal_connect_swapped(surface, "enter-monitor", G_CALLBACK(+[](gpointer q) {
                                                static_cast<TDesignApp*>(q)->UpdateScreen();
                                              }),
                                              app);
                     app->UpdateScreen();
                   }),
                   this);
}

// Does the whole life of the program: package, window, first form, main loop, then teardown in
// reverse dependency. Returns the status given to Quit, or 2 if a test run cannot open its form.
int TDesignApp::Run() {
  LoadPackage();
  BuildWindow();
  // Made before the first form is opened, because ShowError and ShowMessageDialog write to the
  // test channel when there is one, instead of opening a dialog.
  if (!FOptions.TestScript.empty()) {
    FTests = std::make_unique<TTestChannel>(*this, FOptions.TestScript);
  }
  // The earlier handler is kept and put back before returning, since this one captures the
  // application and must not outlive it.
  vcl::TShowMessageHandler previous =
      vcl::SetShowMessageHandler([this](std::string_view text) { ShowMessageDialog(text); });

  int status = 0;
  if (!FPackageError.empty()) {
    std::cerr << "vkdesign: " << FPackageError << '\n';
    Status(FPackageError);
  }
  // Gives the designer an empty form first, so a file that cannot be opened below still leaves
  // something to edit.
  NewForm();
  if (!FOptions.FormFile.empty()) {
    try {
      OpenForm(FOptions.FormFile);
    } catch (const std::exception& e) {
      std::cerr << "vkdesign: " << e.what() << '\n';
      // In a test run a form that cannot be opened ends the program without entering the main
      // loop. For a user the designer goes on with the empty form and an error dialog.
      if (FTests) status = 2;
      ShowError("The form cannot be opened", e.what());
    }
  }
  if (status == 0) {
    gtk_window_present(FWindow);
    if (FTests) FTests->Start();
    g_main_loop_run(FLoop);
    status = FStatus;
  }

  // The form's components are the package's: they go before it is unloaded.
  DropPendingStep();
  FTests.reset();
  // The view and the inspector are pointed away from the form before it is destroyed, so neither
  // is left with a pointer to a dead control.
  FView->SetForm(nullptr);
  FInspector->SetTarget(nullptr);
  FForm.reset();
  gtk_window_destroy(FWindow);
  // GTK finishes with the window in its own callbacks before the last reference goes.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  // Releases the reference taken in BuildWindow. The loop above has let GTK run its outstanding
  // callbacks while the window object was still there.
  g_object_unref(FWindow);
  FWindow = nullptr;
  FPalette.reset();
  FView.reset();
  FInspector.reset();
  vcl::SetShowMessageHandler(std::move(previous));
  UnloadPackage();
  return status;
}

// Only asks the loop to end; the window is destroyed by Run afterwards. The status is stored first
// because Run reads it as soon as the loop returns.
void TDesignApp::Quit(int status) {
  FStatus = status;
  FClosing = true;
  g_main_loop_quit(FLoop);
}

// Can be called before BuildWindow has made the label; the text is then dropped.
void TDesignApp::Status(const std::string& text) {
  if (FStatusLabel) gtk_label_set_text(GTK_LABEL(FStatusLabel), text.c_str());
}

std::string TDesignApp::StatusText() const {
  return FStatusLabel ? gtk_label_get_text(GTK_LABEL(FStatusLabel)) : "";
}

// Replaces the form and starts a new history. The view is switched first because the assignment to
// FForm destroys the old form. The pending step is dropped rather than recorded, as it names a
// change to the old form. The new text becomes both the first history entry and the saved text
// that later texts are compared with. A null form is accepted and counts as empty text.
void TDesignApp::SetForm(std::unique_ptr<vcl::TForm> form, std::filesystem::path file) {
  FView->SetForm(form.get());
  FForm = std::move(form);
  FFile = std::move(file);
  DropPendingStep();
  FSavedText = FForm ? vcl::FormToText(*FForm) : std::string();
  FHistory.Reset(FSavedText);
  SetModified(false);
  UpdateUndoItems();
}

// Marks the form changed and puts off the costly part, writing the form to text, until the frame
// showing the change has been painted. The modified mark set here is provisional: RecordStep
// settles it by comparing texts, so a change that brings back the saved state ends up unmodified.
void TDesignApp::Commit(const std::string& name) {
  if (!FForm) return;
  // Each change its own step, even two within one frame.
  RecordStep();
  FPendingStep = name;
  Status(name);
  SetModified(true);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(FWindow));
  // A window not yet realized has no frame clock, so no paint would come to trigger the step; it
  // is recorded at once.
  if (!clock) {
    RecordStep();
    return;
  }
  // Runs once: the handler disconnects itself and hands over to a low priority idle callback, so
  // pending input and drawing go first. Each id is cleared as its callback runs, which keeps
  // DropPendingStep from removing a handler or source that is already gone.
  FStepAfterPaint =
      g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer p) {
                         auto* app = static_cast<TDesignApp*>(p);
                         g_signal_handler_disconnect(c, app->FStepAfterPaint);
                         app->FStepAfterPaint = 0;
                         app->FStepSource = g_idle_add_full(
                             G_PRIORITY_LOW,
                             +[](gpointer q) -> gboolean {
                               auto* a = static_cast<TDesignApp*>(q);
                               a->FStepSource = 0;
                               a->RecordStep();
                               return G_SOURCE_REMOVE;
                             },
                             app, nullptr);
                       }),
                       this);
}

namespace {

// The MIME type of form text on the clipboard, beside text/plain.
constexpr const char* kFormMimeType = "application/x-vkdesign-form";
// How far a pasted ruler is put from where it was copied.
constexpr int kPasteOffset = 8;

}  // namespace

// Gives the form's text with the selected control as the only one left. The work is done on a
// scratch copy, so the form on screen is untouched. Throws if there is no form or no selection.
std::string TDesignApp::SelectionText() {
  const vcl::TControl* selected = FView->Selected();
  if (!FForm || !selected) throw vcl::Exception("no ruler is selected");
  // The form read back from its own text, keeping only the selection.
  std::unique_ptr<vcl::TForm> scratch = vcl::FormFromText(vcl::FormToText(*FForm), "the form");
  // Collected first and deleted afterwards, so the list of controls does not change while it is
  // being walked.
  std::vector<vcl::TControl*> others;
  for (vcl::TControl* control : scratch->Controls()) {
    if (control->Name() != selected->Name()) others.push_back(control);
  }
  for (vcl::TControl* control : others) delete control;
  return vcl::FormToText(*scratch);
}

// Offers the same bytes under the designer's own type and as plain text, so a copied ruler can
// also be pasted into an editor. The selection's text is taken first; if that throws, the
// clipboard keeps its old content.
void TDesignApp::Copy() {
  const std::string text = SelectionText();
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GdkContentProvider* providers[] = {
      gdk_content_provider_new_for_bytes(kFormMimeType, bytes),
      gdk_content_provider_new_for_bytes("text/plain;charset=utf-8", bytes)};
  // The union takes over both providers, so only the union itself and the bytes are released here.
  GdkContentProvider* content = gdk_content_provider_new_union(providers, 2);
  gdk_clipboard_set_content(gtk_widget_get_clipboard(GTK_WIDGET(FWindow)), content);
  g_object_unref(content);
  g_bytes_unref(bytes);
  Status("copied " + FView->Selected()->Name());
}

// Copy throws when nothing is selected or the text cannot be made, so a ruler is deleted only
// after it has been put on the clipboard.
void TDesignApp::Cut() {
  Copy();
  FView->DeleteSelected();
}

// Reads the text as a form of its own, renames and shifts its controls, then splices their text
// into the current form's text and reads the whole back. The form is replaced only at RestoreText,
// so a failure before that leaves it unchanged. Throws if there is no form, or if the text is
// unreadable or holds no control.
void TDesignApp::Paste(const std::string& text) {
  if (!FForm) throw vcl::Exception("there is no form to paste into");
  std::unique_ptr<vcl::TForm> pasted = vcl::FormFromText(text, "the clipboard");
  if (pasted->Controls().empty()) throw vcl::Exception("the clipboard's form holds no ruler");
  // Fresh names, unique on the form and among those pasted.
  std::set<std::string> names;
  for (vcl::TControl* control : pasted->Controls()) {
    // The set carries the names given so far in this paste, which the form does not know yet;
    // without it two pasted rulers of one class could get the same name.
    control->SetName(FreshName(*FForm, control->ClassName(), names));
    names.insert(control->Name());
    // Offset until no ruler of the form has that place (pasting twice
    // gives a second step), within the form.
    int left = control->Left(), top = control->Top();
    auto taken = [&] {
      return std::any_of(
          FForm->Controls().begin(), FForm->Controls().end(),
          [&](const vcl::TControl* c) { return c->Left() == left && c->Top() == top; });
    };
    // The first turn always shifts, later ones only while the place is taken. A ruler copied from
    // 16,16 goes to 24,24; pasted again, it finds 24,24 taken and goes to 32,32. At the edge the
    // clamp holds both coordinates still, so the limit of 1000 turns is what ends the search on a
    // taken corner.
    for (int tries = 0; tries < 1000 && (tries == 0 || taken()); ++tries) {
      // The inner maximum keeps the upper bound from falling below 0 on a very small form, since
      // std::clamp is undefined when its bounds are reversed.
      left = std::clamp(left + kPasteOffset, 0, std::max(FForm->Width() - kKeepOnForm, 0));
      top = std::clamp(top + kPasteOffset, 0, std::max(FForm->Height() - kKeepOnForm, 0));
    }
    control->SetLeft(left);
    control->SetTop(top);
  }
  // Name and count are noted now, because the controls in this scratch form never join the real
  // one. The selection afterwards has to look the new control up by name.
  const std::string first = pasted->Controls().front()->Name();
  const std::size_t count = pasted->Controls().size();
  // The pasted components' blocks go at the end of the form's own text.
  const std::string pastedText = vcl::FormToText(*pasted);
  // The blocks run from the first line indented by two spaces that begins with "object" up to the
  // "end" that closes the form. In "X\n  object A\n  end\nend\n", from is 1 and to is 19, so 17
  // characters from position 2 are taken: the block of A with its own "end" and line break.
  const std::size_t from = pastedText.find("\n  object ");
  const std::size_t to = pastedText.rfind("end\n");
  std::string current = vcl::FormToText(*FForm);
  if (from == std::string::npos || to == std::string::npos || to <= from ||
      !current.ends_with("end\n")) {
    throw vcl::Exception("the pasted form cannot be added to this one");
  }
  // Takes off the closing "end" and its line break, four characters that the test above has
  // confirmed, and puts them back after the new blocks.
  current.erase(current.size() - 4);
  current += pastedText.substr(from + 1, to - from - 1) + "end\n";
  // An earlier change still pending is recorded under its own name before the form is replaced;
  // otherwise it would be merged into the paste step.
  RecordStep();
  RestoreText(current);
  FView->Select(FView->FindControl(first));
  Commit(count == 1 ? "Paste " + first : "Paste " + std::to_string(count) + " rulers");
}

// Reads the clipboard asynchronously and returns at once. When the text arrives it is pasted, and
// done, if given, gets an empty message on success or the reason for the failure.
void TDesignApp::PasteFromClipboard(std::function<void(const std::string&)> done) {
  struct TRead {
    TDesignApp* App;
    std::function<void(const std::string&)> Done;
  };
  gdk_clipboard_read_text_async(
      gtk_widget_get_clipboard(GTK_WIDGET(FWindow)), nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership of the request, so it is freed however the callback ends.
        std::unique_ptr<TRead> read(static_cast<TRead*>(data));
        GError* error = nullptr;
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
        std::string message;
        // Null means that reading failed or that the clipboard has no text. The error may be
        // missing, so its message is added only when there is one.
        if (!text) {
          message = std::string("the clipboard holds no text") +
                    (error ? std::string(": ") + error->message : std::string());
          if (error) g_error_free(error);
        } else {
          try {
            read->App->Paste(text);
          } catch (const std::exception& e) {
            message = e.what();
          }
          g_free(text);
        }
        if (!message.empty()) read->App->ShowError("Nothing was pasted", message);
        if (read->Done) read->Done(message);
      },
      new TRead{this, std::move(done)});
}

// Forgets the pending step and cancels whichever stage is waiting, the paint handler or the idle
// callback. Does nothing harmful when neither is there, so callers need not check first.
void TDesignApp::DropPendingStep() {
  FPendingStep.reset();
  if (FStepAfterPaint) {
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(FWindow))) {
      g_signal_handler_disconnect(clock, FStepAfterPaint);
    }
    FStepAfterPaint = 0;
  }
  if (FStepSource) g_source_remove(FStepSource);
  FStepSource = 0;
}

// Turns the pending change into a history step, if there is one. A change that left the text as it
// was adds no step. If the text cannot be written, the change stays in the form and the form stays
// marked as modified, but the change cannot be undone.
void TDesignApp::RecordStep() {
  if (!FPendingStep) return;
  // Copied before DropPendingStep, which clears the stored name.
  const std::string name = *FPendingStep;
  DropPendingStep();
  if (!FForm) return;
  std::string text;
  try {
    text = vcl::FormToText(*FForm);
  } catch (const std::exception& e) {
    Status("the change cannot be undone: " + std::string(e.what()));
    return;
  }
  if (text != FHistory.Text()) FHistory.Push(name, std::move(text));
  // Compares with the saved text instead of counting steps, so undoing or editing back to the
  // saved state clears the mark.
  SetModified(FHistory.Text() != FSavedText);
  UpdateUndoItems();
}

// Replaces the form with one read from text, without touching the history, the file or the saved
// text. Undo, redo and paste go through here.
void TDesignApp::RestoreText(const std::string& text) {
  // Read first: a text that cannot be read leaves the form as it is.
  std::unique_ptr<vcl::TForm> form = vcl::FormFromText(text, "the undo history");
  const vcl::TControl* selected = FView->Selected();
  // The controls are new objects afterwards, so the selection is remembered by name and looked up
  // again in the new form.
  const std::string name = selected ? selected->Name() : std::string();
  // The view must let go of the old form before the next line destroys it.
  FView->SetForm(form.get());
  FForm = std::move(form);
  if (!name.empty()) FView->Select(FView->FindControl(name));
  SetModified(FHistory.Text() != FSavedText);
  UpdateUndoItems();
}

bool TDesignApp::Undo() {
  return Step(true);
}

bool TDesignApp::Redo() {
  return Step(false);
}

// The menu's way into Step: errors are shown here because a C++ exception must not pass through
// GTK's C code. Undo and Redo let it reach their caller instead.
void TDesignApp::StepFromMenu(bool back) {
  try {
    Step(back);
  } catch (const std::exception& e) {
    ShowError(back ? "The step cannot be undone" : "The step cannot be done again", e.what());
  }
}

// Moves the history one step and brings the form to the text found there. Returns false if there
// is no step in that direction, and throws if the text cannot be read.
bool TDesignApp::Step(bool back) {
  // A change still waiting for its paint becomes a step first, so undoing right after an edit
  // takes back that edit and not the one before.
  RecordStep();
  if (back ? !FHistory.CanUndo() : !FHistory.CanRedo()) return false;
  // The name is read before the history moves, since afterwards it would be that of the
  // neighbouring step.
  const std::string name = back ? FHistory.UndoName() : FHistory.RedoName();
  const std::string& text = back ? FHistory.Undo() : FHistory.Redo();
  try {
    RestoreText(text);
  } catch (...) {
    // The history stays where the form is.
    back ? FHistory.Redo() : FHistory.Undo();
    throw;
  }
  Status((back ? "undone: " : "done again: ") + name);
  return true;
}

// Enables the two actions and puts the step's name in the menu, as in "_Undo Paste R1". Called
// after each change to the history or the form; either part is skipped until its menu or actions
// exist.
void TDesignApp::UpdateUndoItems() {
  if (FActions) {
    g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(FActions, "undo")),
                                FHistory.CanUndo());
    g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(FActions, "redo")),
                                FHistory.CanRedo());
  }
  if (!FEditMenu) return;
  const std::pair<std::string, const char*> items[] = {
      {FHistory.CanUndo() ? "_Undo " + FHistory.UndoName() : "_Undo", "app.undo"},
      {FHistory.CanRedo() ? "_Redo " + FHistory.RedoName() : "_Redo", "app.redo"}};
  // Repeats the keys of the table in BuildWindow, because the replaced items lose their
  // attributes. A key changed there has to be changed here too.
  const char* accels[] = {"<Control>z", "<Control><Shift>z"};
  for (int i = 0; i < 2; ++i) {
    GMenuItem* item = g_menu_item_new(items[i].first.c_str(), items[i].second);
    g_menu_item_set_attribute(item, "accel", "s", accels[i]);
    // A GMenu copies an item when it is inserted, so changing a label means removing the entry and
    // inserting a new one at the same place.
    g_menu_remove(FEditMenu, i);
    g_menu_insert_item(FEditMenu, i, item);
    g_object_unref(item);
  }
}

void TDesignApp::NewForm() {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  form->SetName("Form1");
  // The empty path marks the form as never saved, which sends Save on to SaveAs.
  SetForm(std::move(form), {});
  Status("a new form");
}

// Loads before replacing, so a file that cannot be read throws and leaves the current form alone.
// It does not ask about unsaved changes; the menu handlers do that through ConfirmDiscard.
void TDesignApp::OpenForm(const std::filesystem::path& path) {
  std::unique_ptr<vcl::TForm> form = vcl::LoadForm(path);
  SetForm(std::move(form), path);
  Status("opened " + path.string());
  NoteRecent(path);
}

void TDesignApp::SaveForm(const std::filesystem::path& path) {
  if (!FForm) throw vcl::Exception("there is no form to save");
  // Brings the history up to the form's present text, which is then taken as the saved text below.
  // Without it a late step would be compared with an outdated text.
  RecordStep();
  vcl::SaveForm(*FForm, path);
  // The new path and the saved text are set only after the write has succeeded; if it throws, the
  // form keeps its old file and its modified mark.
  FFile = path;
  FSavedText = FHistory.Text();
  SetModified(false);
  Status("saved " + path.string());
  NoteRecent(path);
}

void TDesignApp::NoteRecent(const std::filesystem::path& path) {
  std::error_code error;
  // The list outlives this run, so a relative path is made absolute and tidied: "/x/a/../b.vkform"
  // is kept as "/x/b.vkform". If the absolute path cannot be found, the given one is used.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  try {
    FPreferences.AddRecent((error ? path : absolute).lexically_normal().string());
  } catch (const std::exception& e) {
    // The form is opened or saved all the same; the list is what is lost.
    std::cerr << "vkdesign: " << e.what() << '\n';
  }
  UpdateRecentMenu();
}

// Rebuilds the list from the preferences. An item shows only the file name but carries the full
// path as its target, which open-recent receives as its parameter.
void TDesignApp::UpdateRecentMenu() {
  if (!FRecentMenu) return;
  g_menu_remove_all(FRecentMenu);
  for (const std::string& file : FPreferences.Recent()) {
    GMenuItem* item =
        g_menu_item_new(std::filesystem::path(file).filename().string().c_str(), nullptr);
    g_menu_item_set_action_and_target_value(item, "app.open-recent",
                                            g_variant_new_string(file.c_str()));
    g_menu_append_item(FRecentMenu, item);
    g_object_unref(item);
  }
}

// Writes the form as a picture and returns the path really used, which may have gained an
// extension: "scale" with the kind "png" becomes "scale.png", while "scale.svg" keeps its own
// whatever the kind.
std::filesystem::path TDesignApp::ExportForm(std::filesystem::path path, std::string_view kind) {
  if (!FForm) throw vcl::Exception("there is no form to export");
  // The picture's kind comes from the name: a name without one gets the kind chosen.
  if (!path.has_extension()) path += "." + std::string(kind);
  // Held until the function returns, so it spans the whole rendering, also when that throws.
  TFormView::TForeignPass pass(*FView);
  vcl::cairo::RenderForm(*FForm, path);
  return path;
}

// Prints to a PDF without a dialog, within the same kind of pass as an export. Throws if there is
// no form.
TFormPrint TDesignApp::PrintToFile(const std::filesystem::path& path, TPrintSize size) {
  if (!FForm) throw vcl::Exception("there is no form to print");
  vcl::cairo::TPdfPrinterSettings settings;
  settings.OutputFile = path;
  TFormView::TForeignPass pass(*FView);
  return PrintFormToPdf(*FForm, settings, size);
}

#if VKDESIGN_HAS_CUPS
// Built only where CUPS is available. Prints at the on-screen size and hands the sent pointer on
// to the printing call.
TFormPrint TDesignApp::PrintToDestination(const std::string& name, std::string* sent) {
  if (!FForm) throw vcl::Exception("there is no form to print");
  vcl::cups::TCupsPrinterSettings settings;
  settings.Destination = name;
  TFormView::TForeignPass pass(*FView);
  return PrintFormToDestination(*FForm, settings, TPrintSize::AsOnScreen, sent);
}
#endif

// Saves to the known file, or asks for one if there is none. The after callback runs only once the
// form has been written, which ConfirmDiscard relies on.
void TDesignApp::Save(std::function<void()> after) {
  if (FFile.empty()) {
    SaveAs(std::move(after));
    return;
  }
  try {
    SaveForm(FFile);
    if (after) after();
  } catch (const std::exception& e) {
    ShowError("The form cannot be saved", e.what());
  }
}

void TDesignApp::SaveAs(std::function<void()> after) {
  // Suggests the present file's name, else the form's own name, else "form"; a new form is thus
  // offered as "Form1.vkform". If the chooser is cancelled, neither the save nor the after
  // callback happens.
  const std::string suggested =
      FFile.empty() ? (FForm && !FForm->Name().empty() ? FForm->Name() : "form") + ".vkform"
                    : FFile.filename().string();
  ChooseFile(true, "Save the form", suggested, [this, after](const std::filesystem::path& path) {
    try {
      SaveForm(path);
      if (after) after();
    } catch (const std::exception& e) {
      ShowError("The form cannot be saved", e.what());
    }
  });
}

// Runs proceed at once if nothing would be lost, otherwise after the user's answer. It does not
// wait for the dialog, so a caller must put whatever depends on the answer into proceed.
void TDesignApp::ConfirmDiscard(std::function<void()> proceed) {
  // Settles the modified mark first: a change that ended where it began should not raise the
  // question.
  RecordStep();
  if (!FModified) {
    proceed();
    return;
  }
  const std::string name = FFile.empty() ? "the new form" : FFile.filename().string();
  GtkWidget* dialog = gtk_message_dialog_new(
      FWindow, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Save the changes to %s?", name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Without saving, the changes are lost.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Discard",
                         GTK_RESPONSE_REJECT, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  struct TAsk {
    TDesignApp* App;
    std::function<void()> Proceed;
  };
  auto* ask = new TAsk{this, std::move(proceed)};
  // Save goes on only if the saving succeeds, Discard goes on directly, and any other response,
  // closing the dialog included, drops the callback and keeps the form. The handler owns the
  // request and frees it.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     std::unique_ptr<TAsk> ask(static_cast<TAsk*>(data));
                     gtk_window_destroy(GTK_WINDOW(d));
                     if (response == GTK_RESPONSE_ACCEPT) {
                       ask->App->Save(ask->Proceed);
                     } else if (response == GTK_RESPONSE_REJECT) {
                       ask->Proceed();
                     }
                   }),
                   ask);
  gtk_window_present(GTK_WINDOW(dialog));
}

// Shows the platform's file chooser and returns at once. The callback is run only with a real
// path: cancelling, or choosing something without a local path, ends without a call.
void TDesignApp::ChooseFile(bool save, const std::string& title, const std::string& suggested,
                            std::function<void(const std::filesystem::path&)> chosen) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), FWindow, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? "_Save" : "_Open", "_Cancel");
  if (save && !suggested.empty()) {
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggested.c_str());
  }
  // The form filter applies to opening and to saving forms. An export suggests a name such as
  // "form.png" and so gets no filter.
  if (!save || suggested.ends_with(".vkform")) {
    GtkFileFilter* forms = gtk_file_filter_new();
    gtk_file_filter_set_name(forms, "Form files (*.vkform)");
    gtk_file_filter_add_pattern(forms, "*.vkform");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), forms);
    g_object_unref(forms);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);
    g_object_unref(all);
  }
  using TChosen = std::function<void(const std::filesystem::path&)>;
  g_signal_connect(chooser, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<TChosen> callback(static_cast<TChosen*>(data));
                     std::filesystem::path path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                         if (char* p = g_file_get_path(file)) {
                           path = p;
                           g_free(p);
                         }
                         g_object_unref(file);
                       }
                     }
                     // The chooser is not a widget owned by a window, so the reference from its
                     // creation is dropped here. The path is already copied out, and the callback
                     // may open further dialogs.
                     g_object_unref(dialog);
                     if (!path.empty()) (*callback)(path);
                   }),
                   new TChosen(std::move(chosen)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void TDesignApp::SetModified(bool modified) {
  FModified = modified;
  UpdateTitle();
}

// Gives for example "*scale.vkform - vkdesign", the star standing for unsaved changes.
void TDesignApp::UpdateTitle() {
  if (!FWindow) return;
  const std::string name = FFile.empty() ? "untitled" : FFile.filename().string();
  const std::string title = (FModified ? "*" : "") + name + " - vkdesign";
  gtk_window_set_title(FWindow, title.c_str());
}

// Brings the VCL screen in line with the monitor the window is on, a calibration kept for that
// monitor included. Runs when the window is realized, when it enters a monitor and after a
// calibration.
void TDesignApp::UpdateScreen() {
  GdkMonitor* monitor = vkrulers::gtk::MonitorOf(GTK_WIDGET(FWindow));
  if (!monitor) return;
  FMonitor = DescribeMonitor(monitor);
  // Read again each time, so a changed calibration is picked up. An error goes to the status line,
  // and the work continues with what FSettings holds.
  try {
    FSettings.Load();
  } catch (const std::exception& e) {
    Status(e.what());
  }
  FCalibrated = FSettings.CalibratedPixelsPerInch(FMonitor.Id);
  vcl::TScreen& screen = vcl::Screen();
  const vkrulers::gtk::TScreenValues values =
      vkrulers::gtk::ScreenValuesOf(FMonitor, FCalibrated, screen);
  // Stored before the early return below: the source can change, say from the monitor to a
  // calibration, while the numbers stay the same.
  FScreenSource = values.Source;
  if (screen.Width() == values.Width && screen.PixelsPerInch() == values.PixelsPerInch) return;
  screen.SetWidth(values.Width);
  screen.SetHeight(values.Height);
  screen.SetPixelsPerInch(values.PixelsPerInch);
  if (FView) FView->RepaintAll();
}

// Gives width, pixels per inch and source parted by spaces, so a width of 1920 at 96 reads "1920
// 96" and then the source's name.
std::string TDesignApp::ScreenText() const {
  const char* source = vkrulers::gtk::SourceName(FScreenSource);
  return std::to_string(vcl::Screen().Width()) + " " +
         std::to_string(vcl::Screen().PixelsPerInch()) + " " + source;
}

// Keeps a resolution for the current monitor, or removes it when no value is given, and applies it
// through UpdateScreen. If it cannot be kept, the error is shown and also passed on to the caller,
// and the screen stays as it was.
void TDesignApp::Calibrate(std::optional<double> ppi) {
  try {
    FSettings.SetCalibratedPixelsPerInch(FMonitor.Id, ppi);
  } catch (const std::exception& e) {
    ShowError("The calibration cannot be kept", e.what());
    throw;
  }
  UpdateScreen();
  Status(ppi ? "the screen is calibrated to " + std::to_string(vcl::Screen().PixelsPerInch()) +
                   " pixels per inch"
             : "the screen uses the monitor's resolution again");
}

void TDesignApp::SetGridPreferences(const TGridPreferences& grid) {
  // Stored first, so if this throws the view keeps the old grid and still agrees with the old
  // preferences.
  FPreferences.SetGrid(grid);
  FView->SetGrid(grid.Size, grid.Visible);
}

// Builds a fresh window from the stored XML and returns how many shortcuts it lists. The count is
// taken while the builder still holds its objects; the window itself outlives the builder because
// GTK keeps a reference to its toplevels.
int TDesignApp::ShowShortcuts() {
  GtkBuilder* builder = gtk_builder_new_from_string(FShortcutsXml.c_str(), -1);
  GtkWindow* window = GTK_WINDOW(gtk_builder_get_object(builder, "shortcuts"));
  gtk_window_set_transient_for(window, FWindow);
  gtk_window_present(window);
  int count = 0;
  GSList* objects = gtk_builder_get_objects(builder);
  for (GSList* o = objects; o; o = o->next) count += GTK_IS_SHORTCUTS_SHORTCUT(o->data) ? 1 : 0;
  // Only the list is ours to free, not the objects in it.
  g_slist_free(objects);
  g_object_unref(builder);
  return count;
}

// Opens the dialog and returns without waiting. Nothing is changed unless Save is clicked; closing
// the window just discards the choice.
void TDesignApp::ShowPreferencesDialog() {
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Preferences");
  gtk_window_set_transient_for(GTK_WINDOW(window), FWindow);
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
    TDesignApp* App;
    GtkWidget *Window, *Size, *Shown;
  };
  auto* dialog = new TDialog{this, window, size, shown};
  // The record lives as long as the window and is freed with it, whichever way the window is
  // closed.
  g_signal_connect(window, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { delete static_cast<TDialog*>(d); }),
                   dialog);
  g_signal_connect(save, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* dlg = static_cast<TDialog*>(d);
                     TGridPreferences chosen;
                     chosen.Size = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(dlg->Size));
                     chosen.Visible = gtk_check_button_get_active(GTK_CHECK_BUTTON(dlg->Shown));
                     // The choice and the application pointer are copied out first, because
                     // destroying the window frees dlg through the handler above.
                     TDesignApp* app = dlg->App;
                     gtk_window_destroy(GTK_WINDOW(dlg->Window));
                     try {
                       app->SetGridPreferences(chosen);
                     } catch (const std::exception& e) {
                       app->ShowError("The preferences cannot be kept", e.what());
                     }
                   }),
                   dialog);
  gtk_window_present(GTK_WINDOW(window));
}

// Puts the error in the status line in any case. In a test run it is noted in the channel instead
// of opening a dialog that nobody would answer.
void TDesignApp::ShowError(const std::string& title, const std::string& text) {
  Status(title + ": " + text);
  if (FTests) {
    FTests->Note("dialog " + title + ": " + text);
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      FWindow, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

// Handles the VCL's ShowMessage, which must block: a nested main loop keeps the window alive and
// painting until the user answers. A test run notes the text and returns at once.
void TDesignApp::ShowMessageDialog(std::string_view text) {
  if (FTests) {
    FTests->Note("message " + std::string(text));
    return;
  }
  // A ruler that shows a message on every paint would otherwise stack one
  // dialog a repaint: the same text is shown once while it is open.
  if (FOpenMessages > 0 && text == FLastMessage) return;
  // A count and not a flag, because the nested loop lets a different message open while this one
  // is still showing.
  ++FOpenMessages;
  // The copy gives the dialog a string ending in a null, which a string_view does not promise.
  FLastMessage = std::string(text);
  GtkWidget* dialog = gtk_message_dialog_new(
      FWindow, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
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
  // Once the count is back to 0, the same text may be shown again.
  --FOpenMessages;
}

}  // namespace vkdesign
