// The actions of the design environment, one row each, and what makes their
// GActions, accelerators, menus and shortcuts window from the rows.
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "ActionTable.h"
#include "Arrange.h"
#include "DesignApplication.h"
#include "DesignWindow.h"
#include "vcl/Screen.h"

namespace vkdesign {

// Drops every underscore, so a label cannot show one: "Save _As…" becomes "Save As".
std::string PlainLabel(const char* label) {
  std::string plain;
  for (const char* c = label; *c; ++c) {
    if (*c != '_') plain += *c;
  }
  // The ellipsis takes several bytes in UTF-8, so its length is measured rather than taken as one
  // character.
  if (plain.ends_with("…")) plain.erase(plain.size() - std::string_view("…").size());
  return plain;
}

// Goes over the rows twice: first to find the groups in the order their menus first appear, then,
// for each group, to write its shortcuts. Rows of one menu therefore end up together even if they
// are apart in the table.
std::string ShortcutsWindowXml(const std::vector<TActionRow>& rows) {
  // Accelerators need this as much as labels do: "<Control>z" would otherwise be read as an XML
  // tag.
  auto escaped = [](const std::string& text) {
    char* e = g_markup_escape_text(text.c_str(), -1);
    std::string result = e;
    g_free(e);
    return result;
  };
  std::vector<std::string> groups;
  for (const TActionRow& row : rows) {
    // A menu whose rows have no keys, such as "_Arrange", gets no group, and a row with a key but
    // no menu, such as win.properties, is not listed. The loop below must skip the same rows, or a
    // group could come out empty.
    if (!row.Menu || row.Accels.empty()) continue;
    if (std::find(groups.begin(), groups.end(), row.Menu) == groups.end()) {
      groups.push_back(row.Menu);
    }
  }
  std::string xml =
      "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\">"
      "<property name=\"modal\">1</property><child><object class=\"GtkShortcutsSection\">"
      "<property name=\"section-name\">vkdesign</property>";
  for (const std::string& group : groups) {
    xml += "<child><object class=\"GtkShortcutsGroup\"><property name=\"title\">" +
           escaped(PlainLabel(group.c_str())) + "</property>";
    for (const TActionRow& row : rows) {
      if (!row.Menu || group != row.Menu || row.Accels.empty()) continue;
      std::string accels;
      // Appended, not joined with +: GCC 12 sees a false overlap in the latter (-Wrestrict).
      for (const char* accel : row.Accels) {
        // GTK reads accelerators separated by spaces as alternatives, so Redo shows both
        // "<Control><Shift>z" and "<Control>y" under one title.
        if (!accels.empty()) accels += ' ';
        accels += accel;
      }
      xml += "<child><object class=\"GtkShortcutsShortcut\"><property name=\"title\">" +
             escaped(PlainLabel(row.Label)) + "</property><property name=\"accelerator\">" +
             escaped(accels) + "</property></object></child>";
    }
    xml += "</object></child>";
  }
  return xml + "</object></child></object></interface>";
}

namespace {

// The row of an item of the Arrange menu.
template <TArrangement Kind>
TActionRow ArrangeRow(const char* label, bool section = false) {
  // Kind is a template argument so that the lambda captures nothing; one with a capture could not
  // become the plain function pointer that Activate is.
  return {.Name = InfoOf(Kind).Action,
          .Label = label,
          .Menu = "_Arrange",
          .Activate = [](TDesignWindow& window, GVariant*) { window.View().ArrangeSelected(Kind); },
          .Section = section};
}

}  // namespace

// The table is made on the first call and is constant from then on. AddRowAction keeps pointers to
// its rows, so it must stay a static that is not rebuilt. The order of the rows is the order of
// the menus, of their items and of the shortcuts window.
const std::vector<TActionRow>& TDesignWindow::ActionRows() {
  using Self = TDesignWindow;
  // A static function pointer, like copy below, because the rows' lambdas can use a static without
  // capturing it.
  static void (*exportAs)(Self&, const char*) = [](Self& window, const char* extension) {
    // The suggested name follows the form's file: "sheet.txt" exported as png suggests
    // "sheet.png", and a form without a file suggests "form.png".
    const std::string stem = window.FFile.empty() ? "form" : window.FFile.stem().string();
    window.ChooseFile(true, std::string("Export the form as ") + extension, stem + "." + extension,
                      [&window, extension](const std::filesystem::path& path) {
                        // The export runs once a path has been chosen, after exportAs may have
                        // returned, so its errors have to be caught in this callback.
                        try {
                          const std::filesystem::path written = window.ExportForm(path, extension);
                          window.Status("exported " + written.string());
                        } catch (const std::exception& e) {
                          window.ShowError("The picture cannot be written", e.what());
                        }
                      });
  };
  // Cut and Copy may throw; the message goes to the status line instead of leaving through GTK's
  // signal code, which is C.
  static void (*copy)(Self&, bool) = [](Self& window, bool cut) {
    try {
      cut ? window.Cut() : window.Copy();
    } catch (const std::exception& e) {
      window.Status(e.what());
    }
  };
  // GNOME's keys: Ctrl+N, Shift+N, O, S, Shift+S, P, W, Q; Ctrl+Z, Shift+Z, X, C, V;
  // Ctrl+, for preferences and Ctrl+? (or F1) for the shortcuts.
  static const std::vector<TActionRow> rows = {
      {.Name = "win.new",
       .Label = "_New",
       .Menu = "_File",
       .Accels = {"<Control>n"},
       .Activate = [](Self& window,
                      GVariant*) { window.ConfirmDiscard([&window] { window.NewForm(); }); }},
      {.Name = "app.new-window",
       .Label = "New _Window",
       .Menu = "_File",
       .Accels = {"<Control><Shift>n"},
       .Activate = [](Self& window, GVariant*) { window.App().NewWindow(); }},
      {.Name = "win.open",
       .Label = "_Open…",
       .Menu = "_File",
       .Accels = {"<Control>o"},
       .Activate =
           [](Self& window, GVariant*) {
             // The file first: one open in another window is shown there.
             window.ChooseFile(
                 false, "Open a form", "",
                 [&window](const std::filesystem::path& path) { window.OpenOrShow(path); });
           }},
      {.Name = "win.open-recent",
       .Label = "Open _Recent",
       .Menu = "_File",
       .Activate =
           [](Self& window, GVariant* file) {
             // The row's Parameter "s" is what makes this a string: the path is the target of the
             // submenu item that was chosen.
             const std::filesystem::path path = g_variant_get_string(file, nullptr);
             window.OpenOrShow(path);
           },
       .Parameter = "s"},
      {.Name = "win.save",
       .Label = "_Save",
       .Menu = "_File",
       .Accels = {"<Control>s"},
       .Activate = [](Self& window, GVariant*) { window.Save({}); },
       .Section = true},
      {.Name = "win.save-as",
       .Label = "Save _As…",
       .Menu = "_File",
       .Accels = {"<Control><Shift>s"},
       .Activate = [](Self& window, GVariant*) { window.SaveAs({}); }},
      {.Name = "win.export-png",
       .Label = "Export _PNG…",
       .Menu = "_File",
       .Activate = [](Self& window, GVariant*) { exportAs(window, "png"); },
       .Section = true},
      {.Name = "win.export-svg",
       .Label = "Export S_VG…",
       .Menu = "_File",
       .Activate = [](Self& window, GVariant*) { exportAs(window, "svg"); }},
      {.Name = "win.print",
       .Label = "_Print…",
       .Menu = "_File",
       .Accels = {"<Control>p"},
       .Activate = [](Self& window, GVariant*) { window.ShowPrintDialog(); },
       .Section = true},
      {.Name = "win.close",
       .Label = "_Close",
       .Menu = "_File",
       .Accels = {"<Control>w"},
       .Activate = [](Self& window, GVariant*) { gtk_window_close(window.FWindow); },
       .Section = true},
      {.Name = "app.quit",
       .Label = "_Quit",
       .Menu = "_File",
       .Accels = {"<Control>q"},
       .Activate = [](Self& window, GVariant*) { window.App().QuitAfterAsking(); }},

      {.Name = "win.undo",
       .Label = "_Undo",
       .Menu = "_Edit",
       .Accels = {"<Control>z"},
       .Activate = [](Self& window, GVariant*) { window.StepFromMenu(true); },
       .TextAction = "text.undo",
       .TextPassesOn = true},
      {.Name = "win.redo",
       .Label = "_Redo",
       .Menu = "_Edit",
       .Accels = {"<Control><Shift>z", "<Control>y"},
       .Activate = [](Self& window, GVariant*) { window.StepFromMenu(false); },
       .TextAction = "text.redo",
       .TextPassesOn = true},
      {.Name = "win.cut",
       .Label = "Cu_t",
       .Menu = "_Edit",
       .Accels = {"<Control>x"},
       .Activate = [](Self& window, GVariant*) { copy(window, true); },
       .TextAction = "clipboard.cut",
       .Section = true},
      {.Name = "win.copy",
       .Label = "_Copy",
       .Menu = "_Edit",
       .Accels = {"<Control>c"},
       .Activate = [](Self& window, GVariant*) { copy(window, false); },
       .TextAction = "clipboard.copy"},
      {.Name = "win.paste",
       .Label = "_Paste",
       .Menu = "_Edit",
       .Accels = {"<Control>v"},
       .Activate = [](Self& window, GVariant*) { window.PasteFromClipboard(); },
       .TextAction = "clipboard.paste"},
      {.Name = "win.delete",
       .Label = "_Delete",
       .Menu = "_Edit",
       .Accels = {"Delete"},
       .Activate = [](Self& window, GVariant*) { window.FView->DeleteSelected(); },
       .ViewKey = true},
      {.Name = "win.select-all",
       .Label = "Select _All",
       .Menu = "_Edit",
       .Accels = {"<Control>a"},
       .Activate = [](Self& window, GVariant*) { window.FView->SelectAll(); },
       .TextAction = "selection.select-all"},
      // The context menu's last item: the inspector takes the keyboard.
      {.Name = "win.properties",
       .Label = "_Properties",
       .Accels = {"<Alt>Return"},
       .Activate =
           [](Self& window, GVariant*) {
             // Moves the focus to the first field in the inspector that takes it, or on to the
             // next one when the focus is already inside.
             gtk_widget_child_focus(window.FInspector->Widget(), GTK_DIR_TAB_FORWARD);
           }},
      {.Name = "app.preferences",
       .Label = "Pr_eferences",
       .Menu = "_Edit",
       .Accels = {"<Control>comma"},
       .Activate = [](Self& window, GVariant*) { window.App().ShowPreferencesDialog(); },
       .Section = true},
      // The form view's own keys, listed beside the Edit menu's.
      {.Label = "Move the selected rulers by a pixel",
       .Menu = "_Edit",
       .Accels = {"Left Right Up Down"}},
      {.Label = "Move the selected rulers by the grid",
       .Menu = "_Edit",
       .Accels = {"<Shift>Left <Shift>Right"}},
      {.Label = "Resize the selected rulers",
       .Menu = "_Edit",
       .Accels = {"<Control>Left <Control>Down"}},
      {.Label = "Stop placing a ruler, or select the form", .Menu = "_Edit", .Accels = {"Escape"}},

      // Relative to the primary selected ruler, the one last clicked.
      ArrangeRow<TArrangement::AlignLeft>("Align _Left"),
      ArrangeRow<TArrangement::AlignRight>("Align _Right"),
      ArrangeRow<TArrangement::AlignTop>("Align _Top"),
      ArrangeRow<TArrangement::AlignBottom>("Align _Bottom"),
      ArrangeRow<TArrangement::AlignHorizontalCentres>("Align Horizontal _Centres"),
      ArrangeRow<TArrangement::AlignVerticalCentres>("Align _Vertical Centres"),
      ArrangeRow<TArrangement::SameWidth>("Make Same _Width", true),
      ArrangeRow<TArrangement::SameHeight>("Make Same _Height"),
      ArrangeRow<TArrangement::SpaceAcross>("Space Evenly _Across", true),
      ArrangeRow<TArrangement::SpaceDown>("Space Evenly _Down"),
      {.Name = "win.bring-to-front",
       .Label = "Bring to _Front",
       .Menu = "_Arrange",
       .Activate = [](Self& window, GVariant*) { window.Restack(true); },
       .Section = true},
      {.Name = "win.send-to-back",
       .Label = "Send to Bac_k",
       .Menu = "_Arrange",
       .Activate = [](Self& window, GVariant*) { window.Restack(false); }},
      {.Name = "win.bring-onto-form",
       .Label = "Bring _Onto the Form",
       .Menu = "_Arrange",
       .Activate = [](Self& window, GVariant*) { window.FView->BringSelectedOntoForm(); },
       .Section = true},

      {.Name = "win.calibrate",
       .Label = "_Calibrate…",
       .Menu = "_Screen",
       .Activate =
           [](Self& window, GVariant*) {
             // The callback hands on an empty optional as well as a number, so Calibrate has to
             // take both.
             RunCalibrationDialog(window.FWindow, window.FScreen.PixelsPerInch(),
                                  window.FMonitor.PixelsPerInch,
                                  [&window](std::optional<double> ppi) { window.Calibrate(ppi); });
           }},

      {.Name = "win.zoom-in",
       .Label = "Zoom _In",
       .Menu = "_View",
       .Accels = {"<Control>plus", "<Control>equal", "<Control>KP_Add"},
       .Activate = [](Self& window, GVariant*) { window.ZoomBy(1); }},
      {.Name = "win.zoom-out",
       .Label = "Zoom _Out",
       .Menu = "_View",
       .Accels = {"<Control>minus", "<Control>KP_Subtract"},
       .Activate = [](Self& window, GVariant*) { window.ZoomBy(-1); }},
      {.Name = "win.zoom-reset",
       .Label = "_Actual Size",
       .Menu = "_View",
       .Accels = {"<Control>0", "<Control>KP_0"},
       .Activate = [](Self& window, GVariant*) { window.ZoomBy(0); }},
      {.Name = "win.preview",
       .Label = "_Preview",
       .Menu = "_View",
       .Accels = {"<Control><Shift>r"},
       .Activate = [](Self& window, GVariant*) { window.ShowPreview(); },
       .Section = true},
      {.Name = "win.print-preview",
       .Label = "Print Pre_view",
       .Menu = "_View",
       .Accels = {"<Control><Shift>p"},
       .Activate = [](Self& window, GVariant*) { window.ShowPrintPreview(); }},

      {.Name = "win.show-help-overlay",
       .Label = "_Keyboard Shortcuts",
       .Menu = "_Help",
       .Accels = {"<Control>question", "<Control>F1"},
       .Activate = [](Self& window, GVariant*) { window.ShowShortcuts(); }},
  };
  return rows;
}

namespace {

// The label of the item at `index` of `section`, if it has one.
std::optional<std::string> ItemLabel(GMenu* section, int index) {
  gchar* label = nullptr;
  // Asked for as "s", the label comes back as a copy that the caller must free.
  if (!g_menu_model_get_item_attribute(G_MENU_MODEL(section), index, G_MENU_ATTRIBUTE_LABEL, "s",
                                       &label)) {
    return std::nullopt;
  }
  std::string text = label;
  g_free(label);
  return text;
}

}  // namespace

// Every action made by AddRowAction arrives here, whether from a key, a menu item or
// ActivateAction. That is why Edit > Copy, too, copies from a text field that has the focus.
void TDesignWindow::ActivateRow(const TActionRow& row, GVariant* parameter) {
  // The key acts in a focused text field when the field can do it there.
  if (row.TextAction) {
    // In an entry the focus lies on the GtkText inside it, not on the entry, which is why
    // GTK_IS_TEXT is the test below.
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(FWindow));
    // An inspector's field whose typing is committed has nothing of its own
    // to take back; an outline row's name being typed always has.
    const bool passes = row.TextPassesOn && focus && FInspector &&
                        !FInspector->HoldsTyping(focus) &&
                        !(FOutline && FOutline->HoldsTyping(focus));
    // Take Ctrl+Z. With typing still held in an inspector field, the field is asked to undo first;
    // once that typing is committed, passes is true and the window's undo runs at once. Ctrl+A has
    // no TextPassesOn, so a focused field is asked first whatever it holds.
    if (focus && GTK_IS_TEXT(focus) && !passes) {
      GtkShortcutAction* action = gtk_named_action_new(row.TextAction);
      const bool done = gtk_shortcut_action_activate(action, static_cast<GtkShortcutActionFlags>(0),
                                                     focus, nullptr);
      g_object_unref(action);
      // Ctrl+A in an empty field stops here although the field did nothing; otherwise it would
      // select the rulers behind the user's back. Undo and redo go on to the window when the field
      // has nothing to take back.
      if (done || !row.TextPassesOn) return;
    }
  }
  row.Activate(*this, parameter);
}

