#include "Inspector.h"

#include "FontDialog.h"
#include "FormDrag.h"
#include "Outline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/Font.h"
#include "vcl/Identifier.h"
#include "vcl/PropertyText.h"
#include "vcl/backends/CairoFonts.h"

namespace vkdesign {

struct TInspector::TRow {
  TInspector* Owner = nullptr;
  std::string Path;
  // The property on each target (the target itself, or its font).
  std::vector<vcl::TPropTarget> Targets;
  const vcl::TPropInfo* Prop = nullptr;  // the first target's: its type, range, members
  std::string Group;
  GtkWidget* Label = nullptr;  // the name beside the editor
  GtkWidget* Box = nullptr;    // the editor, its buttons and its error
  GtkWidget* Editor = nullptr;
  GtkWidget* ColorButton = nullptr;
  GtkWidget* Reset = nullptr;  // puts the declared default back, where there is one
  GtkWidget* Error = nullptr;
  GtkEventController* Focus = nullptr;  // commits the field when it loses the focus
  TFontDialog* FontDialog = nullptr;    // the font's row: its dialog while it is open

  // Closes the font dialog, choosing nothing: the row is going.
  void CloseFontDialog() {
    if (!FontDialog) return;
    FontDialog->OnClosed = nullptr;
    FontDialog->Cancel();
    FontDialog = nullptr;
  }
  // The font's row: the name on each target, beside the size in Targets.
  std::vector<vcl::TPropTarget> FontNames;
  // The targets' values differ: the field shows none.
  bool Mixed = false;
  // What the field was last given, as text (none where the values differ),
  // so that a refresh leaves the fields of unchanged values alone.
  std::optional<std::optional<std::string>> Shown;
};

namespace {

// A component's Name, which no class publishes: the form file writes it
// after `object`. Reached through the table's machinery all the same.
const vcl::TPropInfo& NameProperty() {
  // Static, so that the property has one address for the whole run: Perform recognises a rename by
  // comparing pointers with it.
  static const vcl::TPropInfo prop =
      vcl::props::Make<vcl::TComponent, &vcl::TComponent::Name, &vcl::TComponent::SetName>(
          "Name", vcl::TPropKind::String);
  return prop;
}

// Finds the property of one target; Name is answered here because the lookup by path works on the
// published tables, which lack it.
vcl::TPropTarget ResolveOn(vcl::TControl& target, std::string_view path) {
  if (path == "Name") return {&target, &NameProperty()};
  return vcl::ResolveProperty(target, path);
}

// Every property value of a control (its place included) and its font, to
// put back after a failed edit.
struct TSavedValue {
  vcl::TPersistent* Object;
  const vcl::TPropInfo* Prop;
  vcl::TPropValue Value;
};

// Walks both tables and goes down into object properties such as the font, so a nested value is
// saved with the nested object as its owner. Properties that cannot be both read and written are
// left out, since they could not be put back. The list holds plain pointers and is good only while
// the objects live.
void SaveValues(vcl::TPersistent& object, std::vector<TSavedValue>& saved) {
  for (const auto table : {object.PlacementProperties(), object.PublishedProperties()}) {
    for (const vcl::TPropInfo& prop : table) {
      if (prop.Kind == vcl::TPropKind::Object) {
        if (prop.Object) SaveValues(prop.Object(object), saved);
      } else if (prop.Get && prop.Set) {
        saved.push_back({&object, &prop, vcl::GetPropValue(object, prop)});
      }
    }
  }
}

void RestoreValues(const std::vector<TSavedValue>& saved) {
  for (const TSavedValue& s : saved) {
    try {
      // Values that did not change are not set again, which spares their setters and whatever
      // those set off.
      if (!vcl::SamePropValue(vcl::GetPropValue(*s.Object, *s.Prop), s.Value)) {
        vcl::SetPropValue(*s.Object, *s.Prop, s.Value);
      }
    } catch (...) {
      // The value it had is the best that can be done; go on with the others.
    }
  }
}

// GDK wants channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2. Alpha is always 1: the
// colour button is set up without it.
GdkRGBA ToRgba(vcl::TColor color) {
  const vcl::TColor rgb = vcl::ColorToRGB(color);
  return GdkRGBA{static_cast<float>(vcl::GetRValue(rgb) / 255.0),
                 static_cast<float>(vcl::GetGValue(rgb) / 255.0),
                 static_cast<float>(vcl::GetBValue(rgb) / 255.0), 1.0f};
}

// A colour as the form file keeps it: the constant's name where one has this
// value ("clRed", not "#FF0000"), otherwise as the property's text.
std::string ColorText(const vcl::TPropInfo& prop, const vcl::TPropValue& value) {
  // The value is held in 64 bits and a TColor is narrower, so the range is checked before the
  // cast; a number outside it skips the name lookup rather than being cut down to some other
  // colour's value.
  const std::int64_t number = std::get<std::int64_t>(value);
  if (number >= INT32_MIN && number <= INT32_MAX) {
    if (const auto name = vcl::ColorToName(static_cast<vcl::TColor>(number))) {
      return std::string(*name);
    }
  }
  return vcl::PropValueToText(prop, value);
}

std::string ValueToText(const vcl::TPropInfo& prop, const vcl::TPropValue& value) {
  return prop.Kind == vcl::TPropKind::Color ? ColorText(prop, value)
                                            : vcl::PropValueToText(prop, value);
}

// Shows `text` in an entry. The same text is left alone: setting it anew
// tells every listener of the field, for each row on each refresh.
void ShowText(GtkWidget* editor, const std::string& text) {
  if (text != gtk_editable_get_text(GTK_EDITABLE(editor))) {
    gtk_editable_set_text(GTK_EDITABLE(editor), text.c_str());
  }
}

// The way back from ToRgba: the clamp keeps a channel slightly outside 0 to 1 from leaving the
// byte range, and rounding makes 0.2 give 51 even when the float falls just below it.
int Channel(float value) {
  return static_cast<int>(vcl::Round(std::clamp(static_cast<double>(value), 0.0, 1.0) * 255.0));
}

// The value every target has, or none where they differ.
std::optional<vcl::TPropValue> CommonValue(const std::vector<vcl::TPropTarget>& targets) {
  // No targets give none as well, so a caller that must tell that from differing values has to
  // check the list itself. For 10, 10 and 12 the first is kept, the second agrees and the third
  // ends the search.
  std::optional<vcl::TPropValue> common;
  for (const vcl::TPropTarget& t : targets) {
    vcl::TPropValue value = vcl::GetPropValue(*t.Object, *t.Prop);
    if (!common) {
      common = std::move(value);
    } else if (!vcl::SamePropValue(*common, value)) {
      return std::nullopt;
    }
  }
  return common;
}

// The largest side of a control the view can show, as of the form itself.
constexpr std::int64_t kMaxSide = 32767;

// Why a control's `Left`, `Top`, `Width` or `Height` cannot be `value` on
// `form` (the control then could not be seen or reached there, or not
// drawn), empty when it can or `prop` is none of those.
std::string PlacementRefusal(const vcl::TForm& form, const vcl::TControl& control,
                             std::string_view prop, std::int64_t value) {
  const bool across = prop == "Left" || prop == "Width";
  if (!across && prop != "Top" && prop != "Height") return "";
  const bool size = prop == "Width" || prop == "Height";
  if (size && (value < 1 || value > kMaxSide)) {
    return std::string(prop) + ": " + std::to_string(value) + " is outside 1 to " +
           std::to_string(kMaxSide);
  }
  const std::int64_t lo = size ? (across ? control.Left() : control.Top()) : value;
  const std::int64_t length = size ? value : (across ? control.Width() : control.Height());
  const int side = across ? form.Width() : form.Height();
  if (SeenAlong(lo, length, side)) return "";
  return std::string(prop) + ": " + std::to_string(value) + " would leave " + control.Name() +
         " off the form, which is " + std::to_string(side) + " pixels " +
         (across ? "wide" : "high");
}

// The text of a field read as its property's type, with what the form file
// writes taken too: a colour as $00BBGGRR. A number that is not finite is
// refused. Raises vcl::Exception naming the text.
vcl::TPropValue ValueFromField(const vcl::TPropInfo& prop, std::string_view text,
                               std::string_view path) {
  if (prop.Kind == vcl::TPropKind::Color && text.starts_with('$')) {
    const std::string_view hex = text.substr(1);
    std::uint32_t bits = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    if (hex.empty() || hex.size() > 8 || ec != std::errc{} || end != hex.data() + hex.size()) {
      throw vcl::Exception("invalid value " + vcl::QuotedText(text) + " for " + std::string(path) +
                           ": expected #RRGGBB, $00BBGGRR as the form file writes it, or the "
                           "name of a colour constant, such as clRed");
    }
    return std::int64_t{static_cast<vcl::TColor>(bits)};
  }
  vcl::TPropValue value = vcl::PropValueFromText(prop, text, path);
  if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
    throw vcl::Exception("invalid value " + vcl::QuotedText(text) + " for " + std::string(path) +
                         ": expected a finite number");
  }
  return value;
}

// `text` with its ASCII letters in lower case, for the filter.
std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

// Returns why `name` cannot be given to `component`, or an empty text when it can. The cheap
// checks on the text come first, so the search through the form runs only for a well-formed name.
std::string NameRefusal(const vcl::TForm& form, const vcl::TComponent& component,
                        std::string_view name) {
  if (name.empty()) return "Name: a component needs a name";
  if (name.size() > kMaxComponentName) {
    return "Name: a name has at most " + std::to_string(kMaxComponentName) + " characters";
  }
  if (!vcl::IsIdentifier(name)) {
    return "Name: " + vcl::QuotedText(name) +
           " is not a name: a letter or an underscore, then letters, digits and underscores";
  }
  auto taken = [&](const vcl::TComponent& other) {
    // The component is not compared with itself, so giving it the name it already has is not
    // refused.
    return &other != &component && other.Name() == name;
  };
  if (taken(form)) return "Name: " + vcl::QuotedText(name) + " is the form's name";
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const vcl::TComponent& other = *form.Components(i);
    if (taken(other)) {
      return "Name: " + vcl::QuotedText(name) + " is already the name of " + vcl::Describe(other);
    }
  }
  return "";
}

