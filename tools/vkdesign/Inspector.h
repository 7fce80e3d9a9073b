// The object inspector: every published property of the selected control,
// from its property table and in the table's order, each with the editor its
// type wants. An edit goes through the property's setter; a value the type
// refuses is shown as an error beside its editor and changes nothing.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Control.h"
#include "vcl/Properties.h"

namespace vkdesign {

class TInspector {
 public:
  TInspector();
  ~TInspector();
  TInspector(const TInspector&) = delete;
  TInspector& operator=(const TInspector&) = delete;

  GtkWidget* Widget() const { return FScroller; }

  // Shows the properties of `control` (null for none).
  void SetTarget(vcl::TControl* control);
  vcl::TControl* Target() const { return FTarget; }
  // Shows the current values again (after the control changed elsewhere).
  void Refresh();

  // Assigns `text`, read as the property's type, to the property at `path`
  // ("XMax", "Font.Size") of the target, as its editor does. Returns the error
  // shown on the field, empty when the value was taken.
  std::string Apply(std::string_view path, std::string_view text);
  // The current value of `path` as text; raises vcl::Exception for no such property.
  std::string ValueText(std::string_view path) const;
  // Types `text` into the field of `path` and presses Enter, as a user does
  // (for "Font": chooses the font `text` names, or the one shown when it is
  // empty, and presses Select). Returns the error the field then shows.
  std::string Type(std::string_view path, std::string_view text);
  // What the field of `path` shows: its text and its error, if any.
  std::pair<std::string, std::string> Field(std::string_view path);
  // The property paths the inspector shows, in order.
  std::vector<std::string> Paths() const;

  // A property of the target is about to be assigned.
  std::function<void()> OnBeforeChange;
  // A property of the target (its path) was changed through the inspector.
  std::function<void(const std::string&)> OnChange;

 private:
  struct TRow;
  TRow& AddRow(const std::string& path, const vcl::TPropInfo& prop, vcl::TPersistent& object);
  void AddFontRow(vcl::TControl& control);
  // Sets the value through the setter; on failure puts every property back.
  std::string Assign(TRow& row, const vcl::TPropInfo& prop, vcl::TPersistent& object,
                     const vcl::TPropValue& value);
  // The font chooser's choice: the name and the size that changed.
  std::string AssignFont(TRow& row, const std::string& family, double points);
  void ShowError(TRow& row, const std::string& error);
  void Commit(TRow& row);
  void ShowValue(TRow& row);
  TRow* FindRow(std::string_view path);

  GtkWidget* FScroller = nullptr;
  GtkWidget* FGrid = nullptr;
  GtkWidget* FTitle = nullptr;
  vcl::TControl* FTarget = nullptr;
  std::vector<std::unique_ptr<TRow>> FRows;
  int FUpdating = 0;
};

}  // namespace vkdesign
