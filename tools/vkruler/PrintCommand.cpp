// `vkruler print`: every ruler of a form, the demo or one ruler, printed with
// the rulers' own Print on one page of one job: of a PDF printer writing a
// file, or of a CUPS destination.
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandSupport.h"
#include "Commands.h"
#include "CupsModule.h"
#include "PrintTargets.h"
#include "PrinterCorrections.h"
#include "vcl/Arithmetic.h"
#include "vcl/NumberText.h"
#include "vcl/Printer.h"
#include "vcl/PropertyText.h"
#if VKRULER_HAS_CAIRO
#include "vcl/backends/PdfPrinter.h"
#endif
#include "vkrulers/FormPrinting.h"
#include "vkrulers/RulerMapping.h"
#include "vkrulers/VkRulers.h"

namespace vkruler {
namespace {

#if VKRULER_HAS_CAIRO
using vcl::cairo::TPaper;
using vcl::cairo::TPdfPrinterSettings;

// The fewest control pixels a --length ruler may have: fewer hold no scale
// worth printing, and each pixel is a coarse step of the length.
constexpr std::int64_t kMinLengthPixels = 10;

using TDpi = std::pair<int, int>;

// --dpi N, or --dpi X,Y and --dpi XxY (as vkruler printers writes it).
TDpi ParseDpi(std::string_view text) {
  const auto one = [&](std::string_view part) {
    const std::optional<std::int32_t> dpi = vcl::Int32FromText(part);
    if (!dpi || *dpi < vcl::cairo::kMinPrinterDpi || *dpi > vcl::cairo::kMaxPrinterDpi) {
      throw EBadArgument("--dpi " + vcl::QuotedText(text) +
                         ": expected N, X,Y or XxY, whole numbers of dots per inch from " +
                         std::to_string(vcl::cairo::kMinPrinterDpi) + " to " +
                         std::to_string(vcl::cairo::kMaxPrinterDpi));
    }
    return static_cast<int>(*dpi);
  };
  const std::size_t split = text.find_first_of(",x");
  if (split == std::string_view::npos) {
    const int dpi = one(text);
    return {dpi, dpi};
  }
  return {one(text.substr(0, split)), one(text.substr(split + 1))};
}

TPaper ParsePaper(std::string_view text) {
  if (const std::optional<TPaper> paper = vcl::cairo::PaperFromName(text)) return *paper;
  throw EBadArgument("--paper " + vcl::QuotedText(text) +
                     ": unknown paper; the papers are a4 and letter");
}

std::string Millimetres(double mm) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(mm < 100 ? 2 : 1);
  text << mm << " mm";
  return text.str();
}

using vkrulers::TRulerRef;

bool IsVertical(TRulerRef ruler) {
  return ruler.Axis() == vkrulers::TRulerAxis::Vertical;
}

// The scale of the printing passes on the page, as the rulers' library works it out.
class TPageGeometry {
 public:
  TPageGeometry(const vcl::TPrinterCaps& caps, int screenWidth)
      : FCaps(caps), FScreenWidth(screenWidth), FScale(vkrulers::PrintScale(caps, screenWidth)) {}

  const vcl::TPrinterCaps& Caps() const { return FCaps; }
  // Device pixels per control pixel along a ruler in a printing pass, and the
  // pixels per inch its inch and millimetre ticks are spaced by: across the
  // page for a THRuler, down the page for a TVRuler.
  double DeviceScaleAlong(bool vertical) const {
    return vertical ? FScale.DeviceScaleY : FScale.DeviceScale;
  }
  int PixelsPerInchAlong(bool vertical) const {
    return vertical ? FScale.PixelsPerInchY : FScale.PixelsPerInch;
  }
  // The printed rectangle of `ruler` at its offsets, in device pixels.
  vkrulers::TPrintPlacement Placement(const vkrulers::TPrintedRuler& ruler) const {
    return vkrulers::PrintPlacement(ruler.Ruler, ruler.XOffset, ruler.YOffset, FCaps, FScreenWidth);
  }