TInspector::TInspector() {
  FGrid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(FGrid), 2);
  gtk_grid_set_column_spacing(GTK_GRID(FGrid), 8);
  gtk_widget_set_margin_start(FGrid, 6);
  gtk_widget_set_margin_end(FGrid, 6);
  gtk_widget_set_margin_top(FGrid, 6);
  FTitle = gtk_label_new("No form");
  gtk_label_set_xalign(GTK_LABEL(FTitle), 0);
  gtk_label_set_ellipsize(GTK_LABEL(FTitle), PANGO_ELLIPSIZE_END);
  gtk_widget_add_css_class(FTitle, "heading");
  FFilter = gtk_search_entry_new();
  gtk_widget_set_name(FFilter, "inspector-filter");
  g_object_set(FFilter, "placeholder-text", "Filter properties", nullptr);
  gtk_widget_set_margin_start(FFilter, 6);
  gtk_widget_set_margin_end(FFilter, 6);
  g_signal_connect(FFilter, "search-changed", G_CALLBACK(+[](GtkSearchEntry*, gpointer data) {
                     static_cast<TInspector*>(data)->ApplyFilter();
                   }),
                   this);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_append(GTK_BOX(box), FTitle);
  gtk_box_append(GTK_BOX(box), FFilter);
  gtk_box_append(GTK_BOX(box), FGrid);
  FScroller = gtk_scrolled_window_new();
  g_object_ref_sink(FScroller);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(FScroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(FScroller), box);
  gtk_widget_set_size_request(FScroller, 330, -1);
  gtk_widget_set_vexpand(FScroller, TRUE);
}

TInspector::~TInspector() {
  if (FScrollTick) gtk_widget_remove_tick_callback(FScroller, FScrollTick);
  for (const auto& row : FRows) row->CloseFontDialog();
  g_object_unref(FScroller);
}

