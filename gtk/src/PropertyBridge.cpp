/*
 * Presents the rulers' property tables as GObject properties and carries values both ways.
 * MakeEntries turns table rows into entries with a GParamSpec, taking defaults from a sample
 * ruler; GetValue fills a GValue from a ruler, and ReadValue checks a GValue and returns a request
 * without changing the ruler. Refused values are reported through Warn and give no request.
 * Enumeration types are registered while the specs are made. Entries point into the table they
 * came from, so the table has to outlive them.
 */
#include "PropertyBridge.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <memory>
#include <mutex>

#include "vcl/Bevel.h"
#include "vcl/Color.h"
#include "vkrulers-gtk/vkrulers-gtk.h"
#include "vkrulers/DocumentUnits.h"
#include "vkrulers/VkRulers.h"

namespace vkrulers::gtk::detail {
namespace {

// The C enumerations of the public header are the rulers' own, value for value.
template <class A, class B>
constexpr bool Same(A a, B b) {
  // Both sides are cast to int because they belong to different enumeration types.
  return static_cast<int>(a) == static_cast<int>(b);
}
// GetValue and ReadValue pass enumeration numbers through unchanged, so a member that differs
// between the two sides would silently select another setting. These checks stop the build
// instead.
static_assert(Same(VK_HR_DIVISION_PLACEMENT_TOP, dpTop) &&
              Same(VK_HR_DIVISION_PLACEMENT_BOTTOM, dpBottom) &&
              Same(VK_HR_DIVISION_PLACEMENT_H_MIDDLE, dpHMiddle));
static_assert(Same(VK_VR_DIVISION_PLACEMENT_LEFT, dpLeft) &&
              Same(VK_VR_DIVISION_PLACEMENT_RIGHT, dpRight) &&
              Same(VK_VR_DIVISION_PLACEMENT_V_MIDDLE, dpVMiddle));
static_assert(Same(VK_LABEL_FORMAT_FIXED, lfFixed) &&
              Same(VK_LABEL_FORMAT_SCIENTIFIC, lfScientific));
static_assert(Same(VK_LENGTH_UNITS_ACTUAL_INCHES, luActualInches) &&
              Same(VK_LENGTH_UNITS_ACTUAL_MM, luActualMM) &&
              Same(VK_LENGTH_UNITS_CUSTOM, luCustom));
static_assert(Same(VK_DOCUMENT_UNIT_PIXELS, duPixels) && Same(VK_DOCUMENT_UNIT_POINTS, duPoints) &&
              Same(VK_DOCUMENT_UNIT_PICAS, duPicas) && Same(VK_DOCUMENT_UNIT_INCHES, duInches) &&
              Same(VK_DOCUMENT_UNIT_MILLIMETRES, duMillimetres) &&
              Same(VK_DOCUMENT_UNIT_CENTIMETRES, duCentimetres));
static_assert(Same(VK_BEVEL_CUT_NONE, vcl::bvNone) && Same(VK_BEVEL_CUT_LOWERED, vcl::bvLowered) &&
              Same(VK_BEVEL_CUT_RAISED, vcl::bvRaised) && Same(VK_BEVEL_CUT_SPACE, vcl::bvSpace));

// Properties GTK has of its own, or that mean nothing outside a form.
constexpr std::string_view kLeftOut[] = {"Align",      "Visible", "ParentColor",
                                         "ParentFont", "Left",    "Top"};

// The cast matters: the ctype functions are undefined for a negative char, which a byte outside
// ASCII can be.
bool IsUpper(char c) {
  return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool IsLower(char c) {
  return std::islower(static_cast<unsigned char>(c)) != 0;
}

// A member name without its lower-case prefix: "dpHMiddle" → "HMiddle".
std::string_view MemberWord(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() && IsLower(name[i])) ++i;
  // A name with nothing but lower-case letters is returned whole, so the word does not come out
  // empty.
  return i < name.size() ? name.substr(i) : name;
}

// "THRDivisionPlacement" → "HRDivisionPlacement".
std::string_view TypeWord(std::string_view name) {
  return name.size() > 1 && name[0] == 'T' ? name.substr(1) : name;
}

// The names follow the public header's pattern: "THRDivisionPlacement" gives the type
// "VkHRDivisionPlacement" and the prefix "VK_HR_DIVISION_PLACEMENT_", and its member "dpHMiddle"
// becomes VK_HR_DIVISION_PLACEMENT_H_MIDDLE. A type already registered under the name is returned
// as it is.
GType RegisterEnum(const vcl::TEnumInfo& info) {
  const std::string typeName = "Vk" + std::string(TypeWord(info.TypeName));
  if (const GType known = g_type_from_name(typeName.c_str())) return known;
  const std::string prefix = "VK_" + GObjectStyleName(TypeWord(info.TypeName), '_', true) + "_";
  // The type system keeps these for the life of the process.
  auto* values = g_new0(GEnumValue, info.Members.size() + 1);
  // The array has one element more than there are members; it stays zeroed and marks the end for
  // GObject.
  for (std::size_t i = 0; i < info.Members.size(); ++i) {
    const std::string_view word = MemberWord(info.Members[i].Name);
    values[i].value = info.Members[i].Value;
    values[i].value_name = g_strdup((prefix + GObjectStyleName(word, '_', true)).c_str());
    values[i].value_nick = g_strdup(GObjectStyleName(word).c_str());
  }
  return g_enum_register_static(g_intern_string(typeName.c_str()), values);
}

// Maps 0..1 to 0..255 to the nearest step: 0.5 gives 127.5 and so 128, and 1.2 is clamped to 255.
// NaN has to be kept out beforehand, since clamp lets it through and lround has no defined result
// for it; ReadColor does that.
int Round255(double channel) {
  const double c = std::clamp(channel, 0.0, 1.0);
  return static_cast<int>(std::lround(c * 255.0));
}

void Warn(const char* typeName, const GParamSpec* spec, const std::string& why) {
  // The const_cast is there because the GObject getter takes a non-const pointer, though it only
  // reads.
  g_warning("%s:%s: %s; the property keeps its value", typeName,
            g_param_spec_get_name(const_cast<GParamSpec*>(spec)), why.c_str());
}

// The font as its description's text: family and size in points.
std::string FontText(const vcl::TFont& font) {
  return font.Name() + " " + std::to_string(font.Size());
}

// What each property of the rulers' tables does, for the blurbs of the
// GObject properties (and so for the GIR and the tools that show them).
constexpr std::pair<std::string_view, std::string_view> kBlurbs[] = {
    {"Color", "The background colour"},
    {"Decimals", "Digits after the point of fixed-point labels; setting it ends auto-decimals"},
    {"XMin", "The value at the starting end of the custom scale"},
    {"YMin", "The value at the starting end of the custom scale"},
    {"XMax", "The value at the far end of the custom scale"},
    {"YMax", "The value at the far end of the custom scale"},
    {"XDiv", "The step between ticks of the custom scale; 0 or less chooses one"},
    {"YDiv", "The step between ticks of the custom scale; 0 or less chooses one"},
    {"LeftToRight", "Whether the values grow from left to right"},
    {"BottomToTop", "Whether the values grow from bottom to top"},
    {"ShowBorder", "Whether the background has an outline"},
    {"DivisionPlacement", "The edge (or the middle) the ticks stand on"},
    {"LengthUnits", "The custom range, or a true length in inches or millimetres"},
    {"TicColor", "The ticks' colour; setting it ends auto-color"},
    {"AutoColor", "Whether ticks, labels and bevel take colours that contrast with the background"},
    {"BevelInner", "The inner ring of the frame"},
    {"BevelOuter", "The outer ring of the frame"},
    {"BevelWidth", "The width of each ring of the frame in pixels"},
    {"BevelColor", "The base colour of the frame's shades; setting it ends auto-color"},
    {"AutoDecimals", "Whether each pass works out the decimals from the range"},
    {"InchDivisions", "Ticks per inch of the inch scale"},
    {"LabelFormat", "Fixed-point or scientific labels"},
    {"AutoLabelFormat", "Whether each label chooses its format from the range"},
};

std::string_view BlurbOf(std::string_view name) {
  for (const auto& [n, blurb] : kBlurbs)
    if (n == name) return blurb;
  // A property without a blurb in the table is described by its own name.
  return name;
}

// Builds the spec for an ordinary table property. The defaults are whatever the sample holds at
// this moment, so the sample should still have its initial values.
GParamSpec* TableSpec(const vcl::TPropInfo& prop, const vcl::TControl& sample,
                      const std::string& name, GParamFlags flags) {
  // Interned strings live as long as the process. They have to, because the flags include
  // G_PARAM_STATIC_STRINGS, under which GObject keeps these pointers instead of copying the text.
  const char* n = g_intern_string(name.c_str());
  // "XMin" → "X min"
  std::string title = GObjectStyleName(prop.Name, ' ');
  if (!title.empty())
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  const char* nick = g_intern_string(title.c_str());
  const char* blurb = g_intern_string(std::string(BlurbOf(prop.Name)).c_str());
  const vcl::TPropValue value = vcl::GetPropValue(sample, prop);
  switch (prop.Kind) {
    case vcl::TPropKind::Real:
      // Infinities are values the rulers take (they draw no custom ticks then).
      return g_param_spec_double(n, nick, blurb, -INFINITY, INFINITY, std::get<double>(value),
                                 flags);
    case vcl::TPropKind::Integer: {
      // The table's limits are 64-bit and a gint property's are not, so they are narrowed first: a
      // minimum of -5000000000 becomes G_MININT. The default is then clamped as well, because
      // GObject rejects a spec whose default lies outside its range.
      const gint min = static_cast<gint>(std::max<std::int64_t>(prop.MinValue, G_MININT));
      const gint max = static_cast<gint>(std::min<std::int64_t>(prop.MaxValue, G_MAXINT));
      const gint def =
          static_cast<gint>(std::clamp<std::int64_t>(std::get<std::int64_t>(value), min, max));
      return g_param_spec_int(n, nick, blurb, min, max, def, flags);
    }
    case vcl::TPropKind::Boolean:
      return g_param_spec_boolean(n, nick, blurb, std::get<bool>(value), flags);
    case vcl::TPropKind::Enumeration:
      return g_param_spec_enum(n, nick, blurb, EnumType(*prop.Enum),
                               static_cast<gint>(std::get<std::int64_t>(value)), flags);
    case vcl::TPropKind::Color:
      // A boxed spec has no place for a default, so the sample's colour is not used here.
      return g_param_spec_boxed(n, nick, blurb, GDK_TYPE_RGBA, flags);
    case vcl::TPropKind::String:
      return g_param_spec_string(n, nick, blurb, std::get<std::string>(value).c_str(), flags);
    case vcl::TPropKind::Object:
      break;
  }
  // Reached for Object properties, which MakeEntries handles before it would call this function.
  return nullptr;
}

}  // namespace

// Splits a mixed-case name into words. A separator goes before a capital that follows a character
// other than a capital, or that starts a new word after a run of capitals. "AutoColor" splits
// before the C; in "HRDivisionPlacement" the R gets none, being between two capitals, while the D
// does because "i" follows: "HR_DIVISION_PLACEMENT". In "ActualMM" the first M is split off and
// the second is not, which gives "ACTUAL_MM".
std::string GObjectStyleName(std::string_view name, char separator, bool upper) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i > 0 && IsUpper(c)) {
      const bool afterLower = !IsUpper(name[i - 1]);
      const bool beforeLower = i + 1 < name.size() && IsLower(name[i + 1]);
      if (afterLower || beforeLower) out += separator;
    }
    const auto u = static_cast<unsigned char>(c);
    out += static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
  }
  return out;
}