 private:
  vcl::TPrinterCaps FCaps;
  int FScreenWidth;
  vkrulers::TPrintScale FScale;
};

// Sizes the --new ruler so that it prints `length` long: its ticks are spaced
// by LOGPIXELSX (a TVRuler's by LOGPIXELSY) in a printing pass and its extent
// is DeviceScale (a TVRuler's DeviceScaleY) device pixels per control pixel. The scale's loop never
// draws a tick on the ruler's far edge, so the ruler gets the fewest control pixels that reach
// beyond the length: the tick that ends the length is drawn. Returns the length the ruler has on
// paper, in millimetres.
double SizeToLength(const vkrulers::TPrintedRuler& ruler, const TLength& length,
                    const TPageGeometry& page, std::string_view paperName, bool destination,
                    bool tiled) {
  const vcl::TPrinterCaps& caps = page.Caps();
  const bool vertical = IsVertical(ruler.Ruler);
  const double scale = page.DeviceScaleAlong(vertical);
  const int ppi = page.PixelsPerInchAlong(vertical);
  const double devicePixels = length.Millimetres * ppi / kMillimetresPerInch;
  const double controlPixels = devicePixels / scale;
  // Anything this long runs off every page; the check below says so.
  const std::int64_t pixels = controlPixels < std::numeric_limits<std::int32_t>::max() - 1
                                  ? vcl::Trunc(controlPixels) + 1
                                  : std::numeric_limits<std::int32_t>::max();
  if (pixels < kMinLengthPixels) {
    // The shortest length that makes kMinLengthPixels: Trunc(pixels) + 1 of them.
    const double shortest =
        static_cast<double>(kMinLengthPixels - 1) * scale / ppi * kMillimetresPerInch;
    throw EBadArgument("--length " + length.Text + ": a ruler " + Millimetres(length.Millimetres) +
                       " long is " + std::to_string(pixels) + (pixels == 1 ? " pixel" : " pixels") +
                       " of the screen, and one needs " + std::to_string(kMinLengthPixels) +
                       " at least: give " + Millimetres(std::ceil(shortest * 100) / 100) +
                       " or more");
  }
  const double start = vertical ? ruler.YOffset : ruler.XOffset;
  const double startMM = start * kMillimetresPerInch;
  const double printedMM = static_cast<double>(pixels) * scale / ppi * kMillimetresPerInch;
  const double paperMM = (vertical ? caps.VertRes : caps.HorzRes) * kMillimetresPerInch /
                         (vertical ? caps.LogPixelsY : caps.LogPixelsX);
  if (start < 0 || pixels >= std::numeric_limits<std::int32_t>::max() ||
      (!tiled && startMM + printedMM > paperMM + 1e-9)) {
    // A destination's page is its printable area: offsets count from its margins.
    const std::string edge =
        std::string(vertical ? "top" : "left") + (destination ? " margin" : " edge");
    throw EBadArgument("--length " + length.Text + ": a ruler " + Millimetres(length.Millimetres) +
                       " long, " + Millimetres(startMM) + " from the " + edge +
                       ", does not fit on the " + Millimetres(paperMM) + " of " +
                       std::string(paperName) + (destination ? " inside its margins" : " paper") +
                       " (move it with --set " + (vertical ? "Top" : "Left") +
                       "=PIXELS, choose other " + (destination ? "--media" : "--paper") +
                       ", or print it over several pages with --tile)");
  }
  vcl::TControl& control = ruler.Ruler.Control();
  if (vertical) {
    control.SetHeight(static_cast<std::int32_t>(pixels));
  } else {
    control.SetWidth(static_cast<std::int32_t>(pixels));
  }
  return printedMM;
}

bool SetsProperty(const std::vector<std::string>& settings, std::string_view name) {
  for (const std::string& s : settings) {
    if (s.starts_with(name) && s.size() > name.size() && s[name.size()] == '=') return true;
  }
  return false;
}

TPrintTarget PdfTarget(const TPrintOptions& options) {
  const std::filesystem::path output = options.Output;
  std::string extension = output.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A device or a FIFO (/dev/null, a pipe) gets the PDF whatever its name.
  struct stat node {};
  const bool special =
      ::stat(output.c_str(), &node) == 0 && !S_ISREG(node.st_mode) && !S_ISDIR(node.st_mode);
  if (extension != ".pdf" && !special) {
    throw EBadArgument("-o " + options.Output +
                       ": the printer writes PDF; name the file OUT.pdf (a device or FIFO "
                       "takes it under any name)");
  }
  TPdfPrinterSettings settings;
  settings.Paper = ParsePaper(options.Paper);
  std::tie(settings.DpiX, settings.DpiY) = ParseDpi(options.Dpi);
  settings.OutputFile = output;
  TPrintTarget target;
  target.Caps = vcl::cairo::PdfPrinterCaps(settings);
  target.PaperName = vcl::cairo::PaperInfo(settings.Paper).Name;
  target.Backend = std::make_unique<vcl::cairo::TPdfPrinter>(settings);
  target.Sent = [output = options.Output](std::ostream& note) { note << "wrote " << output; };
  return target;
}

// How --tile lays one ruler longer than the page over several pages, along
// its axis, in device pixels: page p shows the ruler shifted back by p steps
// of a page less the overlap, a whole number of pixels, so that each tick
// lies at the same distance from the ruler's start on every page.
struct TTiling {
  bool Vertical = false;
  std::int64_t Start = 0;    // the ruler's first pixel on the first page
  std::int64_t Length = 0;   // of a page
  std::int64_t Overlap = 0;  // of each page with the next
  int Pages = 1;
  std::int64_t Step() const { return Length - Overlap; }
};

constexpr double kTileOverlapMM = 10;
constexpr int kMostTiles = 500;

TTiling TilingFor(const vkrulers::TPrintedRuler& ruler, const TPageGeometry& page) {
  TTiling t;
  t.Vertical = IsVertical(ruler.Ruler);
  const vcl::TPrinterCaps& caps = page.Caps();
  const vkrulers::TPrintPlacement placement = page.Placement(ruler);
  t.Length = t.Vertical ? caps.VertRes : caps.HorzRes;
  t.Overlap = vcl::Round(kTileOverlapMM * (t.Vertical ? caps.LogPixelsY : caps.LogPixelsX) /
                         kMillimetresPerInch);
  t.Start = t.Vertical ? placement.OffsetY : placement.OffsetX;
  const double end = t.Vertical ? placement.Bottom : placement.Right;
  const std::string along = t.Vertical ? "Top" : "Left";
  if (t.Step() < t.Overlap) {
    throw EBadArgument("--tile: the page is too short for pages that overlap by " +
                       Millimetres(kTileOverlapMM));
  }
  if (t.Start < 0 || t.Start >= t.Step()) {
    throw EBadArgument(
        "--tile: the ruler must start on the first page, before its overlap with "
        "the next (move it with --set " +
        along + "=PIXELS)");
  }
  // A page takes up to half a pixel beyond its edge, as for one page.
  const double beyond = end - 0.5 - static_cast<double>(t.Length);
  const double pages = beyond <= 0 ? 1 : 1 + std::ceil(beyond / static_cast<double>(t.Step()));
  if (pages > kMostTiles) {
    throw EBadArgument("--tile: the ruler would take more than " + std::to_string(kMostTiles) +
                       " pages");
  }
  t.Pages = static_cast<int>(pages);
  return t;
}

// The marks that show where pages join, across the ruler's axis beside it:
// where the next page's first mark goes, and where this one's lies.
void DrawTileMarks(vcl::TCanvas& canvas, const TTiling& t, int page,
                   const vkrulers::TPrintPlacement& placement, const vcl::TPrinterCaps& caps) {
  const auto mm = [&](double v, bool alongY) {
    return vcl::Round(v * (alongY ? caps.LogPixelsY : caps.LogPixelsX) / kMillimetresPerInch);
  };
  // Across the axis: the ruler's near and far edges.
  const std::int64_t nearEdge = t.Vertical ? placement.OffsetX : placement.OffsetY;
  const std::int64_t farEdge = vcl::Round(t.Vertical ? placement.Right : placement.Bottom);
  const bool crossY = !t.Vertical;
  canvas.Pen().SetColor(vcl::clBlack);
  canvas.Brush().SetColor(vcl::clBlack);
  canvas.Brush().SetStyle(vcl::bsSolid);
  const auto mark = [&](std::int64_t at) {
    const std::int64_t half = std::max<std::int64_t>(1, mm(0.15, !crossY));
    for (const auto& [from, to] : {std::pair{nearEdge - mm(6, crossY), nearEdge - mm(1, crossY)},
                                   std::pair{farEdge + mm(1, crossY), farEdge + mm(6, crossY)}}) {
      if (t.Vertical) {
        canvas.Rectangle(from, at - half, to, at + half);
      } else {
        canvas.Rectangle(at - half, from, at + half, to);
      }
    }
  };
  const std::int64_t join = t.Overlap / 2;
  if (page > 0) mark(join);
  if (page + 1 < t.Pages) mark(t.Step() + join);

  std::string text = "page " + std::to_string(page + 1) + " of " + std::to_string(t.Pages);
  if (page > 0) {
    text += ": lay its first marks over the last marks of page " + std::to_string(page);
  }
  canvas.Font().SetSize(8);
  canvas.Font().SetColor(vcl::clBlack);
  canvas.Brush().SetStyle(vcl::bsClear);
  if (t.Vertical) {
    canvas.TextOut(farEdge + mm(8, false), mm(2, true), text);
  } else {
    canvas.TextOut(mm(2, false), std::max<std::int64_t>(0, nearEdge - mm(11, true)), text);
  }
  canvas.Brush().SetStyle(vcl::bsSolid);
}

// Prints `ruler` over the pages of `t` in one job of `printer`.
void PrintTiles(const vkrulers::TPrintedRuler& ruler, const TTiling& t, const TPageGeometry& page,
                vcl::TPrinter& printer) {
  // The offset's pixels per inch along the axis, as Print converts it.
  const auto at = [&](double inches) {
    vkrulers::TPrintedRuler moved = ruler;
    (t.Vertical ? moved.YOffset : moved.XOffset) = inches;
    return moved;
  };
  const auto offset = [&](const vkrulers::TPrintedRuler& r) {
    const vkrulers::TPrintPlacement p = page.Placement(r);
    return std::int64_t{t.Vertical ? p.OffsetY : p.OffsetX};
  };
  const double perInch = static_cast<double>(offset(at(1)) - offset(at(0)));
  try {
    for (int p = 0; p < t.Pages; ++p) {
      const std::int64_t start = t.Start - p * t.Step();
      const vkrulers::TPrintedRuler piece = at(static_cast<double>(start) / perInch);
      if (offset(piece) != start) {
        throw std::logic_error("--tile: page " + std::to_string(p + 1) +
                               " cannot put the ruler at pixel " + std::to_string(start));
      }
      if (p > 0) printer.NewPage();
      piece.Ruler.Print(piece.XOffset, piece.YOffset, p == 0, false);
      DrawTileMarks(printer.Canvas(), t, p, page.Placement(piece), page.Caps());
    }
    printer.EndDoc();
  } catch (...) {
    printer.Abort();
    throw;
  }
}

// A destination's printer, at `dpi` or, without one, at --dpi or its own.
TPrintTarget CupsTarget(const TPrintOptions& options, std::optional<TDpi> dpi = {}) {
  if (options.MediaGiven && options.Media.empty()) {
    throw EBadArgument(
        "--media \"\": an empty name names no media; leave --media out for the "
        "destination's default");
  }
  TCupsRequest request;
  request.Destination = *options.Printer;
  request.Media = options.Media;
  if (dpi) {
    request.Dpi = dpi;
  } else if (options.DpiGiven) {
    request.Dpi = ParseDpi(options.Dpi);
  }
  // The destination says how many copies it takes.
  const std::optional<std::int32_t> copies = vcl::Int32FromText(options.Copies);
  if (!copies) {
    throw EBadArgument("--copies " + vcl::QuotedText(options.Copies) +
                       ": expected a whole number of copies");
  }
  request.Copies = *copies;
  if (!options.NoCorrection) {
    request.Correction = [](const std::string& destination, TDpi at) {
      std::optional<std::pair<double, double>> found;
      if (const std::optional<TCorrection> c = StoredCorrection(destination, at)) {
        found.emplace(c->X, c->Y);
      }
      return found;
    };
  }
  return CupsCommands("send to --printer").Target(request);
}

// The millimetre scales of `rulers` at `dpi` (across, down): each ruler's
// error at the resolution along it (see vkrulers::LengthScaleError).
struct TScaleError {
  const vkrulers::TPrintedRuler* Ruler;
  int PixelsPerInch;
  double Error;
};
std::vector<TScaleError> MillimetreErrors(const std::vector<vkrulers::TPrintedRuler>& rulers,
                                          TDpi dpi) {
  std::vector<TScaleError> errors;
  for (const vkrulers::TPrintedRuler& ruler : rulers) {
    const vkrulers::TLengthUnits units =
        ruler.Ruler.Visit([](const auto& r) { return r.LengthUnits(); });
    if (units != vkrulers::luActualMM) continue;
    const int ppi = IsVertical(ruler.Ruler) ? dpi.second : dpi.first;
    const std::optional<double> error = vkrulers::LengthScaleError(units, ppi);
    errors.push_back({&ruler, ppi, error ? *error : std::numeric_limits<double>::infinity()});
  }
  return errors;
}

// Among a destination's resolutions, the one whose millimetre scales are
// truest for `rulers` (the largest error of any of them the least); `current`
// where none is truer, and always when no ruler has a millimetre scale.
TDpi TruestResolution(const std::vector<vkrulers::TPrintedRuler>& rulers,
                      const std::vector<TDpi>& offered, TDpi current) {
  const auto worst = [&](TDpi dpi) {
    double largest = 0;
    for (const TScaleError& e : MillimetreErrors(rulers, dpi))
      largest = std::max(largest, std::abs(e.Error));
    return largest;
  };
  TDpi best = current;
  double bestError = worst(current);
  for (TDpi dpi : offered) {
    const double error = worst(dpi);
    if (error < bestError - 1e-12) {
      best = dpi;
      bestError = error;
    }
  }
  return best;
}

// The largest error of a millimetre scale that the report keeps quiet about.
constexpr double kQuietScaleError = 0.001;

// What the report says of millimetre scales that are off by more than
// kQuietScaleError along their length: the error, and what it adds up to over
// the longest such ruler at each resolution.
std::string MillimetreErrorNote(const std::vector<vkrulers::TPrintedRuler>& rulers,
                                const TPageGeometry& page) {
  const TDpi dpi{page.PixelsPerInchAlong(false), page.PixelsPerInchAlong(true)};
  std::map<int, double> longest;  // millimetres on paper, by resolution along the ruler
  std::map<int, double> errors;
  for (const TScaleError& e : MillimetreErrors(rulers, dpi)) {
    if (!(std::abs(e.Error) > kQuietScaleError) || !std::isfinite(e.Error)) continue;
    const bool vertical = IsVertical(e.Ruler->Ruler);
    const vcl::TControl& c = e.Ruler->Ruler.Control();
    const double mm = (vertical ? c.Height() : c.Width()) * page.DeviceScaleAlong(vertical) /
                      e.PixelsPerInch * kMillimetresPerInch;
    longest[e.PixelsPerInch] = std::max(longest[e.PixelsPerInch], mm);
    errors[e.PixelsPerInch] = e.Error;
  }
  std::ostringstream note;
  note.setf(std::ios::fixed);
  for (const auto& [ppi, mm] : longest) {
    const double error = errors[ppi];
    note.precision(2);
    note << "; at " << ppi << " dpi the millimetre scale runs " << std::abs(error) * 100 << " % "
         << (error > 0 ? "long" : "short") << " (5 mm ticks " << vcl::Round(ppi / 5.08)
         << " pixels apart): " << Millimetres(std::abs(mm * error / (1 + error))) << " over "
         << Millimetres(mm);
  }
  return note.str();
}

// The screen width that --screen-width asks for on `caps`: "page" makes the
// screen as wide as the paper at the screen's resolution, so that a form
// prints at the size it has on the screen.
std::optional<int> ScreenWidthFor(const TScreenOptions& screen, const vcl::TPrinterCaps& caps) {
  if (screen.Width != "page") return std::nullopt;
  const int ppi = ScreenPixelsPerInch(screen);
  const std::int64_t width = vkrulers::TrueSizeScreenWidth(caps, ppi);
  if (width > kMaxScreenWidth) {
    throw EBadArgument("--screen-width page: the paper is " + std::to_string(width) +
                       " pixels wide at --screen-ppi " + std::to_string(ppi) +
                       ", more than the widest screen of " + std::to_string(kMaxScreenWidth));
  }
  return static_cast<int>(width);
}

void Print(const TPrintOptions& options) {
  // Every argument is read before anything is drawn, so that a bad one writes nothing.
  if (options.Printer && !options.Output.empty()) {
    throw EBadArgument("-o and --printer: give one, the file or the destination");
  }
  if (!options.Printer && options.Output.empty()) {
    throw EBadArgument("say where the page goes: -o OUT.pdf, or --printer [NAME]");
  }
  TPrintTarget target = options.Printer ? CupsTarget(options) : PdfTarget(options);

  std::optional<TLength> length;
  if (options.LengthGiven) {
    length = ParseLength("--length", options.Length);
    const std::string along = options.Form.NewClass == "TVRuler" ? "Height" : "Width";
    if (SetsProperty(options.Form.Settings, along)) {
      throw EBadArgument("--length sets the ruler's " + along + "; leave out --set " + along);
    }
  }

  vcl::TScreen screen = CommandScreen(options.Screen, ScreenWidthFor(options.Screen, target.Caps));
  auto printer = std::make_unique<vcl::TPrinter>(std::move(target.Backend));
  const TCommandForm source =
      MakeCommandForm(options.Form, vcl::TPaintContext(screen, printer.get()));
  const std::vector<vkrulers::TPrintedRuler> rulers = vkrulers::PrintableRulers(*source.Form);
  if (rulers.empty()) {
    throw EBadArgument(options.Form.FormFile.empty()
                           ? "the ruler is not visible, so there is nothing to print"
                           : options.Form.FormFile + ": the form has no visible ruler to print");
  }
  // A destination asked for no resolution prints at the one its millimetre
  // scales are truest at.
  bool truest = false;
  if (options.Printer && !options.DpiGiven && target.Resolutions.size() > 1) {
    const TDpi chosen = TruestResolution(rulers, target.Resolutions, target.Resolution);
    if (chosen != target.Resolution) {
      target = CupsTarget(options, chosen);
      screen = CommandScreen(options.Screen, ScreenWidthFor(options.Screen, target.Caps));
      auto next = std::make_unique<vcl::TPrinter>(std::move(target.Backend));
      source.Form->SetPaintContext(vcl::TPaintContext(screen, next.get()));
      printer = std::move(next);
      truest = true;
    }
  }
  const vcl::TPrinterCaps& caps = target.Caps;
  const std::string_view paperName = target.PaperName;
  const TPageGeometry page(caps, screen.Width());

  std::optional<double> printedMM;
  if (length) {
    printedMM = SizeToLength(rulers.front(), *length, page, paperName, options.Printer.has_value(),
                             options.Tile);
  }

  std::optional<TTiling> tiling;
  if (options.Tile) {
    if (rulers.size() != 1) {
      throw EBadArgument("--tile prints one ruler over several pages, and the form has " +
                         std::to_string(rulers.size()) + " visible rulers");
    }
    tiling = TilingFor(rulers.front(), page);
  }
  // Where the rulers land, as PrintForm will put them: a ruler beyond every
  // page the printer can address is a bad argument, before anything is written.
  vkrulers::TFormPrintOptions printing;
  printing.ScreenWidth = screen.Width();
  printing.Printer = printer.get();
  vkrulers::TFormPrint planned;
  if (!tiling) {
    try {
      planned = vkrulers::PlanFormPrint(*source.Form, printing);
    } catch (const vcl::EIntOverflow& e) {
      throw EBadArgument(e.what());
    }
  }
  for (const vkrulers::TPrintedRuler& ruler : planned.OffPage) {
    Warn("print", Describe(ruler.Ruler.Control()) + " reaches beyond the " +
                      std::string(paperName) + " page; the part beyond the edge is not printed");
  }

  // The job is called after the form, else after its first ruler (its name or its class).
  if (target.SetJobName) {
    const std::string& form = source.Form->Name();
    const vcl::TControl& ruler = rulers.front().Ruler.Control();
    target.SetJobName(!form.empty()           ? form
                      : !ruler.Name().empty() ? ruler.Name()
                                              : std::string(ruler.ClassName()));
  }
  std::ostream& note = NoteStream(options.Output);
  if (tiling) {
    PrintTiles(rulers.front(), *tiling, page, *printer);
  } else {
    vkrulers::PrintForm(*source.Form, printing);
  }

  target.Sent(note);
  note << ": " << rulers.size() << (rulers.size() == 1 ? " ruler" : " rulers") << " on ";
  if (tiling && tiling->Pages > 1) {
    note << tiling->Pages << " " << paperName << " pages, overlapping by "
         << Millimetres(tiling->Overlap * kMillimetresPerInch /
                        (tiling->Vertical ? caps.LogPixelsY : caps.LogPixelsX))
         << ",";
  } else {
    note << "one " << paperName << " page";
  }
  note << " at " << caps.LogPixelsX << " x " << caps.LogPixelsY << " dpi";
  if (truest) note << " (of its resolutions, the one its millimetre scales are truest at)";
  if (target.Correction) {
    note << "; corrected for " << target.Destination << " by " << CorrectionText(*target.Correction)
         << " (stored by vkruler calibrate; --no-correction prints without)";
  }
  if (printedMM) {
    const vcl::TControl& c = rulers.front().Ruler.Control();
    note << "; the " << c.ClassName() << " is "
         << (IsVertical(rulers.front().Ruler) ? c.Height() : c.Width()) << " pixels long, "
         << Millimetres(*printedMM) << " on paper";
  }
  note << MillimetreErrorNote(rulers, page) << '\n';
}

#else
void Print(const TPrintOptions&) {
  throw std::runtime_error(kWithoutCairo);
}
#endif

}  // namespace