namespace {

// Adds the action of `row` to `map` under `name`; activated, it runs on the
// window `window` gives then.
template <class TWindowOf>
void AddRowAction(GActionMap* map, const char* name, const TActionRow& row, TWindowOf window) {
  // A row without a Parameter makes an action that takes none; one with "s" makes an action that
  // must be given a string.
  GSimpleAction* action =
      g_simple_action_new(name, row.Parameter ? G_VARIANT_TYPE(row.Parameter) : nullptr);
  // One of these is allocated for each action and deleted by the signal's destroy notify when the
  // handler goes. Row is a plain pointer, so the row must outlive the action, as those of
  // ActionRows do.
  struct TTarget {
    TWindowOf WindowOf;
    const TActionRow* Row;
  };
  g_signal_connect_data(
      action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, gpointer data) {
        auto* target = static_cast<TTarget*>(data);
        // The window is asked for at this moment, not when the action was made, which lets an
        // application-wide action follow the current window.
        target->WindowOf().ActivateRow(*target->Row, parameter);
      }),
      new TTarget{window, &row},
      +[](gpointer data, GClosure*) { delete static_cast<TTarget*>(data); },
      static_cast<GConnectFlags>(0));
  g_action_map_add_action(map, G_ACTION(action));
  // The map holds its own reference, so the one from g_simple_action_new is given up.
  g_object_unref(action);
}

}  // namespace