// No controls means the form is the target, so the list is empty only when there is no form.
// Neither the form nor the controls are owned: when one is destroyed, this or Clear must be called
// before the rows are read again.
void TInspector::SetTargets(vcl::TForm& form, const std::vector<vcl::TControl*>& controls) {
  FForm = &form;
  FTargets = controls;
  if (FTargets.empty()) FTargets.push_back(&form);
  Rebuild();
}

void TInspector::Clear() {
  // With no targets RowSpecs yields nothing, so Rebuild empties the grid and the title says that
  // there is no form.
  FForm = nullptr;
  FTargets.clear();
  Rebuild();
}

std::string TInspector::Title() const {
  if (FTargets.empty()) return "No form";
  if (FTargets.size() == 1) {
    return OutlineText(*FTargets.front());
  }
  return std::to_string(FTargets.size()) + " rulers";
}

std::vector<TInspector::TRowSpec> TInspector::RowSpecs() const {
  std::vector<TRowSpec> specs;
  if (FTargets.empty()) return specs;
  auto add = [&](std::string path, std::string_view resolved) {
    std::vector<vcl::TPropTarget> targets = Shared(resolved);
    if (targets.empty()) return;
    std::string group(targets.front().Prop->Group);
    specs.push_back({std::move(path), std::move(group), std::move(targets), {}});
  };
  // One component's name first, then its place on the form as a form file
  // writes it, then the rest of its table: of several, what all of them have.
  if (FTargets.size() == 1) add("Name", "Name");
  const vcl::TControl& first = *FTargets.front();
  for (const auto table : {first.PlacementProperties(), first.PublishedProperties()}) {
    for (const vcl::TPropInfo& prop : table) {
      const std::string path(prop.Name);
      if (prop.Kind != vcl::TPropKind::Object) {
        add(path, path);
      } else if (path == "Font") {
        // One editor for the name and the size, and one for the colour.
        std::vector<vcl::TPropTarget> names = Shared("Font.Name");
        add("Font", "Font.Size");
        if (!specs.empty() && specs.back().Path == "Font") {
          if (names.empty()) {
            specs.pop_back();
          } else {
            specs.back().FontNames = std::move(names);
          }
        }
        add("Font.Color", "Font.Color");
      }
    }
  }
  // Each group together, the groups in the order the table first names
  // them, the table's order within each; the name, in none, first.
  std::vector<std::string> order{""};
  for (const TRowSpec& spec : specs) {
    if (std::find(order.begin(), order.end(), spec.Group) == order.end()) {
      order.push_back(spec.Group);
    }
  }
  auto rank = [&](const TRowSpec& spec) {
    return std::find(order.begin(), order.end(), spec.Group) - order.begin();
  };
  std::stable_sort(specs.begin(), specs.end(),
                   [&](const TRowSpec& a, const TRowSpec& b) { return rank(a) < rank(b); });
  return specs;
}

void TInspector::Rebuild() {
  gtk_label_set_text(GTK_LABEL(FTitle), Title().c_str());
  std::vector<TRowSpec> specs = RowSpecs();
  // The same rows with the same editors (another ruler of the same class):
  // the fields stay and show the new targets' values.
  auto fits = [](const TRow& row, const TRowSpec& spec) {
    const vcl::TPropInfo& a = *row.Prop;
    const vcl::TPropInfo& b = *spec.Targets.front().Prop;
    return row.Path == spec.Path && a.Kind == b.Kind && a.Enum == b.Enum &&
           a.MinValue == b.MinValue && a.MaxValue == b.MaxValue;
  };
  if (specs.size() == FRows.size() &&
      std::equal(FRows.begin(), FRows.end(), specs.begin(),
                 [&](const auto& row, const TRowSpec& spec) { return fits(*row, spec); })) {
    for (std::size_t i = 0; i < specs.size(); ++i) {
      FRows[i]->Targets = std::move(specs[i].Targets);
      FRows[i]->FontNames = std::move(specs[i].FontNames);
      FRows[i]->Prop = FRows[i]->Targets.front().Prop;
    }
    ShowAll();
    return;
  }
  // The field that has the focus and the scrolled place stay where the same
  // field comes back (an undo that selects other rulers of the same class).
  const std::string focused = FocusedPath();
  FScrollKept = ScrollValue();
  // The rows' editors hear nothing more before they go: a focused field
  // taken away loses the focus, then or later, and must not commit to a
  // row that is no more.
  for (const auto& row : FRows) {
    row->CloseFontDialog();
    for (gpointer object :
         {static_cast<gpointer>(row->Editor), static_cast<gpointer>(row->ColorButton),
          static_cast<gpointer>(row->Focus), static_cast<gpointer>(row->Reset)}) {
      if (object) g_signal_handlers_disconnect_by_data(object, row.get());
    }
  }
  for (GtkWidget* child = gtk_widget_get_first_child(FGrid); child;) {
    GtkWidget* next = gtk_widget_get_next_sibling(child);
    gtk_grid_remove(GTK_GRID(FGrid), child);
    child = next;
  }
  FRows.clear();
  FHeadings.clear();
  FGridRows = 0;
  for (TRowSpec& spec : specs) {
    if (!spec.Group.empty() && (FHeadings.empty() || FHeadings.back().first != spec.Group)) {
      GtkWidget* heading = gtk_label_new(spec.Group.c_str());
      gtk_label_set_xalign(GTK_LABEL(heading), 0);
      gtk_widget_add_css_class(heading, "heading");
      gtk_widget_set_margin_top(heading, 8);
      gtk_grid_attach(GTK_GRID(FGrid), heading, 0, FGridRows++, 2, 1);
      FHeadings.emplace_back(spec.Group, heading);
    }
    const std::string group = spec.Group;
    if (spec.Path == "Font") {
      AddFontRow(std::move(spec));
    } else {
      AddRow(std::move(spec));
    }
    FRows.back()->Group = group;
  }
  ShowAll();
  ApplyFilter();
  if (TRow* row = focused.empty() ? nullptr : FindRow(focused)) gtk_widget_grab_focus(row->Editor);
  // The scrolled place is put back once the new rows have their size.
  if (FScrollKept > 0 && !FScrollTick) {
    FScrollTick = gtk_widget_add_tick_callback(
        FScroller,
        +[](GtkWidget* scroller, GdkFrameClock*, gpointer data) -> gboolean {
          auto* self = static_cast<TInspector*>(data);
          gtk_adjustment_set_value(
              gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller)),
              self->FScrollKept);
          self->FScrollTick = 0;
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }
}