GType EnumType(const vcl::TEnumInfo& info) {
  // Registration is once per type, whichever thread asks first.
  static std::mutex lock;
  // Held across both the lookup by name and the registration. Otherwise two threads could each
  // find the name unknown and both try to register it.
  const std::lock_guard guard(lock);
  return RegisterEnum(info);
}

// The alpha is fixed at 1, which is what ReadColor demands, so a colour read from a property can
// be set again. The channels survive the trip too: 128 becomes about 0.502, and Round255 turns
// that back into 128.
GdkRGBA ToRGBA(vcl::TColor color) {
  const vcl::TColor rgb = vcl::ColorToRGB(color);
  return GdkRGBA{static_cast<float>(vcl::GetRValue(rgb) / 255.0),
                 static_cast<float>(vcl::GetGValue(rgb) / 255.0),
                 static_cast<float>(vcl::GetBValue(rgb) / 255.0), 1.0f};
}

// Most rows give one entry, but Font gives three, and Object properties other than Font give none.
// `lengthName` says which of Width and Height runs along the axis.
std::vector<TEntry> MakeEntries(std::span<const vcl::TPropInfo> table, const vcl::TControl& sample,
                                std::string_view lengthName) {
  // With G_PARAM_EXPLICIT_NOTIFY, setting a property does not send "notify" by itself; the class
  // has to send it when the value really changes.
  constexpr auto kFlags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                   G_PARAM_EXPLICIT_NOTIFY);
  constexpr auto kReadOnly =
      static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS | G_PARAM_EXPLICIT_NOTIFY);
  std::vector<TEntry> entries;
  for (const vcl::TPropInfo& prop : table) {
    if (std::find(std::begin(kLeftOut), std::end(kLeftOut), prop.Name) != std::end(kLeftOut))
      continue;
    const std::string name = GObjectStyleName(prop.Name);
    if (prop.Name == "Width" || prop.Name == "Height") {
      // With `lengthName` "Width", Width becomes the read-only length, and Height the writable
      // thickness from 1 to 32767 with the sample's height as default.
      const bool length = prop.Name == lengthName;
      const auto value = static_cast<gint>(std::get<std::int64_t>(vcl::GetPropValue(sample, prop)));
      TEntry e{length ? TEntryKind::Length : TEntryKind::Thickness, &prop, nullptr};
      e.Spec =
          length ? g_param_spec_int(g_intern_string(name.c_str()), "Length",
                                    "The ruler's length: its allocation", 0, G_MAXINT, 0, kReadOnly)
                 : g_param_spec_int(g_intern_string(name.c_str()), "Thickness",
                                    "The natural size across", 1, G_MAXINT16, value, kFlags);
      entries.push_back(e);
      continue;
    }
    if (prop.Kind == vcl::TPropKind::Object) {
      if (prop.Name != "Font") continue;
      // As GtkFontChooser has them: the text for .ui files, the description for code.
      entries.push_back(
          {TEntryKind::FontText, &prop,
           g_param_spec_string("font", "Font", "The labels' family and size in points, as text",
                               "arial 6", kFlags)});
      entries.push_back({TEntryKind::FontDescription, &prop,
                         g_param_spec_boxed("font-desc", "Font", "The labels' family and size",
                                            PANGO_TYPE_FONT_DESCRIPTION, kFlags)});
      entries.push_back({TEntryKind::FontColor, &prop,
                         g_param_spec_boxed("font-color", "Font.Color", "The labels' colour",
                                            GDK_TYPE_RGBA, kFlags)});
      continue;
    }
    // 1 marks the starting end of the custom range, 2 the far end and 0 everything else, the same
    // for X and Y.
    const int rangeEnd = prop.Name == "XMin" || prop.Name == "YMin"   ? 1
                         : prop.Name == "XMax" || prop.Name == "YMax" ? 2
                                                                      : 0;
    entries.push_back({TEntryKind::Table, &prop, TableSpec(prop, sample, name, kFlags), rangeEnd});
  }
  return entries;
}