// Puts the "win." rows on this window. An action map knows its actions without the prefix, so
// "win.undo" is added as "undo": the 4 skips "win.".
void TDesignWindow::AddActions() {
  for (const TActionRow& row : ActionRows()) {
    if (!row.Name || !row.Activate || !std::string_view(row.Name).starts_with("win.")) continue;
    AddRowAction(G_ACTION_MAP(FWindow), row.Name + 4, row,
                 [this]() -> TDesignWindow& { return *this; });
  }
}

// Makes the "app." actions and registers the keys of both kinds, since accelerators belong to the
// application and name their action with its prefix. The "win." actions themselves are added by
// each window.
void TDesignApplication::AddActions() {
  for (const TActionRow& row : TDesignWindow::ActionRows()) {
    if (!row.Name) continue;
    // The application's own act on the window the user works in.
    if (row.Activate && std::string_view(row.Name).starts_with("app.")) {
      AddRowAction(G_ACTION_MAP(FApplication), row.Name + 4, row,
                   [this]() -> TDesignWindow& { return Current(); });
    }
    // Delete, the form view's own key, is left out: as an application accelerator it would also
    // act while the user edits a text field.
    if (!row.ViewKey) {
      // GTK wants a list that ends in null, which is added to a copy because the rows are shared
      // and constant. A row without keys gives an empty list.
      std::vector<const char*> accels = row.Accels;
      accels.push_back(nullptr);
      gtk_application_set_accels_for_action(FApplication, row.Name, accels.data());
    }
  }
}