void TInspector::ApplyFilter() {
  const std::string filter = Folded(gtk_editable_get_text(GTK_EDITABLE(FFilter)));
  for (const auto& row : FRows) {
    const bool shown = filter.empty() || Folded(row->Path).find(filter) != std::string::npos;
    gtk_widget_set_visible(row->Label, shown);
    gtk_widget_set_visible(row->Box, shown);
  }
  for (const auto& [group, heading] : FHeadings) {
    bool any = false;
    for (const auto& row : FRows)
      any = any || (row->Group == group && gtk_widget_get_visible(row->Box));
    gtk_widget_set_visible(heading, any);
  }
}

void TInspector::SetFilter(std::string_view text) {
  gtk_editable_set_text(GTK_EDITABLE(FFilter), std::string(text).c_str());
  ApplyFilter();
}

std::vector<std::string> TInspector::Shown() const {
  std::vector<std::string> shown;
  std::string group;
  for (const auto& row : FRows) {
    if (!gtk_widget_get_visible(row->Box)) continue;
    if (row->Group != group) {
      group = row->Group;
      shown.push_back("[" + group + "]");
    }
    shown.push_back(row->Path);
  }
  return shown;
}

std::string TInspector::Reset(std::string_view path) {
  TRow* row = FindRow(path);
  if (!row) throw vcl::Exception("the inspector has no field " + vcl::QuotedText(path));
  std::vector<TAssignment> edit;
  for (const vcl::TPropTarget& t : row->Targets) {
    if (!t.Prop->Default) {
      throw vcl::Exception(std::string(path) + " has no default value");
    }
    if (!vcl::SamePropValue(vcl::GetPropValue(*t.Object, *t.Prop), *t.Prop->Default)) {
      edit.push_back({t.Object, t.Prop, *t.Prop->Default});
    }
  }
  return Perform(row->Path, row, edit, "Reset");
}

// Gives the property on each target, in the order of FTargets, or an empty list as soon as one
// target lacks it, cannot read or write it, or has it with another type. Callers rely on the
// order: two lists made for the same targets match index by index.
std::vector<vcl::TPropTarget> TInspector::Shared(std::string_view path) const {
  // A name is one component's alone.
  if (path == "Name" && FTargets.size() != 1) return {};
  std::vector<vcl::TPropTarget> targets;
  for (vcl::TControl* control : FTargets) {
    const vcl::TPropTarget t = ResolveOn(*control, path);
    if (!t.Prop || t.Prop->Kind == vcl::TPropKind::Object || !t.Prop->Get || !t.Prop->Set) {
      return {};
    }
    if (!targets.empty()) {
      const vcl::TPropInfo& a = *targets.front().Prop;
      const vcl::TPropInfo& b = *t.Prop;
      // Enumerations must also be of the same named type, because equal numbers in two types can
      // mean different members. Ranges may differ here; Perform checks a number against each
      // target's own.
      const bool sameType =
          a.Kind == b.Kind && (a.Kind != vcl::TPropKind::Enumeration ||
                               (a.Enum && b.Enum && a.Enum->TypeName == b.Enum->TypeName));
      if (!sameType) return {};
    }
    targets.push_back(t);
  }
  return targets;
}

// As Shared, but an empty result becomes an exception that says whether there is no form, the one
// target lacks the property or several do not share it.
std::vector<vcl::TPropTarget> TInspector::SharedOrRaise(std::string_view path) const {
  if (FTargets.empty()) throw vcl::Exception("there is no form");
  std::vector<vcl::TPropTarget> targets = Shared(path);
  if (!targets.empty()) return targets;
  if (FTargets.size() == 1) {
    throw vcl::Exception(std::string(FTargets.front()->ClassName()) + " has no property " +
                         vcl::QuotedText(path));
  }
  throw vcl::Exception("the " + Title() + " do not share a property " + vcl::QuotedText(path));
}

