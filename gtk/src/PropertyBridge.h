// The GObject face of a ruler's property table: the GParamSpecs made from the
// table when a widget class is initialised, and the conversion of values
// between GValue and the table's values. Names in GObject style come from the
// table's own ("XMin" → "x-min"), enumerations become GEnum types, colours
// GdkRGBA, the font a PangoFontDescription (and its text) plus its colour.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Control.h"
#include "vcl/Properties.h"

namespace vkrulers::gtk::detail {

// "XMin" → "x-min", with `separator` between the words, all in lower case
// (or upper case with `upper`).
std::string GObjectStyleName(std::string_view name, char separator = '-', bool upper = false);

// The GEnum type of one of the rulers' enumerations (registered on first use).
GType EnumType(const vcl::TEnumInfo& info);

// What a GObject property of a ruler widget stands for.
enum class TEntryKind : std::uint8_t {
  Table,            // an entry of the ruler's table
  FontDescription,  // Font.Name and Font.Size as a PangoFontDescription
  FontText,         // the same as its text ("Liberation Sans 8"), for .ui files
  FontColor,        // Font.Color
  Length,           // Width of a horizontal ruler, Height of a vertical one: the allocation
  Thickness,        // the other one: the natural size across
};

struct TEntry {
  TEntryKind Kind = TEntryKind::Table;
  const vcl::TPropInfo* Prop = nullptr;  // Table only
  GParamSpec* Spec = nullptr;
  // 1 for the range's minimum (XMin, YMin), 2 for its maximum, 0 otherwise.
  int IsRangeEnd = 0;
};

// The widget's properties made from `table`, with the defaults `sample` (a new
// ruler) has. Leaves out what GTK does itself: Align, Visible, ParentColor,
// ParentFont, Left and Top. `lengthName` is "Width" or "Height".
std::vector<TEntry> MakeEntries(std::span<const vcl::TPropInfo> table, const vcl::TControl& sample,
                                std::string_view lengthName);

// A property's value as it is compared for notify: the table's value, a
// colour resolved to plain RGB, the font description as its text.
using TShownValue = vcl::TPropValue;
TShownValue ShownValue(const TEntry& entry, const vcl::TControl& ruler, int thickness);

// The property's value for g_object_get.
void GetValue(const TEntry& entry, const vcl::TControl& ruler, int thickness, GValue* value);

// What a set asks of the ruler: the table's value, or a font to assign, or
// a new thickness; none (after a GLib warning naming the property) for a
// value the ruler cannot take.
struct TRequest {
  std::optional<vcl::TPropValue> Value;
  std::optional<vcl::TFont> Font;
  std::optional<int> Thickness;
};
std::optional<TRequest> ReadValue(const TEntry& entry, const vcl::TControl& ruler,
                                  const GValue* value, const char* typeName);

// A plain RGB colour as GdkRGBA.
GdkRGBA ToRGBA(vcl::TColor color);

}  // namespace vkrulers::gtk::detail