// Makes the menu bar with its menus still empty. The sections are filled here but wait in
// FPendingSections until FillMenus attaches them. FMenuItems notes where each plain item lies, for
// MenuLabel and SetMenuLabel. The caller receives the one reference to the bar.
GMenuModel* TDesignApplication::BuildMenus() {
  GMenu* bar = g_menu_new();
  std::vector<std::pair<std::string, GMenu*>> menus;
  GMenu* section = nullptr;
  std::string sectionMenu;
  for (const TActionRow& row : TDesignWindow::ActionRows()) {
    // Leaves out the form view's keys, which have no action to name, and win.properties, which is
    // in no menu.
    if (!row.Name || !row.Menu) continue;
    auto menu = std::find_if(menus.begin(), menus.end(),
                             [&](const auto& m) { return m.first == row.Menu; });
    if (menu == menus.end()) {
      menus.emplace_back(row.Menu, g_menu_new());
      menu = menus.end() - 1;
      // Forces a section for the first row of a menu, whether or not that row has Section set.
      section = nullptr;
    }
    // In the File menu, New to Open Recent share the first section, and Save, marked Section,
    // starts the second. Comparing the menu also covers rows that return to an earlier menu after
    // another one.
    if (!section || row.Section || sectionMenu != row.Menu) {
      section = g_menu_new();
      sectionMenu = row.Menu;
      // The entry holds two references, one taken on the menu here and the section's first one;
      // FillMenus releases both.
      FPendingSections.emplace_back(G_MENU(g_object_ref(menu->second)), section);
    }
    if (row.Parameter) {
      // Its targets are the submenu's items, filled in as they change.
      GMenu* submenu = g_menu_new();
      g_menu_append_submenu(section, row.Label, G_MENU_MODEL(submenu));
      // Kept under the action's name so that the targets can be filled in later. Such a row gets
      // no entry in FMenuItems, so MenuLabel finds no label for it.
      FSubmenus[row.Name] = submenu;
      g_object_unref(submenu);
      continue;
    }
    // Counted before the item is appended, the number of items is the index it will have: 0 for
    // the first in its section. It holds as long as nothing is inserted or removed ahead of it.
    FMenuItems[row.Name] = {section, g_menu_model_get_n_items(G_MENU_MODEL(section))};
    GMenuItem* item = g_menu_item_new(row.Label, row.Name);
    // The menu shows the first key alone. For Delete this attribute is how the menu learns of the
    // key, as it is not registered as an accelerator.
    if (!row.Accels.empty()) g_menu_item_set_attribute(item, "accel", "s", row.Accels.front());
    g_menu_append_item(section, item);
    g_object_unref(item);
  }
  for (const auto& [title, menu] : menus) {
    g_menu_append_submenu(bar, title.c_str(), G_MENU_MODEL(menu));
    // The bar keeps each menu from here on, and the pending entries have references of their own.
    g_object_unref(menu);
  }
  return G_MENU_MODEL(bar);
}