void TInspector::AddRow(TRowSpec spec) {
  auto owned = std::make_unique<TRow>();
  TRow& row = *owned;
  row.Owner = this;
  row.Path = std::move(spec.Path);
  const std::string& path = row.Path;
  row.Targets = std::move(spec.Targets);
  row.Prop = row.Targets.front().Prop;
  const vcl::TPropInfo& prop = *row.Prop;
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_append(GTK_BOX(box), line);

  auto commitOnLeave = [&row](GtkWidget* widget) {
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "leave", G_CALLBACK(+[](GtkEventControllerFocus*, gpointer data) {
                       auto* r = static_cast<TRow*>(data);
                       r->Owner->Commit(*r);
                     }),
                     &row);
    gtk_widget_add_controller(widget, focus);
    row.Focus = focus;
    g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       auto* r = static_cast<TRow*>(data);
                       r->Owner->Commit(*r);
                     }),
                     &row);
  };

  switch (prop.Kind) {
    case vcl::TPropKind::Boolean:
      row.Editor = gtk_check_button_new();
      g_signal_connect(
          row.Editor, "toggled", G_CALLBACK(+[](GtkCheckButton* button, gpointer data) {
            auto* r = static_cast<TRow*>(data);
            if (r->Owner->FUpdating) return;
            r->Owner->Assign(*r, vcl::TPropValue(bool(gtk_check_button_get_active(button))));
          }),
          &row);
      break;
    case vcl::TPropKind::Enumeration: {
      GtkStringList* names = gtk_string_list_new(nullptr);
      if (prop.Enum) {
        for (const vcl::TEnumMember& member : prop.Enum->Members) {
          gtk_string_list_append(names, std::string(member.Name).c_str());
        }
      }
      row.Editor = gtk_drop_down_new(G_LIST_MODEL(names), nullptr);
      g_signal_connect(row.Editor, "notify::selected",
                       G_CALLBACK(+[](GtkDropDown* drop, GParamSpec*, gpointer data) {
                         auto* r = static_cast<TRow*>(data);
                         const guint selected = gtk_drop_down_get_selected(drop);
                         if (r->Owner->FUpdating || !r->Prop->Enum ||
                             selected >= r->Prop->Enum->Members.size()) {
                           return;
                         }
                         r->Owner->Assign(
                             *r,
                             vcl::TPropValue(std::int64_t{r->Prop->Enum->Members[selected].Value}));
                       }),
                       &row);
      break;
    }
    case vcl::TPropKind::Integer: {
      const double lo = static_cast<double>(prop.MinValue);
      const double hi = static_cast<double>(prop.MaxValue);
      row.Editor = gtk_spin_button_new_with_range(lo, hi, 1);
      gtk_spin_button_set_digits(GTK_SPIN_BUTTON(row.Editor), 0);
      // Whatever is typed reaches the property's rules, which name it when
      // they refuse it (a numeric spin button would drop "3.5" to nothing).
      gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(row.Editor), FALSE);
      // A refused entry leaves the value as it was (GTK would otherwise take
      // the number it failed to read as 0).
      gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(row.Editor), GTK_UPDATE_IF_VALID);
      gtk_widget_set_hexpand(row.Editor, TRUE);
      // The text is read by the property's own rules, so that a bad word is
      // shown as an error rather than silently put back.
      g_signal_connect(row.Editor, "input",
                       G_CALLBACK(+[](GtkSpinButton* spin, double* value, gpointer data) -> gint {
                         auto* r = static_cast<TRow*>(data);
                         const std::string text = gtk_editable_get_text(GTK_EDITABLE(spin));
                         // A field left empty where the values differ is no edit.
                         if (r->Mixed && text.empty()) return GTK_INPUT_ERROR;
                         try {
                           const vcl::TPropValue v = ValueFromField(*r->Prop, text, r->Path);
                           *value = static_cast<double>(std::get<std::int64_t>(v));
                           r->Owner->ShowError(*r, "");
                           // The spin button's own value is one target's: a
                           // number typed where they differ is taken as it is.
                           if (r->Mixed) r->Owner->Assign(*r, v);
                           return TRUE;
                         } catch (const std::exception& e) {
                           r->Owner->ShowError(*r, e.what());
                           return GTK_INPUT_ERROR;
                         }
                       }),
                       &row);
      g_signal_connect(row.Editor, "output",
                       G_CALLBACK(+[](GtkSpinButton* spin, gpointer data) -> gboolean {
                         auto* r = static_cast<TRow*>(data);
                         if (!r->Mixed) return FALSE;
                         gtk_editable_set_text(GTK_EDITABLE(spin), "");
                         return TRUE;
                       }),
                       &row);
      g_signal_connect(row.Editor, "value-changed",
                       G_CALLBACK(+[](GtkSpinButton* spin, gpointer data) {
                         auto* r = static_cast<TRow*>(data);
                         if (r->Owner->FUpdating || r->Mixed) return;
                         const vcl::TPropValue v(vcl::Round(gtk_spin_button_get_value(spin)));
                         // GTK says so too when it shows the stored value again
                         // after a refused entry: that is no edit.
                         const std::optional<vcl::TPropValue> common = CommonValue(r->Targets);
                         if (common && vcl::SamePropValue(*common, v)) return;
                         r->Owner->Assign(*r, v);
                       }),
                       &row);
      break;
    }
    case vcl::TPropKind::Color:
      row.Editor = gtk_entry_new();
      gtk_widget_set_hexpand(row.Editor, TRUE);
      commitOnLeave(row.Editor);
      row.ColorButton = gtk_color_button_new();
      gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(row.ColorButton), FALSE);
      g_signal_connect(row.ColorButton, "color-set",
                       G_CALLBACK(+[](GtkColorButton* button, gpointer data) {
                         auto* r = static_cast<TRow*>(data);
                         GdkRGBA rgba;
                         gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
                         const vcl::TColor color =
                             vcl::RGB(Channel(rgba.red), Channel(rgba.green), Channel(rgba.blue));
                         r->Owner->Assign(*r, vcl::TPropValue(std::int64_t{color}));
                       }),
                       &row);
      break;
    case vcl::TPropKind::Real:
    case vcl::TPropKind::String:
    case vcl::TPropKind::Object:
      row.Editor = gtk_entry_new();
      gtk_widget_set_hexpand(row.Editor, TRUE);
      commitOnLeave(row.Editor);
      break;
  }
  gtk_widget_set_name(row.Editor, path.c_str());
  gtk_box_append(GTK_BOX(line), row.Editor);
  if (row.ColorButton) gtk_box_append(GTK_BOX(line), row.ColorButton);
  row.Error = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(row.Error), 0);
  gtk_label_set_wrap(GTK_LABEL(row.Error), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(row.Error), 36);
  gtk_widget_add_css_class(row.Error, "error");
  gtk_widget_set_visible(row.Error, FALSE);
  gtk_box_append(GTK_BOX(box), row.Error);

  // Every target declares a default: a button puts it back.
  if (std::all_of(row.Targets.begin(), row.Targets.end(),
                  [](const vcl::TPropTarget& t) { return t.Prop->Default.has_value(); })) {
    row.Reset = gtk_button_new_from_icon_name("edit-undo-symbolic");
    gtk_widget_set_name(row.Reset, ("reset-" + path).c_str());
    gtk_widget_add_css_class(row.Reset, "flat");
    gtk_widget_set_tooltip_text(row.Reset, "Reset to the default value");
    gtk_widget_set_focus_on_click(row.Reset, FALSE);
    g_signal_connect(row.Reset, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                       auto* r = static_cast<TRow*>(data);
                       r->Owner->Reset(r->Path);
                     }),
                     &row);
    gtk_box_append(GTK_BOX(line), row.Reset);
  }
  GtkWidget* label = gtk_label_new(path.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_widget_set_margin_top(label, 6);
  AttachRow(row, label, box);
  FRows.push_back(std::move(owned));
}

