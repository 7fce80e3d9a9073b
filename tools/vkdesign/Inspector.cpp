#include "Inspector.h"

#include <cmath>
#include <limits>

#include "vcl/Arithmetic.h"
#include "vcl/Exceptions.h"
#include "vcl/Font.h"
#include "vcl/PropertyText.h"
#include "vcl/backends/CairoFonts.h"

namespace vkdesign {

struct TInspector::TRow {
  TInspector* Owner = nullptr;
  std::string Path;
  const vcl::TPropInfo* Prop = nullptr;
  vcl::TPersistent* Object = nullptr;
  GtkWidget* Editor = nullptr;
  GtkWidget* ColorButton = nullptr;
  GtkWidget* Error = nullptr;
};

namespace {

// Every property value of a control (its place included) and its font, to
// put back after a failed edit.
struct TSavedValue {
  vcl::TPersistent* Object;
  const vcl::TPropInfo* Prop;
  vcl::TPropValue Value;
};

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
      if (!(vcl::GetPropValue(*s.Object, *s.Prop) == s.Value)) {
        vcl::SetPropValue(*s.Object, *s.Prop, s.Value);
      }
    } catch (...) {
      // The value it had is the best that can be done; go on with the others.
    }
  }
}

GdkRGBA ToRgba(vcl::TColor color) {
  const vcl::TColor rgb = vcl::ColorToRGB(color);
  return GdkRGBA{static_cast<float>(vcl::GetRValue(rgb) / 255.0),
                 static_cast<float>(vcl::GetGValue(rgb) / 255.0),
                 static_cast<float>(vcl::GetBValue(rgb) / 255.0), 1.0f};
}

// A colour as the form file keeps it: the constant's name where one has this
// value ("clRed", not "#FF0000"), otherwise as the property's text.
std::string ColorText(const vcl::TPropInfo& prop, const vcl::TPropValue& value) {
  const std::int64_t number = std::get<std::int64_t>(value);
  if (number >= INT32_MIN && number <= INT32_MAX) {
    if (const auto name = vcl::ColorToName(static_cast<vcl::TColor>(number))) {
      return std::string(*name);
    }
  }
  return vcl::PropValueToText(prop, value);
}

int Channel(float value) {
  return static_cast<int>(vcl::Round(std::clamp(static_cast<double>(value), 0.0, 1.0) * 255.0));
}

}  // namespace

TInspector::TInspector() {
  FGrid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(FGrid), 2);
  gtk_grid_set_column_spacing(GTK_GRID(FGrid), 8);
  gtk_widget_set_margin_start(FGrid, 6);
  gtk_widget_set_margin_end(FGrid, 6);
  gtk_widget_set_margin_top(FGrid, 6);
  FTitle = gtk_label_new("No ruler selected");
  gtk_label_set_xalign(GTK_LABEL(FTitle), 0);
  gtk_widget_add_css_class(FTitle, "heading");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_append(GTK_BOX(box), FTitle);
  gtk_box_append(GTK_BOX(box), FGrid);
  FScroller = gtk_scrolled_window_new();
  g_object_ref_sink(FScroller);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(FScroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(FScroller), box);
  gtk_widget_set_size_request(FScroller, 330, -1);
}

TInspector::~TInspector() {
  g_object_unref(FScroller);
}

void TInspector::SetTarget(vcl::TControl* control) {
  FTarget = control;
  for (GtkWidget* child = gtk_widget_get_first_child(FGrid); child;) {
    GtkWidget* next = gtk_widget_get_next_sibling(child);
    gtk_grid_remove(GTK_GRID(FGrid), child);
    child = next;
  }
  FRows.clear();
  if (!control) {
    gtk_label_set_text(GTK_LABEL(FTitle), "No ruler selected");
    return;
  }
  const std::string title = control->Name() + ": " + std::string(control->ClassName());
  gtk_label_set_text(GTK_LABEL(FTitle), title.c_str());
  // The place on the form comes first, as a form file writes it.
  for (const vcl::TPropInfo& prop : control->PlacementProperties()) {
    AddRow(std::string(prop.Name), prop, *control);
  }
  for (const vcl::TPropInfo& prop : control->PublishedProperties()) {
    if (prop.Kind == vcl::TPropKind::Object) {
      if (prop.Name == "Font") AddFontRow(*control);
      continue;
    }
    AddRow(std::string(prop.Name), prop, *control);
  }
  Refresh();
}

