// The outline of the form's components: a list with the form at the top and
// its controls below it in the form's order, each as "Name: Class". A click
// on a row selects what it names (Ctrl-click adds to the selection or takes
// a row from it); the rows show what is selected on the form.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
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

  // The user chose rows: the controls, in the form's order (empty: the form).
  std::function<void(const std::vector<vcl::TControl*>&)> OnSelect;

 private:
  void SelectionChanged();

  GtkWidget* FScroller = nullptr;
  GtkWidget* FList = nullptr;
  GListStore* FNames = nullptr;
  GtkSelectionModel* FSelection = nullptr;
  std::vector<std::string> FTexts;
  // The controls of the rows after the first, as the form had them.
  std::vector<vcl::TControl*> FControls;
  int FUpdating = 0;
};

}  // namespace vkdesign