void TInspector::AddFontRow(TRowSpec spec) {
  // A button naming the font, which opens the font dialog on it, for the
  // name and the size.
  auto owned = std::make_unique<TRow>();
  TRow& row = *owned;
  row.Owner = this;
  row.Path = "Font";
  row.Targets = std::move(spec.Targets);
  row.FontNames = std::move(spec.FontNames);
  row.Prop = row.Targets.front().Prop;
  row.Editor = gtk_button_new_with_label("");
  gtk_widget_set_name(row.Editor, "Font");
  g_signal_connect(row.Editor, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                     static_cast<TRow*>(data)->Owner->OpenFontDialog(*static_cast<TRow*>(data));
                   }),
                   &row);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_box_append(GTK_BOX(box), row.Editor);
  row.Error = gtk_label_new("");
  gtk_widget_add_css_class(row.Error, "error");
  gtk_label_set_xalign(GTK_LABEL(row.Error), 0);
  gtk_widget_set_visible(row.Error, FALSE);
  gtk_box_append(GTK_BOX(box), row.Error);
  GtkWidget* label = gtk_label_new("Font");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  AttachRow(row, label, box);
  FRows.push_back(std::move(owned));
}

void TInspector::AttachRow(TRow& row, GtkWidget* label, GtkWidget* box) {
  row.Label = label;
  row.Box = box;
  gtk_grid_attach(GTK_GRID(FGrid), label, 0, FGridRows, 1, 1);
  gtk_grid_attach(GTK_GRID(FGrid), box, 1, FGridRows, 1, 1);
  ++FGridRows;
}

void TInspector::OpenFontDialog(TRow& row) {
  if (row.FontDialog) return;
  // The face the name is drawn with ("Liberation Sans" for "arial"), where
  // every target has the same font; none where they differ.
  const auto& font = static_cast<const vcl::TFont&>(*row.Targets.front().Object);
  const std::string family = row.Mixed ? "" : vcl::cairo::ResolvedFontFamily(font.Name());
  auto* root = GTK_WINDOW(gtk_widget_get_root(row.Editor));
  row.FontDialog =
      TFontDialog::Open(root, family, font.Size(),
                        [&row](const std::optional<std::string>& chosen, std::optional<int> size) {
                          row.Owner->AssignFont(row, chosen, size);
                        });
  row.FontDialog->OnClosed = [&row] { row.FontDialog = nullptr; };
}

std::string TInspector::AssignFont(TRow& row, const std::optional<std::string>& family,
                                   std::optional<int> size) {
  // What the dialog chose, each part where it changed: the name as it was
  // ("Arial", not the face standing in for it) unless another family was
  // chosen. Name and size are one edit for every target.
  std::vector<TAssignment> edit;
  for (std::size_t i = 0; i < row.Targets.size(); ++i) {
    auto& font = static_cast<vcl::TFont&>(*row.Targets[i].Object);
    if (family && *family != vcl::cairo::ResolvedFontFamily(font.Name())) {
      edit.push_back({&font, row.FontNames[i].Prop, vcl::TPropValue(*family)});
    }
    if (size && *size != font.Size()) {
      edit.push_back({&font, row.Targets[i].Prop, vcl::TPropValue(std::int64_t{*size})});
    }
  }
  return Perform(row.Path, &row, edit);
}

// An empty text takes the error away: the label is hidden, so it uses no space, and the field
// loses its error style.
void TInspector::ShowError(TRow& row, const std::string& error) {
  gtk_label_set_text(GTK_LABEL(row.Error), error.c_str());
  gtk_widget_set_visible(row.Error, !error.empty());
  if (error.empty()) {
    gtk_widget_remove_css_class(row.Editor, "error");
  } else {
    gtk_widget_add_css_class(row.Editor, "error");
  }
}

// For a value already of the property's type; text goes through Apply, which parses it first.
std::string TInspector::Assign(TRow& row, const vcl::TPropValue& value) {
  std::vector<TAssignment> edit;
  for (const vcl::TPropTarget& t : row.Targets) edit.push_back({t.Object, t.Prop, value});
  return Perform(row.Path, &row, edit);
}

std::string TInspector::Perform(const std::string& path, TRow* row,
                                const std::vector<TAssignment>& edit, std::string_view verb) {
  std::string error, step;
  for (const TAssignment& a : edit) {
    if (!error.empty()) break;
    if (a.Prop->Kind == vcl::TPropKind::Integer) {
      const std::int64_t v = std::get<std::int64_t>(a.Value);
      if (v < a.Prop->MinValue || v > a.Prop->MaxValue) {
        error = path + ": " + std::to_string(v) + " is outside " +
                std::to_string(a.Prop->MinValue) + " to " + std::to_string(a.Prop->MaxValue);
      }
      // A control stays where the view can show it and the user reach it.
      if (error.empty() && FForm && !InspectsForm()) {
        for (const vcl::TControl* target : FTargets) {
          if (target == a.Object) {
            error = PlacementRefusal(*FForm, *target, a.Prop->Name, v);
            break;
          }
        }
      }
    } else if (a.Prop == &NameProperty() && FForm) {
      error = NameRefusal(*FForm, static_cast<vcl::TComponent&>(*a.Object),
                          std::get<std::string>(a.Value));
    }
  }
  if (error.empty() && !edit.empty()) {
    if (OnBeforeChange) OnBeforeChange();
    std::vector<TSavedValue> saved;
    for (vcl::TControl* target : FTargets) SaveValues(*target, saved);
    std::vector<std::string> names;
    for (vcl::TControl* target : FTargets) names.push_back(target->Name());
    // The step is named by what the targets were called before it.
    step = std::string(verb) + " " + path + " of " +
           (FTargets.size() == 1 ? FTargets.front()->Name() : Title());
    try {
      {
        // Each ruler the edit changes paints once, however many of its values change.
        std::optional<vcl::TUpdateScope> batch;
        if (FForm) batch.emplace(*FForm);
        for (const TAssignment& a : edit) vcl::SetPropValue(*a.Object, *a.Prop, a.Value);
        if (batch) batch->Close();
      }
      if (OnAssigned) OnAssigned();
      if (path == "Name") step = "Rename " + names.front() + " to " + FTargets.front()->Name();
    } catch (const std::exception& e) {
      error = path + ": " + e.what();
      RestoreValues(saved);
      for (std::size_t i = 0; i < FTargets.size(); ++i) FTargets[i]->SetName(names[i]);
      try {
        // What follows the targets follows them back.
        if (OnAssigned) OnAssigned();
      } catch (const std::exception&) {
        // The edit's own error says what went wrong.
      }
    }
  }
  if (error.empty() && path == "Name") gtk_label_set_text(GTK_LABEL(FTitle), Title().c_str());
  ShowAll();
  if (row) ShowError(*row, error);
  if (error.empty() && !edit.empty() && OnChange) OnChange(step);
  return error;
}

