// What the user can do from the menus and the keyboard, one row each. The
// rows make the actions (application-wide ones on the application, the
// form's on the window), their accelerators, the menu bar and the keyboard
// shortcuts window, so that each is written once: adding an action is adding
// a row to TDesignWindow::ActionRows() (DesignActions.cpp).
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace vkdesign {

class TDesignWindow;

struct TActionRow {
  // "app.NAME" for the application's actions, "win.NAME" for the window's;
  // null for a key the form view handles itself, listed in the shortcuts
  // window only.
  const char* Name = nullptr;
  // The menu item's label with its mnemonic, also the shortcuts window's title.
  const char* Label = nullptr;
  // The menu ("_File") and so the shortcuts window's group; null: in no menu.
  const char* Menu = nullptr;
  // GTK accelerators ("<Control>z"); the first is the one the menu shows.
  std::vector<const char*> Accels = {};
  // What the action does; null for an action GTK's window provides
  // (win.show-help-overlay).
  void (*Activate)(TDesignWindow& window, GVariant* parameter) = nullptr;
  // The GVariant type of the parameter ("s"); such an action's menu item is a
  // submenu of its targets (File > Open Recent).
  const char* Parameter = nullptr;
  // The action of a focused text field that the same key does there when
  // the field can ("clipboard.copy", "text.undo"), so that Ctrl+C in the
  // inspector's entries copies their text.
  const char* TextAction = nullptr;
  // A focused text field keeps the key whether or not it can do its action
  // then (Ctrl+A in an empty field selects nothing else), but for the keys
  // that go on to the action when the field cannot: Ctrl+Z once the field's
  // own typing is committed undoes the committed change.
  bool TextPassesOn = false;
  // Starts a new section of its menu.
  bool Section = false;
  // The key is the form view's own (it acts while the view has the focus,
  // not in text fields): shown in the menu and the shortcuts window, not an
  // application accelerator.
  bool ViewKey = false;
};

// The label without its mnemonic's underscore and without a trailing "…".
std::string PlainLabel(const char* label);

// The keyboard shortcuts window as GtkBuilder XML (a GtkShortcutsWindow with
// the id "shortcuts"): a group per menu, in the rows' order, each row with
// accelerators one shortcut.
std::string ShortcutsWindowXml(const std::vector<TActionRow>& rows);

}  // namespace vkdesign