// Attaches the sections in the order they were made and releases what BuildMenus stored. To be
// called after BuildMenus; a second call finds the list empty and does nothing. The places in
// FMenuItems stay right, since they count within a section, not within its menu.
void TDesignApplication::FillMenus() {
  for (const auto& [menu, section] : FPendingSections) {
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    g_object_unref(menu);
  }
  FPendingSections.clear();
}

// Reads the label from the menu itself, so a change made by SetMenuLabel shows, mnemonic included.
// Gives nothing for an action without a plain menu item.
std::optional<std::string> TDesignApplication::MenuLabel(std::string_view name) const {
  const auto found = FMenuItems.find(name);
  if (found == FMenuItems.end()) return std::nullopt;
  return ItemLabel(found->second.first, found->second.second);
}

// An item already in a GMenu cannot be altered, so it is copied, relabelled and put in place of
// the old one. A name without a menu item is ignored.
void TDesignApplication::SetMenuLabel(const char* name, const std::string& label) {
  const auto found = FMenuItems.find(name);
  if (found == FMenuItems.end()) return;
  const auto [section, index] = found->second;
  // A menu changed is made again by every menu showing it: only for a new label.
  if (ItemLabel(section, index) == label) return;
  // The copy carries over the action and the shown key, so the label is all that changes.
  GMenuItem* item = g_menu_item_new_from_model(G_MENU_MODEL(section), index);
  g_menu_item_set_label(item, label.c_str());
  // Removed and inserted at the same index, the item leaves every place noted in FMenuItems valid.
  g_menu_remove(section, index);
  g_menu_insert_item(section, index, item);
  g_object_unref(item);
}