TInspector::TRow& TInspector::AddRow(const std::string& path, const vcl::TPropInfo& prop,
                                     vcl::TPersistent& object) {
  auto owned = std::make_unique<TRow>();
  TRow& row = *owned;
  row.Owner = this;
  row.Path = path;
  row.Prop = &prop;
  row.Object = &object;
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
            r->Owner->Assign(*r, *r->Prop, *r->Object,
                             vcl::TPropValue(bool(gtk_check_button_get_active(button))));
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
                             *r, *r->Prop, *r->Object,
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
      // A refused entry leaves the value as it was (GTK would otherwise take
      // the number it failed to read as 0).
      gtk_spin_button_set_update_policy(GTK_SPIN_BUTTON(row.Editor), GTK_UPDATE_IF_VALID);
      gtk_widget_set_hexpand(row.Editor, TRUE);
      // The text is read by the property's own rules, so that a bad word is
      // shown as an error rather than silently put back.
      g_signal_connect(row.Editor, "input",
                       G_CALLBACK(+[](GtkSpinButton* spin, double* value, gpointer data) -> gint {
                         auto* r = static_cast<TRow*>(data);
                         const char* text = gtk_editable_get_text(GTK_EDITABLE(spin));
                         try {
                           const vcl::TPropValue v =
                               vcl::PropValueFromText(*r->Prop, text, r->Path);
                           *value = static_cast<double>(std::get<std::int64_t>(v));
                           r->Owner->ShowError(*r, "");
                           return TRUE;
                         } catch (const std::exception& e) {
                           r->Owner->ShowError(*r, e.what());
                           return GTK_INPUT_ERROR;
                         }
                       }),
                       &row);
      g_signal_connect(row.Editor, "value-changed",
                       G_CALLBACK(+[](GtkSpinButton* spin, gpointer data) {
                         auto* r = static_cast<TRow*>(data);
                         if (r->Owner->FUpdating) return;
                         const vcl::TPropValue v(vcl::Round(gtk_spin_button_get_value(spin)));
                         // GTK says so too when it shows the stored value again
                         // after a refused entry: that is no edit.
                         if (v == vcl::GetPropValue(*r->Object, *r->Prop)) return;
                         r->Owner->Assign(*r, *r->Prop, *r->Object, v);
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
      g_signal_connect(
          row.ColorButton, "color-set", G_CALLBACK(+[](GtkColorButton* button, gpointer data) {
            auto* r = static_cast<TRow*>(data);
            GdkRGBA rgba;
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
            const vcl::TColor color =
                vcl::RGB(Channel(rgba.red), Channel(rgba.green), Channel(rgba.blue));
            r->Owner->Assign(*r, *r->Prop, *r->Object, vcl::TPropValue(std::int64_t{color}));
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

  GtkWidget* label = gtk_label_new(path.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_widget_set_margin_top(label, 6);
  const int index = static_cast<int>(FRows.size());
  gtk_grid_attach(GTK_GRID(FGrid), label, 0, index, 1, 1);
  gtk_grid_attach(GTK_GRID(FGrid), box, 1, index, 1, 1);
  FRows.push_back(std::move(owned));
  return row;
}

void TInspector::AddFontRow(vcl::TControl& control) {
  vcl::TFont& font = control.Font();
  const vcl::TPropInfo* name = vcl::FindProperty(font.PublishedProperties(), "Name");
  const vcl::TPropInfo* size = vcl::FindProperty(font.PublishedProperties(), "Size");
  const vcl::TPropInfo* color = vcl::FindProperty(font.PublishedProperties(), "Color");
  if (name && size) {
    // One editor for the name and the size: GTK's font chooser.
    auto owned = std::make_unique<TRow>();
    TRow& row = *owned;
    row.Owner = this;
    row.Path = "Font";
    row.Prop = size;
    row.Object = &font;
    row.Editor = gtk_font_button_new();
    gtk_font_chooser_set_level(GTK_FONT_CHOOSER(row.Editor),
                               static_cast<GtkFontChooserLevel>(GTK_FONT_CHOOSER_LEVEL_FAMILY |
                                                                GTK_FONT_CHOOSER_LEVEL_SIZE));
    gtk_widget_set_name(row.Editor, "Font");
    g_signal_connect(row.Editor, "font-set", G_CALLBACK(+[](GtkFontButton* button, gpointer data) {
                       auto* r = static_cast<TRow*>(data);
                       PangoFontDescription* desc =
                           gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(button));
                       if (!desc) return;
                       const char* family = pango_font_description_get_family(desc);
                       const double points =
                           static_cast<double>(pango_font_description_get_size(desc)) / PANGO_SCALE;
                       const std::string familyText = family ? family : "";
                       pango_font_description_free(desc);
                       r->Owner->AssignFont(*r, familyText, points);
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
    const int index = static_cast<int>(FRows.size());
    gtk_grid_attach(GTK_GRID(FGrid), label, 0, index, 1, 1);
    gtk_grid_attach(GTK_GRID(FGrid), box, 1, index, 1, 1);
    FRows.push_back(std::move(owned));
  }
  if (color) AddRow("Font.Color", *color, font);
}

std::string TInspector::AssignFont(TRow& row, const std::string& family, double points) {
  auto& font = static_cast<vcl::TFont&>(*row.Object);
  // The chooser shows the face a name is drawn with; choosing that face again
  // keeps the name as it was ("Arial", not the face standing in for it).
  // Name and size are one edit: one change is reported.
  std::function<void(const std::string&)> report = std::move(OnChange);
  OnChange = nullptr;
  bool changed = false;
  std::string error;
  if (family != vcl::cairo::ResolvedFontFamily(font.Name())) {
    const vcl::TPropInfo* name = vcl::FindProperty(font.PublishedProperties(), "Name");
    error = Assign(row, *name, font, vcl::TPropValue(family));
    changed = error.empty();
  }
  const std::int64_t size = vcl::Round(points);
  if (error.empty() && size != font.Size()) {
    error = Assign(row, *row.Prop, font, vcl::TPropValue(size));
    changed = changed || error.empty();
  }
  OnChange = std::move(report);
  if (changed && OnChange) OnChange(row.Path);
  return error;
}

void TInspector::ShowError(TRow& row, const std::string& error) {
  gtk_label_set_text(GTK_LABEL(row.Error), error.c_str());
  gtk_widget_set_visible(row.Error, !error.empty());
  if (error.empty()) {
    gtk_widget_remove_css_class(row.Editor, "error");
  } else {
    gtk_widget_add_css_class(row.Editor, "error");
  }
}

std::string TInspector::Assign(TRow& row, const vcl::TPropInfo& prop, vcl::TPersistent& object,
                               const vcl::TPropValue& value) {
  std::string error;
  if (prop.Kind == vcl::TPropKind::Integer) {
    const std::int64_t v = std::get<std::int64_t>(value);
    if (v < prop.MinValue || v > prop.MaxValue) {
      error = row.Path + ": " + std::to_string(v) + " is outside " + std::to_string(prop.MinValue) +
              " to " + std::to_string(prop.MaxValue);
    }
  }
  if (error.empty() && FTarget) {
    std::vector<TSavedValue> saved;
    if (OnBeforeChange) OnBeforeChange();
    SaveValues(*FTarget, saved);
    try {
      vcl::SetPropValue(object, prop, value);
    } catch (const std::exception& e) {
      error = row.Path + ": " + e.what();
      RestoreValues(saved);
    }
  }
  Refresh();
  ShowError(row, error);
  if (error.empty() && OnChange) OnChange(row.Path);
  return error;
}

void TInspector::Commit(TRow& row) {
  if (FUpdating || !row.Prop) return;
  const std::string text = gtk_editable_get_text(GTK_EDITABLE(row.Editor));
  // Leaving a field whose text is the value already does nothing.
  if (text == ValueText(row.Path)) {
    ShowError(row, "");
    return;
  }
  Apply(row.Path, text);
}

std::string TInspector::Apply(std::string_view path, std::string_view text) {
  if (!FTarget) return "no ruler is selected";
  const vcl::TPropTarget target = vcl::ResolveProperty(*FTarget, path);
  if (!target.Prop || target.Prop->Kind == vcl::TPropKind::Object) {
    return std::string(FTarget->ClassName()) + " has no property " + vcl::QuotedText(path);
  }
  TRow* row = FindRow(path);
  if (!row && path.starts_with("Font.")) row = FindRow("Font");
  vcl::TPropValue value;
  try {
    value = vcl::PropValueFromText(*target.Prop, text, path);
  } catch (const std::exception& e) {
    if (row) {
      // The field shows the stored value again, with the reason.
      ++FUpdating;
      try {
        ShowValue(*row);
      } catch (const std::exception&) {
        // The reason below is what matters.
      }
      --FUpdating;
      ShowError(*row, e.what());
    }
    return e.what();
  }
  if (!row) {
    // A property without an editor of its own still goes through the setter.
    std::string error;
    std::vector<TSavedValue> saved;
    if (OnBeforeChange) OnBeforeChange();
    SaveValues(*FTarget, saved);
    try {
      vcl::SetPropValue(*target.Object, *target.Prop, value);
    } catch (const std::exception& e) {
      error = std::string(path) + ": " + e.what();
      RestoreValues(saved);
    }
    Refresh();
    if (error.empty() && OnChange) OnChange(std::string(path));
    return error;
  }
  return Assign(*row, *target.Prop, *target.Object, value);
}

std::string TInspector::ValueText(std::string_view path) const {
  if (!FTarget) throw vcl::Exception("no ruler is selected");
  const vcl::TPropTarget target = vcl::ResolveProperty(*FTarget, path);
  if (!target.Prop || target.Prop->Kind == vcl::TPropKind::Object) {
    throw vcl::Exception(std::string(FTarget->ClassName()) + " has no property " +
                         vcl::QuotedText(path));
  }
  const vcl::TPropValue value = vcl::GetPropValue(*target.Object, *target.Prop);
  if (target.Prop->Kind == vcl::TPropKind::Color) return ColorText(*target.Prop, value);
  return vcl::PropValueToText(*target.Prop, value);
}

std::string TInspector::Type(std::string_view path, std::string_view text) {
  TRow* row = FindRow(path);
  if (!row) throw vcl::Exception("the inspector has no field " + vcl::QuotedText(path));
  const std::string value(text);
  if (row->Path == "Font") {
    if (!value.empty()) {
      PangoFontDescription* desc = pango_font_description_from_string(value.c_str());
      gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(row->Editor), desc);
      pango_font_description_free(desc);
    }
    g_signal_emit_by_name(row->Editor, "font-set");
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
  if (GTK_IS_EDITABLE(row->Editor)) text = gtk_editable_get_text(GTK_EDITABLE(row->Editor));
  if (row->Path == "Font") {
    if (char* font = gtk_font_chooser_get_font(GTK_FONT_CHOOSER(row->Editor))) {
      text = font;
      g_free(font);
    }
  }
  return {text,
          gtk_widget_get_visible(row->Error) ? gtk_label_get_text(GTK_LABEL(row->Error)) : ""};
}

std::vector<std::string> TInspector::Paths() const {
  std::vector<std::string> paths;
  for (const auto& row : FRows) paths.push_back(row->Path);
  return paths;
}

TInspector::TRow* TInspector::FindRow(std::string_view path) {
  for (const auto& row : FRows) {
    if (row->Path == path) return row.get();
  }
  return nullptr;
}

void TInspector::ShowValue(TRow& row) {
  if (row.Path == "Font") {
    const auto& font = static_cast<const vcl::TFont&>(*row.Object);
    PangoFontDescription* desc = pango_font_description_new();
    // The face the name is drawn with: GTK's chooser knows faces, not aliases such as "arial".
    pango_font_description_set_family(desc, vcl::cairo::ResolvedFontFamily(font.Name()).c_str());
    const int size = std::clamp(font.Size(), 1, 1000);
    pango_font_description_set_size(desc, size * PANGO_SCALE);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(row.Editor), desc);
    pango_font_description_free(desc);
    return;
  }
  const vcl::TPropInfo& prop = *row.Prop;
  const vcl::TPropValue value = vcl::GetPropValue(*row.Object, prop);
  switch (prop.Kind) {
    case vcl::TPropKind::Boolean:
      gtk_check_button_set_active(GTK_CHECK_BUTTON(row.Editor), std::get<bool>(value));
      break;
    case vcl::TPropKind::Enumeration: {
      guint position = GTK_INVALID_LIST_POSITION;
      if (prop.Enum) {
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
      gtk_spin_button_set_value(GTK_SPIN_BUTTON(row.Editor),
                                static_cast<double>(std::get<std::int64_t>(value)));
      break;
    case vcl::TPropKind::Color: {
      gtk_editable_set_text(GTK_EDITABLE(row.Editor), ColorText(prop, value).c_str());
      const GdkRGBA rgba = ToRgba(static_cast<vcl::TColor>(std::get<std::int64_t>(value)));
      gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(row.ColorButton), &rgba);
      break;
    }
    case vcl::TPropKind::Real:
    case vcl::TPropKind::String:
    case vcl::TPropKind::Object:
      gtk_editable_set_text(GTK_EDITABLE(row.Editor), vcl::PropValueToText(prop, value).c_str());
      break;
  }
}

void TInspector::Refresh() {
  ++FUpdating;
  for (const auto& row : FRows) {
    try {
      ShowValue(*row);
      ShowError(*row, "");
    } catch (const std::exception& e) {
      ShowError(*row, e.what());
    }
  }
  --FUpdating;
}

}  // namespace vkdesign