// Reduces what a property shows to a plain value. Both font entries give the same text, and
// colours go through ColorToRGB as they do in GetValue, so two colour values that resolve to the
// same RGB count as the same.
TShownValue ShownValue(const TEntry& entry, const vcl::TControl& ruler, int thickness) {
  switch (entry.Kind) {
    case TEntryKind::FontDescription:
    case TEntryKind::FontText:
      return FontText(ruler.Font());
    case TEntryKind::FontColor:
      return std::int64_t{vcl::ColorToRGB(ruler.Font().Color())};
    case TEntryKind::Thickness:
      return std::int64_t{thickness};
    case TEntryKind::Length:
    case TEntryKind::Table:
      break;
  }
  // Length has no case of its own: it is read from the ruler's Width or Height through the entry's
  // table row.
  const vcl::TPropValue value = vcl::GetPropValue(ruler, *entry.Prop);
  if (entry.Prop->Kind == vcl::TPropKind::Color)
    return std::int64_t{vcl::ColorToRGB(static_cast<vcl::TColor>(std::get<std::int64_t>(value)))};
  return value;
}

// Expects `value` to be initialised already with the type of the entry's spec, as GObject does
// before it asks for a property.
void GetValue(const TEntry& entry, const vcl::TControl& ruler, int thickness, GValue* value) {
  switch (entry.Kind) {
    case TEntryKind::FontDescription:
    case TEntryKind::FontText: {
      PangoFontDescription* d = pango_font_description_new();
      pango_font_description_set_family(d, ruler.Font().Name().c_str());
      // Pango counts in 1/PANGO_SCALE of a point, so 6 points are stored as 6144.
      pango_font_description_set_size(d, ruler.Font().Size() * PANGO_SCALE);
      // Ownership differs between the branches. The text is a new string handed to the GValue, so
      // the description is freed here; in the other branch the GValue takes over the description
      // itself, and freeing it would leave a dangling pointer.
      if (entry.Kind == TEntryKind::FontText) {
        g_value_take_string(value, pango_font_description_to_string(d));
        pango_font_description_free(d);
      } else {
        g_value_take_boxed(value, d);
      }
      return;
    }
    case TEntryKind::FontColor: {
      const GdkRGBA rgba = ToRGBA(ruler.Font().Color());
      // The GValue makes its own copy, so a local variable will do.
      g_value_set_boxed(value, &rgba);
      return;
    }
    case TEntryKind::Thickness:
      g_value_set_int(value, thickness);
      return;
    case TEntryKind::Length:
    case TEntryKind::Table:
      break;
  }
  const vcl::TPropValue v = vcl::GetPropValue(ruler, *entry.Prop);
  // The kind decides which alternative the variant must hold: integers, enumerations and colours
  // are all std::int64_t. A mismatch would make std::get throw.
  switch (entry.Prop->Kind) {
    case vcl::TPropKind::Real:
      g_value_set_double(value, std::get<double>(v));
      return;
    case vcl::TPropKind::Integer:
      g_value_set_int(value, static_cast<gint>(std::get<std::int64_t>(v)));
      return;
    case vcl::TPropKind::Boolean:
      g_value_set_boolean(value, std::get<bool>(v));
      return;
    case vcl::TPropKind::Enumeration:
      g_value_set_enum(value, static_cast<gint>(std::get<std::int64_t>(v)));
      return;
    case vcl::TPropKind::Color: {
      const GdkRGBA rgba = ToRGBA(static_cast<vcl::TColor>(std::get<std::int64_t>(v)));
      g_value_set_boxed(value, &rgba);
      return;
    }
    case vcl::TPropKind::String:
      g_value_set_string(value, std::get<std::string>(v).c_str());
      return;
    case vcl::TPropKind::Object:
      return;
  }
}

