// The object inspector: the properties of what is selected, from the
// property tables and in the table's order, each with the editor its type
// wants. What is inspected is one control, several controls (the properties
// they share, a value where all agree and an empty field where they differ),
// or the form itself. A component's Name comes first where one component is
// inspected. An edit goes through the property's setter on every target, all
// or nothing; a value the type refuses is shown as an error under its editor
// and changes nothing.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/Control.h"
#include "vcl/Properties.h"
#include "vcl/WinControl.h"

namespace vkdesign {

// The longest Name the inspector gives a component.
inline constexpr std::size_t kMaxComponentName = 255;

// Why `name` cannot be the Name of `component` on `form` (not an identifier,
// or already the name of the form or of another of its components), empty
// when it can.
std::string NameRefusal(const vcl::TForm& form, const vcl::TComponent& component,
                        std::string_view name);

class TInspector {
 public:
  TInspector();
  ~TInspector();
  TInspector(const TInspector&) = delete;
  TInspector& operator=(const TInspector&) = delete;

  GtkWidget* Widget() const { return FScroller; }

  // Inspects `controls` of `form`, or the form itself when there are none.
  void SetTargets(vcl::TForm& form, const std::vector<vcl::TControl*>& controls);
  // Inspects nothing (there is no form).
  void Clear();
  // What is inspected: the controls, or the form alone.
  const std::vector<vcl::TControl*>& Targets() const { return FTargets; }
  bool InspectsForm() const { return FForm && FTargets.size() == 1 && FTargets[0] == FForm; }
  // The title row: "ValueRuler: THRuler", "3 rulers", "No form".
  std::string Title() const;
  // Shows the values that changed elsewhere (a move: Left and Top).
  void Refresh();

  // Assigns `text`, read as the property's type, to the property at `path`
  // ("XMax", "Font.Size", "Name") of every target, as its editor does.
  // Returns the error shown on the field, empty when the value was taken.
  std::string Apply(std::string_view path, std::string_view text);
  // The value of `path` as text, empty where the targets' values differ;
  // raises vcl::Exception for a property the targets do not share.
  std::string ValueText(std::string_view path) const;
  // Types `text` into the field of `path` and presses Enter, as a user does
  // (for "Font": chooses the font `text` names, or the one shown when it is
  // empty, and presses Select). Returns the error the field then shows.
  std::string Type(std::string_view path, std::string_view text);
  // What the field of `path` shows: its text and its error, if any.
  std::pair<std::string, std::string> Field(std::string_view path);
  // Whether `widget` is (or is inside) one of the fields and holds text
  // typed there and not yet committed.
  bool HoldsTyping(GtkWidget* widget) const;
  // The editor of the field of `path`, or null.
  GtkWidget* Editor(std::string_view path);
  // The path of the field that has the focus, empty when none has it.
  std::string FocusedPath() const;
  // How far the rows are scrolled, in pixels from the top.
  double ScrollValue() const;
  // Scrolls the inspector, as a user would, until `editor` is in sight;
  // returns by how many pixels its content moved up (the layout shows it at
  // the next frame).
  double ScrollToShow(GtkWidget* editor);
  // The property paths the inspector shows, in order.
  std::vector<std::string> Paths() const;
  // The rows the filter leaves in sight, each group's name before its rows
  // as "[Layout]".
  std::vector<std::string> Shown() const;
  // Types `text` into the filter field: only the properties whose name
  // holds it (in any case) stay in sight.
  void SetFilter(std::string_view text);
  // Puts the declared default of `path` back on every target, as the row's
  // reset button does: one step ("Reset XMax of HRuler1"), none when every
  // target has it already. Returns the error shown on the field; raises
  // vcl::Exception for a field that does not exist or has no default.
  std::string Reset(std::string_view path);

  // A property of the targets is about to be assigned.
  std::function<void()> OnBeforeChange;
  // The setters of one edit have run on every target. It may raise
  // vcl::Exception to refuse the edit: every target is then put back.
  std::function<void()> OnAssigned;
  // The targets were changed through the inspector: one undo step, named
  // ("Change XMax of 3 rulers", "Rename HRuler1 to Top").
  std::function<void(const std::string&)> OnChange;

 private:
  struct TRow;
  // One assignment of an edit: a property of one target's object.
  struct TAssignment {
    vcl::TPersistent* Object;
    const vcl::TPropInfo* Prop;
    vcl::TPropValue Value;
  };
  void Rebuild();
  // The property at `path` of every target, or an empty list when one of
  // them lacks it or has it of another type.
  std::vector<vcl::TPropTarget> Shared(std::string_view path) const;
  std::vector<vcl::TPropTarget> SharedOrRaise(std::string_view path) const;
  // A row to show: its path and the property on each target (for the font's
  // row, the size, and the name beside it).
  struct TRowSpec {
    std::string Path;
    std::string Group;
    std::vector<vcl::TPropTarget> Targets;
    std::vector<vcl::TPropTarget> FontNames;
  };
  std::vector<TRowSpec> RowSpecs() const;
  void AddRow(TRowSpec spec);
  void AddFontRow(TRowSpec spec);
  // Assigns `value` to the property of every target.
  std::string Assign(TRow& row, const vcl::TPropValue& value);
  // Runs one edit, all or nothing; reports it as a change of `path`.
  std::string Perform(const std::string& path, TRow* row, const std::vector<TAssignment>& edit,
                      std::string_view verb = "Change");
  // Puts a row's name and editor on the next line of the grid.
  void AttachRow(TRow& row, GtkWidget* label, GtkWidget* box);
  // Shows the rows whose name holds the filter's text, and their groups' headings.
  void ApplyFilter();
  // Opens the font dialog on the font row's font.
  void OpenFontDialog(TRow& row);
  // The font dialog's choice: the family and the size, where they changed.
  std::string AssignFont(TRow& row, const std::optional<std::string>& family,
                         std::optional<int> size);
  void ShowError(TRow& row, const std::string& error);
  void Commit(TRow& row);
  // Shows the row's value, unless it is the one shown and not `always`;
  // says whether it did.
  bool ShowValue(TRow& row, bool always);
  // Shows every value again, and clears every error.
  void ShowAll();
  TRow* FindRow(std::string_view path);

  GtkWidget* FScroller = nullptr;
  GtkWidget* FGrid = nullptr;
  GtkWidget* FTitle = nullptr;
  GtkWidget* FFilter = nullptr;
  // Each group's heading, in order.
  std::vector<std::pair<std::string, GtkWidget*>> FHeadings;
  int FGridRows = 0;
  double FScrollKept = 0;
  guint FScrollTick = 0;
  vcl::TForm* FForm = nullptr;
  std::vector<vcl::TControl*> FTargets;
  std::vector<std::unique_ptr<TRow>> FRows;
  int FUpdating = 0;
};

}  // namespace vkdesign
