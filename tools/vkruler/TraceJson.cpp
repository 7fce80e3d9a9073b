/*
 * Turns drawing records and property values into JSON and writes them as lines under a byte limit.
 * A drawing record enters through Record, which picks the RecordJson overload for its type and
 * passes the object to Write; other records go to Write directly. Write is the one place that
 * touches the stream, and its open and full flags decide whether a record is dropped, refused or
 * written. The value functions below it only build JSON and share no state with it.
 */
#include "TraceJson.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "vcl/PropertyText.h"

namespace vkruler::trace {
namespace {

using namespace vcl::recording;

// A drawing colour: "#RRGGBB" after ColorToRGB.
std::string Rgb(vcl::TColor color) {
  return vcl::ColorToText(vcl::ColorToRGB(color));
}
// A missing colour becomes null instead of dropping its key, so records of one kind keep the same
// keys.
Json OptionalRgb(const std::optional<vcl::TColor>& color) {
  return color ? Json(Rgb(*color)) : Json(nullptr);
}

// The members that open a record of a rectangle: `op`, `canvas` and its sides.
Json RectJson(std::string_view op, std::string_view canvas, const vcl::TRect& rect) {
  return {{"op", op},        {"canvas", canvas},    {"left", rect.Left},
          {"top", rect.Top}, {"right", rect.Right}, {"bottom", rect.Bottom}};
}

Json RecordJson(const TLineRecord& r) {
  return {{"op", "line"}, {"canvas", r.Canvas}, {"x0", r.From.X},   {"y0", r.From.Y},
          {"x1", r.To.X}, {"y1", r.To.Y},       {"pen", Rgb(r.Pen)}};
}
Json RecordJson(const TRectRecord& r) {
  // The shared members come first and the colours are appended, which fixes the key order because
  // Json keeps insertion order.
  Json json = RectJson("rect", r.Canvas, r.Rect);
  json["pen"] = OptionalRgb(r.Pen);
  json["brush"] = OptionalRgb(r.Brush);
  return json;
}
Json RecordJson(const TTextRecord& r) {
  return {{"op", "text"},   {"canvas", r.Canvas},    {"x", r.At.X},
          {"y", r.At.Y},    {"text", r.Text},        {"font", r.Font},
          {"size", r.Size}, {"color", Rgb(r.Color)}, {"background", OptionalRgb(r.Background)}};
}
Json RecordJson(const TFrameRecord& r) {
  Json json = RectJson("frame", r.Canvas, r.Rect);
  json["topleft"] = Rgb(r.TopLeft);
  json["bottomright"] = Rgb(r.BottomRight);
  json["width"] = r.Width;
  return json;
}
Json RecordJson(const TJobRecord& r) {
  switch (r.Event) {
    case TJobEvent::Begin:
      return {{"op", "begindoc"}};
    case TJobEvent::End:
      return {{"op", "enddoc"}};
    case TJobEvent::Abort:
      // Abort leaves the switch for the return below, which also gives the function a result on
      // every path.
      break;
  }
  return {{"op", "abortdoc"}};
}

}  // namespace

void TJsonLines::Write(const Json& record) {
  // Tested before FFull, so that clean-up after a full output is dropped quietly; throwing there
  // would leave a destructor.
  if (!FOpen) return;
  if (FFull) throw TOutputLimitReached{};
  // Texts come from the script, which is checked to be UTF-8; the
  // replacement only guards against a byte the platform might add.
  std::string line = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  line += '\n';
  // The newline counts too. FWritten never passes FLimit, so the subtraction cannot wrap, as
  // adding the sizes could. With a limit of 100 and 90 written, a line of 10 bytes fits and one of
  // 11 is refused.
  if (line.size() > FLimit - FWritten) {
    // Kept for later calls: a shorter record that would still fit is refused as well, so the
    // output has no gap in it.
    FFull = true;
    throw TOutputLimitReached{};
  }
  FWritten += line.size();
  FOut << line;
}

void TJsonLines::Record(const TRecord& record) {
  std::visit([this](const auto& r) { Write(RecordJson(r)); }, record);
}

Json RealJson(double value) {
  // JSON has no number for NaN or the infinities, so these go out as text.
  return std::isfinite(value) ? Json(value) : Json(vcl::RealToText(value));
}

// Unlike Rgb, this does not resolve the colour first, so a system colour keeps its name.
Json ColorJson(vcl::TColor color) {
  return vcl::ColorToText(color);
}

Json PropJson(const vcl::TPersistent& object, const vcl::TPropInfo& prop) {
  using vcl::TPropKind;
  if (prop.Kind == TPropKind::Object) {
    Json members = Json::object();
    // An object property without a read accessor shows as an empty object.
    if (!prop.ConstObject) return members;
    const vcl::TPersistent& sub = prop.ConstObject(object);
    for (const vcl::TPropInfo& p : sub.PublishedProperties()) {
      std::string key(p.Name);
      // Keys inside an object property are lower-cased, while Dump writes the outer names as they
      // are. The cast to unsigned char is needed because tolower is undefined for negative values.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      members[key] = PropJson(sub, p);
    }
    return members;
  }
  const vcl::TPropValue value = vcl::GetPropValue(object, prop);
  if (const auto* real = std::get_if<double>(&value)) return RealJson(*real);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  // The other alternatives have returned by now; colours, enumerations and plain integers share
  // this one, and the property's kind tells them apart.
  const std::int64_t number = std::get<std::int64_t>(value);
  if (prop.Kind == TPropKind::Color) return vcl::PropValueToText(prop, value);
  // An ordinal that names no member stays a number.
  if (prop.Kind == TPropKind::Enumeration && prop.Enum) {
    if (const auto name = prop.Enum->NameOf(number)) return std::string(*name);
  }
  return number;
}

}  // namespace vkruler::trace