// Gives the label as the table has it, with its mnemonic, even after SetMenuLabel has changed the
// menu. A name not in the table comes back as it is.
std::string TDesignWindow::RowLabel(std::string_view name) {
  for (const TActionRow& row : ActionRows()) {
    if (row.Name && row.Name == name) return row.Label;
  }
  return std::string(name);
}

// Takes the full name and looks in the application's map or the window's by its prefix. The result
// is null for any other prefix, for an unknown action, and for every name once there is no window;
// it is borrowed from the map, so it must not be released.
GAction* TDesignWindow::FindAction(std::string_view name) const {
  if (!FWindow) return nullptr;
  const std::string full(name);
  if (full.starts_with("app.")) {
    return g_action_map_lookup_action(G_ACTION_MAP(FApp.Application()), full.c_str() + 4);
  }
  if (!full.starts_with("win.")) return nullptr;
  return g_action_map_lookup_action(G_ACTION_MAP(FWindow), full.c_str() + 4);
}

// Does nothing when the action is not there, so callers need not check first.
void TDesignWindow::SetActionEnabled(const char* name, bool enabled) {
  if (GAction* action = FindAction(name); action && G_IS_SIMPLE_ACTION(action)) {
    g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
  }
}

// Returns an empty string once the action has been activated, else the reason it was not. The
// parameter can be part of the name, as in "win.open-recent::/tmp/a", or come as text, but not
// both.
std::string TDesignWindow::ActivateAction(const std::string& detailed,
                                          const std::optional<std::string>& text) {
  char* name = nullptr;
  GVariant* target = nullptr;
  GError* error = nullptr;
  if (!g_action_parse_detailed_name(detailed.c_str(), &name, &target, &error)) {
    std::string message = error->message;
    g_error_free(error);
    return message;
  }
  // Frees the name on each of the returns below; it is still needed for the activation at the end.
  std::unique_ptr<char, decltype(&g_free)> owned(name, g_free);
  if (target) g_variant_ref_sink(target);
  std::unique_ptr<GVariant, decltype(&g_variant_unref)> parameter(target, g_variant_unref);
  const std::string n(name);
  GAction* action = FindAction(n);
  if (!action) return "there is no action " + n;
  // Checked here because activating a disabled action would do nothing and give the caller no
  // reason.
  if (!g_action_get_enabled(action)) return "the action " + n + " is disabled";
  const GVariantType* type = g_action_get_parameter_type(action);
  if (text) {
    if (parameter) return "the action " + detailed + " is given two parameters";
    if (!type) return "the action " + n + " takes no parameter";
    // A string parameter is the text itself; another is read as GVariant text.
    GVariant* value = g_variant_type_equal(type, G_VARIANT_TYPE_STRING)
                          ? g_variant_new_string(text->c_str())
                          : g_variant_parse(type, text->c_str(), nullptr, nullptr, nullptr);
    // Text that cannot be parsed leaves the parameter empty, and the type check below then answers
    // with the type that is wanted.
    if (value) parameter.reset(g_variant_ref_sink(value));
  }
  if (type && (!parameter || !g_variant_is_of_type(parameter.get(), type))) {
    // A GVariantType is not a null-terminated string, so its length has to be given.
    return "the action " + n + " takes a parameter of type " +
           std::string(g_variant_type_peek_string(type), g_variant_type_get_string_length(type));
  }
  if (!type && parameter) return "the action " + n + " takes no parameter";
  // As the menu item or the key does it: through the window's action muxer.
  gtk_widget_activate_action_variant(GTK_WIDGET(FWindow), name, parameter.get());
  // Says that the action was activated, not that its work succeeded: a failed copy, for one, is
  // told in the status line.
  return {};
}

