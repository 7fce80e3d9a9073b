// The outline of the form's components: a list with the form at the top and
// its controls below it in the form's order, each as "Name: Class". A click
// on a row selects what it names (Ctrl-click adds to the selection or takes
// a row from it); the rows show what is selected on the form. F2 renames the
// selected row in place: Enter takes the name typed, Escape (or
// leaving the entry) keeps the old one. Tab and Shift+Tab leave the list.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/WinControl.h"

namespace vkdesign {

// How a component is named in the outline and at the top of the inspector:
// "HRuler1: THRuler".
std::string OutlineText(const vcl::TComponent& component);

class TOutline {
 public:
  TOutline();
  ~TOutline();
  TOutline(const TOutline&) = delete;
  TOutline& operator=(const TOutline&) = delete;

  GtkWidget* Widget() const { return FScroller; }

  // Shows the components of `form` (none for null). The rows are made again
  // only when a name, a class or the order changed.
  void Update(const vcl::TForm* form);
  // Marks the rows of `selected`, or the form's row when it is empty.
  void ShowSelection(const std::vector<vcl::TControl*>& selected);

  // The rows as they read, each selected one with a "*" before it.
  std::vector<std::string> Rows() const;
  // The widget that shows row `index`, or null while it is not shown.
  GtkWidget* RowWidget(std::size_t index) const;
  // As a click on row `index` (0 is the form's), with Ctrl held when `extend`.
  // Raises vcl::Exception for a row that is not there.
  void Click(std::size_t index, bool extend);

  // Selects row `index` alone and opens its name for typing, as F2 on it
  // does. Raises vcl::Exception for a row that is not there or not shown.
  void BeginRename(std::size_t index);
  // The row whose name is open for typing, if any.
  std::optional<std::size_t> RenamedRow() const;
  // Whether `widget` is (or is inside) the entry of a row being renamed:
  // what is typed there is the entry's to take back.
  bool HoldsTyping(GtkWidget* widget) const;

  // The user chose rows: the controls, in the form's order (empty: the form).
  std::function<void(const std::vector<vcl::TControl*>&)> OnSelect;
  // The user typed `name` for row `index` (selected alone) and pressed
  // Enter; returns why the name is refused, empty when it is taken.
  std::function<std::string(std::size_t index, const std::string& name)> OnRename;
  // Tab (`forward`) or Shift+Tab pressed in the list: the focus goes on.
  std::function<void(bool forward)> OnLeave;

 private:
  void SelectionChanged();
  // Puts rows `at` to `end` of `texts` in the list in place of `removed` rows.
  void SpliceRows(const std::vector<std::string>& texts, std::size_t at, std::size_t removed,
                  std::size_t end);
  // Adds the rows that wait for a frame to be drawn.
  void AddRestOfRows();
  void SetUpRow(GtkListItem* item);
  // The entry of the row box `box`, made on its first rename.
  GtkWidget* EnsureEntry(GtkWidget* box);
  bool KeyPressed(guint keyval, GdkModifierType state);
  // The box of the row shown for `index`, or null.
  GtkWidget* RowBox(std::size_t index) const;
  // The row selected alone, or else the one of several with the keyboard focus.
  std::optional<std::size_t> FocusedRow() const;
  void CommitRename();
  // Closes the entry, the name as it is; the row gets the focus back.
  void EndRename();

  GtkWidget* FScroller = nullptr;
  GtkWidget* FList = nullptr;
  GListStore* FNames = nullptr;
  GtkSelectionModel* FSelection = nullptr;
  // The text of every row; the list holds the first FStored of them (the
  // others wait for the frame that shows the first, FRestTick, then for an
  // idle moment, FRestSource, or for a use of the rows).
  std::vector<std::string> FTexts;
  std::size_t FStored = 0;
  guint FRestTick = 0;
  guint FRestSource = 0;
  // The controls of the rows after the first, as the form had them.
  std::vector<vcl::TControl*> FControls;
  // The name of each row's component.
  std::vector<std::string> FRowNames;
  int FUpdating = 0;
  // The row box whose entry is open, and its row.
  GtkWidget* FEditing = nullptr;
  std::size_t FEditedRow = 0;
  int FEnding = 0;
};

}  // namespace vkdesign