namespace {

std::optional<vcl::TColor> ReadColor(const GValue* value, const char* typeName,
                                     const GParamSpec* spec) {
  const auto* rgba = static_cast<const GdkRGBA*>(g_value_get_boxed(value));
  if (!rgba) {
    Warn(typeName, spec, "a colour is needed, not NULL");
    return std::nullopt;
  }
  // Checked before the alpha and the rounding: NaN would pass the `< 1.0f` test below and then
  // reach Round255.
  for (const float channel : {rgba->red, rgba->green, rgba->blue, rgba->alpha}) {
    if (!std::isfinite(channel)) {
      Warn(typeName, spec, "a colour's channels must be numbers, not " + std::to_string(channel));
      return std::nullopt;
    }
  }
  // An alpha above 1 is accepted as opaque.
  if (rgba->alpha < 1.0f) {
    Warn(typeName, spec,
         "the rulers draw in opaque colours only, and the alpha is " + std::to_string(rgba->alpha));
    return std::nullopt;
  }
  return vcl::RGB(Round255(rgba->red), Round255(rgba->green), Round255(rgba->blue));
}

// The last word of a font's text when it reads as a number (with or without a
// "px" after it), as the size that text meant to give.
std::optional<std::string> TrailingNumber(const char* text) {
  // "Sans 12.5px, " is first stripped to "Sans 12.5px"; the last word is "12.5px", the number
  // tried is "12.5", and the word is returned with its suffix for the warning. Text without a
  // separator is taken as one word.
  std::string_view t(text);
  while (!t.empty() && (std::isspace(static_cast<unsigned char>(t.back())) || t.back() == ','))
    t.remove_suffix(1);
  const std::size_t start = t.find_last_of(" \t,");
  std::string word(start == std::string_view::npos ? t : t.substr(start + 1));
  std::string number = word;
  if (number.size() > 2 && number.ends_with("px")) number.resize(number.size() - 2);
  if (number.empty()) return std::nullopt;
  char* end = nullptr;
  g_ascii_strtod(number.c_str(), &end);
  // The whole word has to be a number: for "3D" parsing stops at the D, so it counts as part of a
  // family name.
  if (end == number.c_str() || *end != '\0') return std::nullopt;
  return word;
}

}  // namespace