void TInspector::Commit(TRow& row) {
  // Losing the focus while the inspector itself is filling its fields is not an edit.
  if (FUpdating || !row.Prop) return;
  const std::string text = gtk_editable_get_text(GTK_EDITABLE(row.Editor));
  // Leaving a field whose text is the value already does nothing.
  if (text == ValueText(row.Path)) {
    // An error from an earlier attempt goes away once the text matches the value again. An
    // untouched empty field over differing values ends here too, since their common text is empty.
    ShowError(row, "");
    return;
  }
  Apply(row.Path, text);
}

std::string TInspector::Apply(std::string_view path, std::string_view text) {
  std::vector<vcl::TPropTarget> targets;
  try {
    targets = SharedOrRaise(path);
  } catch (const std::exception& e) {
    return e.what();
  }
  TRow* row = FindRow(path);
  if (!row && path.starts_with("Font.")) row = FindRow("Font");
  vcl::TPropValue value;
  try {
    value = ValueFromField(*targets.front().Prop, text, path);
  } catch (const std::exception& e) {
    if (row) {
      // The field shows the stored value again, with the reason.
      ++FUpdating;
      try {
        ShowValue(*row, true);
      } catch (const std::exception&) {
        // The reason below is what matters.
      }
      --FUpdating;
      ShowError(*row, e.what());
    }
    return e.what();
  }
  // A property without an editor of its own still goes through the setter.
  std::vector<TAssignment> edit;
  for (const vcl::TPropTarget& t : targets) edit.push_back({t.Object, t.Prop, value});
  return Perform(row ? row->Path : std::string(path), row, edit);
}

// An empty result means either that the targets differ or that their common value is an empty
// text. Raises when they do not share the property.
std::string TInspector::ValueText(std::string_view path) const {
  const std::vector<vcl::TPropTarget> targets = SharedOrRaise(path);
  const std::optional<vcl::TPropValue> value = CommonValue(targets);
  return value ? ValueToText(*targets.front().Prop, *value) : std::string();
}

std::string TInspector::Type(std::string_view path, std::string_view text) {
  TRow* row = FindRow(path);
  if (!row) throw vcl::Exception("the inspector has no field " + vcl::QuotedText(path));
  const std::string value(text);
  if (row->Path == "Font") {
    // As a click on the button, then the family and the size TEXT names
    // chosen in the dialog, and Select.
    g_signal_emit_by_name(row->Editor, "clicked");
    if (!row->FontDialog) throw vcl::Exception("the font dialog did not open");
    if (!value.empty()) {
      PangoFontDescription* desc = pango_font_description_from_string(value.c_str());
      if (const char* family = pango_font_description_get_family(desc)) {
        row->FontDialog->Search(family);
      }
      if (pango_font_description_get_set_fields(desc) & PANGO_FONT_MASK_SIZE) {
        row->FontDialog->SetSize(pango_font_description_get_size(desc) / PANGO_SCALE);
      }
      pango_font_description_free(desc);
    }
    row->FontDialog->Select();
  } else if (GTK_IS_SPIN_BUTTON(row->Editor)) {
    gtk_editable_set_text(GTK_EDITABLE(row->Editor), value.c_str());
    gtk_spin_button_update(GTK_SPIN_BUTTON(row->Editor));
  } else if (GTK_IS_ENTRY(row->Editor)) {
    gtk_editable_set_text(GTK_EDITABLE(row->Editor), value.c_str());
    Commit(*row);
  } else {
    throw vcl::Exception("the field " + vcl::QuotedText(path) + " takes no typed text");
  }
  return gtk_widget_get_visible(row->Error) ? gtk_label_get_text(GTK_LABEL(row->Error)) : "";
}

std::pair<std::string, std::string> TInspector::Field(std::string_view path) {
  TRow* row = FindRow(path);
  if (!row) throw vcl::Exception("the inspector has no field " + vcl::QuotedText(path));
  std::string text;
  if (GTK_IS_EDITABLE(row->Editor)) {
    text = gtk_editable_get_text(GTK_EDITABLE(row->Editor));
  } else if (GTK_IS_CHECK_BUTTON(row->Editor)) {
    GtkCheckButton* check = GTK_CHECK_BUTTON(row->Editor);
    text = gtk_check_button_get_inconsistent(check) ? ""
           : gtk_check_button_get_active(check)     ? "true"
                                                    : "false";
  } else if (GTK_IS_DROP_DOWN(row->Editor)) {
    const guint selected = gtk_drop_down_get_selected(GTK_DROP_DOWN(row->Editor));
    if (row->Prop->Enum && selected < row->Prop->Enum->Members.size()) {
      text = row->Prop->Enum->Members[selected].Name;
    }
  } else if (row->Path == "Font") {
    text = gtk_button_get_label(GTK_BUTTON(row->Editor));
  }
  return {text,
          gtk_widget_get_visible(row->Error) ? gtk_label_get_text(GTK_LABEL(row->Error)) : ""};
}

std::vector<std::string> TInspector::Paths() const {
  std::vector<std::string> paths;
  for (const auto& row : FRows) paths.push_back(row->Path);
  return paths;
}

bool TInspector::HoldsTyping(GtkWidget* widget) const {
  for (const auto& row : FRows) {
    if (!GTK_IS_EDITABLE(row->Editor) ||
        (widget != row->Editor && !gtk_widget_is_ancestor(widget, row->Editor))) {
      continue;
    }
    // The field shows its value as it was last given, or the text typed over it.
    const std::string text = gtk_editable_get_text(GTK_EDITABLE(row->Editor));
    const std::string shown = row->Shown && *row->Shown ? **row->Shown : std::string();
    return text != shown;
  }
  return false;
}