std::vector<std::string> TDesignWindow::DescribeActions() const {
  std::vector<std::string> lines;
  for (const TActionRow& row : ActionRows()) {
    if (!row.Name) continue;
    std::string line = row.Name;
    if (const auto label = FApp.MenuLabel(row.Name)) {
      line.append(" \"").append(*label).append("\"");
    }
    char** accels = gtk_application_get_accels_for_action(FApp.Application(), row.Name);
    for (char** a = accels; a && *a; ++a) line.append(" ").append(*a);
    g_strfreev(accels);
    const GAction* action = FindAction(row.Name);
    line += !action                                              ? " missing"
            : g_action_get_enabled(const_cast<GAction*>(action)) ? " on"
                                                                 : " off";
    lines.push_back(line);
  }
  return lines;
}

// Shows the one shortcuts window and returns how many shortcuts GTK built from the XML, counted
// when the window was made.
int TDesignWindow::ShowShortcuts() {
  // Made the first time it is asked for: building it took a tenth of the start.
  if (!FShortcuts) {
    GtkBuilder* builder = gtk_builder_new_from_string(ShortcutsWindowXml(ActionRows()).c_str(), -1);
    FShortcuts = GTK_WINDOW(gtk_builder_get_object(builder, "shortcuts"));
    // The builder gives up its references when it is released below; this one keeps the window for
    // later calls.
    g_object_ref_sink(FShortcuts);
    FShortcutCount = 0;
    GSList* objects = gtk_builder_get_objects(builder);
    // Counts the objects actually built, so the number tests the XML and not merely the table.
    for (GSList* o = objects; o; o = o->next) FShortcutCount += GTK_IS_SHORTCUTS_SHORTCUT(o->data);
    g_slist_free(objects);
    g_object_unref(builder);
    gtk_window_set_transient_for(FShortcuts, FWindow);
    // Closing then hides the window instead of destroying it, so FShortcuts stays valid and can be
    // presented again.
    gtk_window_set_hide_on_close(FShortcuts, TRUE);
  }
  gtk_window_present(FShortcuts);
  return FShortcutCount;
}

}  // namespace vkdesign