std::optional<std::string> EmptyPrintValue(int argc, const char* const* argv) {
  if (argc < 2 || std::string_view(argv[1]) != "print") return std::nullopt;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    // The command line reads both as --printer without a name, which is the
    // default destination: a script's empty variable must not print there.
    const bool empty = arg == "--printer=" || (arg == "--printer" && i + 1 < argc &&
                                               std::string_view(argv[i + 1]).empty());
    if (empty) {
      return std::string(arg == "--printer" ? "--printer \"\"" : "--printer=") +
             ": an empty name names no destination; give --printer alone for the default "
             "destination";
    }
  }
  return std::nullopt;
}

TTargetOptions AddTargetOptions(CLI::App& command, TPrintOptions& options,
                                const std::string& outputHelp) {
  TTargetOptions added;
  added.PrinterName = std::make_shared<std::string>();
  added.Output =
      command.add_option("-o,--output", options.Output, outputHelp)->type_name("OUT.pdf");
  added.Printer =
      command
          .add_option("--printer", *added.PrinterName,
                      "Send the page to this CUPS destination instead of a file; with no name, "
                      "to the default destination (see vkruler printers)")
          ->expected(0, 1)
          ->type_name("[NAME]")
          ->excludes(added.Output);
  command.add_option("--paper", options.Paper, "The paper of the PDF file: a4 or letter")
      ->capture_default_str()
      ->excludes(added.Printer);
  command
      .add_option("--media", options.Media,
                  "With --printer: the destination's media, such as a4, letter or "
                  "iso_a5_148x210mm (default: the destination's own)")
      ->type_name("MEDIA")
      ->each([&options](const std::string&) { options.MediaGiven = true; })
      ->needs(added.Printer);
  command.add_option("--copies", options.Copies, "With --printer: how many copies to print")
      ->type_name("N")
      ->capture_default_str()
      ->needs(added.Printer);
  added.Dpi =
      command
          .add_option(
              "--dpi", options.Dpi,
              "The printer's resolution in dots per inch: N, or X,Y (XxY) for two resolutions "
              "(with --printer, one the destination offers; default: its own, or the truest for "
              "millimetre rulers)")
          ->type_name("N|X,Y|XxY")
          ->capture_default_str();
  return added;
}