std::string TInspector::FocusedPath() const {
  GtkRoot* root = gtk_widget_get_root(FScroller);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  if (!focus) return {};
  for (const auto& row : FRows) {
    if (focus == row->Editor || gtk_widget_is_ancestor(focus, row->Editor)) return row->Path;
  }
  return {};
}

double TInspector::ScrollValue() const {
  return gtk_adjustment_get_value(
      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(FScroller)));
}

double TInspector::ScrollToShow(GtkWidget* editor) {
  GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(FScroller));
  graphene_rect_t bounds;
  if (!gtk_widget_compute_bounds(editor, FScroller, &bounds)) return 0;
  const double page = gtk_adjustment_get_page_size(adjustment);
  const double top = bounds.origin.y, bottom = top + bounds.size.height;
  double by = 0;
  if (bottom > page) by = bottom - page + 4;
  if (top - by < 0) by = top - 4;
  const double before = gtk_adjustment_get_value(adjustment);
  gtk_adjustment_set_value(adjustment, before + by);
  return gtk_adjustment_get_value(adjustment) - before;
}

GtkWidget* TInspector::Editor(std::string_view path) {
  TRow* row = FindRow(path);
  return row ? row->Editor : nullptr;
}

// Matches the whole path exactly and returns null for a property without a row. The pointer is
// good until Rebuild makes new rows.
TInspector::TRow* TInspector::FindRow(std::string_view path) {
  for (const auto& row : FRows) {
    if (row->Path == path) return row.get();
  }
  return nullptr;
}

bool TInspector::ShowValue(TRow& row, bool always) {
  if (row.Path == "Font") {
    // The font's name and size, where every target has the same.
    const auto& font = static_cast<const vcl::TFont&>(*row.Targets.front().Object);
    const std::optional<vcl::TPropValue> size = CommonValue(row.Targets);
    const std::optional<vcl::TPropValue> name = CommonValue(row.FontNames);
    const std::optional<std::string> shown =
        size && name ? std::optional<std::string>(std::get<std::string>(*name) + " " +
                                                  std::to_string(std::get<std::int64_t>(*size)))
                     : std::nullopt;
    if (!always && row.Shown == shown) return false;
    row.Shown = shown;
    row.Mixed = !shown;
    // The face the name is drawn with, and the size; nothing where the targets differ.
    const std::string label =
        row.Mixed ? std::string()
                  : vcl::cairo::ResolvedFontFamily(font.Name()) + " " + std::to_string(font.Size());
    gtk_button_set_label(GTK_BUTTON(row.Editor), label.c_str());
    return true;
  }
  const vcl::TPropInfo& prop = *row.Prop;
  const std::optional<vcl::TPropValue> common = CommonValue(row.Targets);
  const std::optional<std::string> shown =
      common ? std::optional<std::string>(ValueToText(prop, *common)) : std::nullopt;
  if (row.Reset) {
    const bool atDefault =
        std::all_of(row.Targets.begin(), row.Targets.end(), [](const vcl::TPropTarget& t) {
          return vcl::SamePropValue(vcl::GetPropValue(*t.Object, *t.Prop), *t.Prop->Default);
        });
    gtk_widget_set_sensitive(row.Reset, !atDefault);
  }
  if (!always && row.Shown == shown) return false;
  row.Shown = shown;
  row.Mixed = !common;
  // Where the targets differ, the first one's value stands behind an empty field.
  const vcl::TPropValue value =
      common ? *common : vcl::GetPropValue(*row.Targets.front().Object, prop);
  switch (prop.Kind) {
    case vcl::TPropKind::Boolean:
      gtk_check_button_set_inconsistent(GTK_CHECK_BUTTON(row.Editor), row.Mixed);
      gtk_check_button_set_active(GTK_CHECK_BUTTON(row.Editor),
                                  !row.Mixed && std::get<bool>(value));
      break;
    case vcl::TPropKind::Enumeration: {
      guint position = GTK_INVALID_LIST_POSITION;
      if (prop.Enum && !row.Mixed) {
        for (std::size_t i = 0; i < prop.Enum->Members.size(); ++i) {
          if (prop.Enum->Members[i].Value == std::get<std::int64_t>(value)) {
            position = static_cast<guint>(i);
          }
        }
      }
      gtk_drop_down_set_selected(GTK_DROP_DOWN(row.Editor), position);
      break;
    }
    case vcl::TPropKind::Integer:
      // The output handler leaves the text empty where the targets differ.
      gtk_spin_button_set_value(GTK_SPIN_BUTTON(row.Editor),
                                static_cast<double>(std::get<std::int64_t>(value)));
      break;
    case vcl::TPropKind::Color: {
      ShowText(row.Editor, row.Mixed ? std::string() : ColorText(prop, value));
      const GdkRGBA rgba = ToRgba(static_cast<vcl::TColor>(std::get<std::int64_t>(value)));
      gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(row.ColorButton), &rgba);
      break;
    }
    case vcl::TPropKind::Real:
    case vcl::TPropKind::String:
    case vcl::TPropKind::Object:
      ShowText(row.Editor, row.Mixed ? std::string() : vcl::PropValueToText(prop, value));
      break;
  }
  return true;
}

void TInspector::Refresh() {
  // Only the fields whose values changed: a move touches Left and Top alone.
  ++FUpdating;
  for (const auto& row : FRows) {
    try {
      // An error is cleared only where the field was written again, so the message on a field
      // whose value did not change survives a refresh.
      if (ShowValue(*row, false)) ShowError(*row, "");
    } catch (const std::exception& e) {
      // Caught for each row, so one property that cannot be read does not keep the others from
      // being shown or leave FUpdating raised.
      ShowError(*row, e.what());
    }
  }
  --FUpdating;
}

// Writes each field even if its value is unchanged, which also replaces text that was typed but
// not accepted, and clears the errors. Used after an edit and when the targets change.
void TInspector::ShowAll() {
  // A count and not a flag, so that an update begun inside another does not let the handlers in
  // again when it ends.
  ++FUpdating;
  for (const auto& row : FRows) {
    try {
      ShowValue(*row, true);
      ShowError(*row, "");
    } catch (const std::exception& e) {
      ShowError(*row, e.what());
    }
  }
  --FUpdating;
}

}  // namespace vkdesign