// Fills one field of the request: Thickness, Font or Value. The ruler is read only as the starting
// point for font changes. No result means there is nothing to apply.
std::optional<TRequest> ReadValue(const TEntry& entry, const vcl::TControl& ruler,
                                  const GValue* value, const char* typeName) {
  TRequest request;
  switch (entry.Kind) {
    case TEntryKind::Length:
      return std::nullopt;
    case TEntryKind::Thickness:
      // The spec already limits this to 1..32767, and GObject applies that range to values set
      // through g_object_set.
      request.Thickness = g_value_get_int(value);
      return request;
    case TEntryKind::FontColor: {
      const std::optional<vcl::TColor> color = ReadColor(value, typeName, entry.Spec);
      if (!color) return std::nullopt;
      // Works on a copy of the ruler's font, so its name and size carry over.
      vcl::TFont font = ruler.Font();
      font.SetColor(*color);
      request.Font = font;
      return request;
    }
    case TEntryKind::FontDescription:
    case TEntryKind::FontText: {
      // Owns a description parsed from text. One that arrives boxed still belongs to the GValue,
      // and `d` merely borrows it.
      std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> parsed(
          nullptr, pango_font_description_free);
      const auto* d = static_cast<const PangoFontDescription*>(nullptr);
      if (entry.Kind == TEntryKind::FontText) {
        const char* text = g_value_get_string(value);
        if (text) parsed.reset(pango_font_description_from_string(text));
        d = parsed.get();
        // Pango reads a size it cannot take ("Sans -5", "Sans 2147483647") as
        // part of the family's name.
        if (d && !(pango_font_description_get_set_fields(d) & PANGO_FONT_MASK_SIZE)) {
          // For "Sans -5" the size is unset and the last word is a number, so the text is refused
          // rather than taken as an odd family name. "DejaVu Sans" ends in no number and goes on,
          // leaving the size alone. `text` cannot be null here, since `d` was parsed from it.
          if (const std::optional<std::string> number = TrailingNumber(text)) {
            Warn(typeName, entry.Spec,
                 "\"" + *number +
                     "\" is not a size the rulers take: a whole, positive number of points");
            return std::nullopt;
          }
        }
      } else {
        d = static_cast<const PangoFontDescription*>(g_value_get_boxed(value));
      }
      if (!d) {
        Warn(typeName, entry.Spec, "a font description is needed, not NULL");
        return std::nullopt;
      }
      // Only the fields the description sets are replaced: "Sans" alone changes the family and
      // keeps the ruler's size. Other fields, such as weight or style, are not looked at.
      vcl::TFont font = ruler.Font();
      const PangoFontMask set = pango_font_description_get_set_fields(d);
      if (set & PANGO_FONT_MASK_FAMILY) {
        const char* family = pango_font_description_get_family(d);
        if (!family || !*family) {
          Warn(typeName, entry.Spec, "the font description names no family");
          return std::nullopt;
        }
        font.SetName(family);
      }
      if (set & PANGO_FONT_MASK_SIZE) {
        const gint size = pango_font_description_get_size(d);
        // Has to come before the test for whole points, because an absolute size such as that of
        // "12px" is in device units and could pass it.
        if (pango_font_description_get_size_is_absolute(d)) {
          Warn(typeName, entry.Spec, "the rulers take a size in points, not in device units");
          return std::nullopt;
        }
        // 12 points are 12288 Pango units and divide evenly by 1024; 10.5 points are 10752, which
        // leaves 512, and are refused.
        if (size % PANGO_SCALE != 0 || size <= 0) {
          Warn(typeName, entry.Spec,
               "the rulers take a whole, positive number of points, not " +
                   std::to_string(static_cast<double>(size) / PANGO_SCALE));
          return std::nullopt;
        }
        font.SetSize(size / PANGO_SCALE);
      }
      request.Font = font;
      return request;
    }
    case TEntryKind::Table:
      break;
  }
  switch (entry.Prop->Kind) {
    case vcl::TPropKind::Real: {
      const double v = g_value_get_double(value);
      // The spec's range does not stop NaN, because it compares neither below the minimum nor
      // above the maximum. Infinities pass on purpose.
      if (std::isnan(v)) {
        Warn(typeName, entry.Spec, "NaN is not a value the ruler takes");
        return std::nullopt;
      }
      request.Value = v;
      return request;
    }
    case vcl::TPropKind::Integer:
      request.Value = std::int64_t{g_value_get_int(value)};
      return request;
    case vcl::TPropKind::Boolean:
      // A gboolean is an int; the comparison yields a real bool, the type GetValue expects to find
      // for this kind.
      request.Value = g_value_get_boolean(value) != FALSE;
      return request;
    case vcl::TPropKind::Enumeration:
      request.Value = std::int64_t{g_value_get_enum(value)};
      return request;
    case vcl::TPropKind::Color: {
      const std::optional<vcl::TColor> color = ReadColor(value, typeName, entry.Spec);
      if (!color) return std::nullopt;
      request.Value = std::int64_t{*color};
      return request;
    }
    case vcl::TPropKind::String: {
      const char* s = g_value_get_string(value);
      if (!s) {
        Warn(typeName, entry.Spec, "a text is needed, not NULL");
        return std::nullopt;
      }
      request.Value = std::string(s);
      return request;
    }
    case vcl::TPropKind::Object:
      break;
  }
  // Object properties end here without a warning; MakeEntries creates no Table entry for them.
  return std::nullopt;
}

}  // namespace vkrulers::gtk::detail
