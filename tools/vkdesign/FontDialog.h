// The inspector's font dialog: the font families of the machine, filtered by
// what is typed in its search field, and a size. It opens on the font it is
// given, with that family selected and in sight, so that Select without a
// change chooses the same font again.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace vkdesign {

class TFontDialog {
 public:
  // What Select chose: the family and the size, each empty where it is
  // what the dialog opened on (so that Select without a change changes nothing).
  using TChosen =
      std::function<void(const std::optional<std::string>& family, std::optional<int> size)>;

  // Shows the dialog over `parent` on `family` and `size`; it lives until it
  // is closed (Select, Cancel, Escape or its window's close button).
  static TFontDialog* Open(GtkWindow* parent, const std::string& family, int size, TChosen chosen);

  // What the dialog shows: the selected family (empty: none) and the size.
  std::string Family() const;
  int Size() const;
  // As typing `text` into the search field.
  void Search(const std::string& text);
  // As setting the size field to `size`.
  void SetSize(int size);
  // As pressing Select, and Cancel: the dialog closes.
  void Select();
  void Cancel();

  // Told when the dialog is gone.
  std::function<void()> OnClosed;

  TFontDialog(const TFontDialog&) = delete;
  TFontDialog& operator=(const TFontDialog&) = delete;

 private:
  TFontDialog(GtkWindow* parent, const std::string& family, int size, TChosen chosen);
  ~TFontDialog();
  void SearchChanged();

  GtkWidget* FWindow = nullptr;
  GtkWidget* FSearch = nullptr;
  GtkWidget* FList = nullptr;
  GtkWidget* FSize = nullptr;
  GtkStringFilter* FFilter = nullptr;
  GtkSingleSelection* FSelection = nullptr;
  std::string FInitialFamily;
  int FInitialSize = 0;
  TChosen FChosen;
};

}  // namespace vkdesign