std::string CorrectionText(std::pair<double, double> correction) {
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(4);
  text << correction.first << " across and " << correction.second << " down";
  return text.str();
}

void ReadTargetOptions(const TTargetOptions& added, TPrintOptions& options) {
  if (added.Printer->count() > 0) options.Printer = *added.PrinterName;
  options.DpiGiven = added.Dpi->count() > 0;
}

#if VKRULER_HAS_CAIRO
TPrintTarget PrintTargetFor(const TPrintOptions& options, std::optional<std::pair<int, int>> dpi) {
  return options.Printer ? CupsTarget(options, dpi) : PdfTarget(options);
}
#endif

void AddPrintCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "print",
      "Print every ruler of a form with the rulers' own Print, on one page of a PDF file or of a "
      "CUPS destination");
  auto options = std::make_shared<TPrintOptions>();
  AddFormOptions(*command, options->Form);
  const TTargetOptions target = AddTargetOptions(*command, *options, "The PDF file to write");
  command->add_flag("--tile", options->Tile,
                    "Print one ruler longer than the page over as many pages as it takes, each "
                    "page continuing its scale, the pages overlapping by 10 mm with marks to "
                    "lay them by");
  command->add_flag("--no-correction", options->NoCorrection,
                    "With --printer: print without the correction vkruler calibrate stored for "
                    "the destination");
  command
      ->add_option("--length", options->Length,
                   "With --new: size the ruler so that it prints this long, such as 200mm, 20cm or "
                   "8in (its Width, or a TVRuler's Height, is worked out from the page width, "
                   "the screen width and the resolution)")
      ->type_name("LENGTH")
      ->needs(command->get_option("--new"));
  CLI::Option* length = command->get_option("--length");
  AddScreenOptions(*command, options->Screen, true);
  command->footer(
      "A ruler's Left and Top, turned into inches by --screen-ppi, place it on the page; its\n"
      "size is scaled so that a ruler as wide as the screen is as wide as the paper. The\n"
      "screen counts as wide as the paper (--screen-width page, the default), so that a form\n"
      "prints at the size it has on the screen; --screen-width 1920 maps a screen of 1920\n"
      "pixels onto the paper instead.\n"
      "On a destination the page is the printable area of its media: the offsets count\n"
      "from the margins' corner, and nothing is scaled to fit.\n"
      "\n"
      "Examples:\n"
      "  vkruler print -o demo.pdf                         the built-in demo form\n"
      "  vkruler print --new THRuler --set LengthUnits=luActualMM --set Color=clWhite \\\n"
      "      --set Height=100 --set Left=48 --set Top=48 --length 180mm --dpi 508 -o mm.pdf\n"
      "                                                  a true-scale ruler to measure with\n"
      "  vkruler print my.vkform --printer office --media a4 --copies 2\n"
      "                                                  two copies on the office printer\n"
      "Exit status: 0 when the PDF is written or the job sent; 2 for a bad argument or form\n"
      "file, or a setting the destination does not take (nothing is written or sent); 1 when\n"
      "printing fails or the scheduler refuses the job (an earlier file of that name is left\n"
      "as it was; no job is left queued).");
  command->callback([options, target, length] {
    options->LengthGiven = length->count() > 0;
    ReadTargetOptions(target, *options);
    RunCommand("print", [&] { Print(*options); });
  });
}

}  // namespace vkruler
