/*
 * Turns a print job into a PDF held in memory and hands it to a CUPS destination as a job of one
 * document. Building a printer looks the destination up, checks the wanted media, resolution and
 * copies against what it offers, and makes a PDF renderer for that page; the canvas then draws
 * through the renderer. Starting a job checks the destination and opens the document, and
 * finishing it looks the destination up afresh, creates the job on the scheduler and sends the
 * bytes. The shared state object carries the settings, the renderer, the bytes and the connection
 * between these steps. Other functions list destinations, work out device capabilities in whole
 * numbers, and find the system's paper for destinations that list no media.
 */
#include "vcl/backends/CupsPrinter.h"

#include <cups/cups.h>
#include <pthread.h>
#include <signal.h>

#include <langinfo.h>
#include <locale.h>
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include "vcl/PropertyText.h"
#include "vcl/backends/PdfPrinter.h"

namespace vcl::cups {
namespace {

// How long a connection to a destination may take to open.
constexpr int kConnectTimeoutMs = 15000;
// Media sizes and margins are in hundredths of a millimetre, and an inch is 25.4 mm. Kept as an
// integer so that CupsPrinterCaps can divide without rounding error.
constexpr std::int64_t kHundredthsPerInch = 2540;

// The scheduler's own words for the last failure, with `fallback` where it
// gave none.
std::string SchedulerMessage(std::string_view fallback) {
  const char* text = cupsLastErrorString();
  // After a success the library's text describes that success, which would explain nothing in an
  // error message, so the fallback takes its place.
  if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING || !text || !*text) return std::string(fallback);
  return text;
}

// Statuses up to this one are successes, among them those for substituted or conflicting
// attributes: a job the scheduler adjusted still counts as made.
bool Failed(ipp_status_t status) {
  return status > IPP_STATUS_OK_CONFLICTING;
}

// The scheduler the client talks to, named as its user set it: CUPS_SERVER,
// else the server the client settings name, else the local socket.
std::string SchedulerName() {
  const char* server = cupsServer();
  const std::string name = server && *server ? server : "/run/cups/cups.sock";
  // A server name that starts with a slash is the path of a local socket, for which a port means
  // nothing.
  if (name.front() == '/') return "the scheduler on the local socket " + name;
  const std::string where = name + ":" + std::to_string(ippPort());
  // The variable is shown as the user typed it, since it may already hold a port; adding ippPort()
  // could show two.
  if (const char* env = std::getenv("CUPS_SERVER"); env && *env) {
    return "the scheduler at CUPS_SERVER=" + std::string(env);
  }
  return "the scheduler at " + where;
}

// Whether the scheduler answers at all.
bool SchedulerAnswers() {
  // Opens a connection just to see whether it succeeds and closes it at once. The 1 asks for a
  // blocking connection, so an unreachable scheduler can hold the caller for up to
  // kConnectTimeoutMs.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (!http) return false;
  httpClose(http);
  return true;
}

// `fallback`, or that the scheduler cannot be reached when it does not answer:
// the client library's own words for that are a socket's error.
std::string FailureMessage(std::string_view fallback) {
  if (!SchedulerAnswers()) return SchedulerName() + " cannot be reached; is cupsd running?";
  return SchedulerMessage(fallback);
}

// A name the user gave as a message shows it: as it is when it is short and
// plain, else quoted, shortened and escaped.
std::string ShownName(std::string_view name) {
  // Spaces, quotes and control characters make a name not plain, and so do bytes above ASCII:
  // where char is signed they are negative and fail the first comparison, where it is unsigned
  // they fail the second. An empty name is quoted too, so that the message shows something.
  const bool plain =
      !name.empty() && name.size() <= kMaxShownTextLength &&
      std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F && c != '"'; });
  return plain ? std::string(name) : QuotedText(name);
}

std::string DescribeDestination(const std::string& name) {
  return name.empty() ? std::string("the default destination") : ShownName(name);
}

// Raises the EPrinter that failures to reach or use a destination share, so that the message names
// the destination in one form.
[[noreturn]] void Refuse(const std::string& name, const std::string& what) {
  throw EPrinter("cannot print to " + DescribeDestination(name) + ": " + what);
}

// Frees a single destination, as cupsGetNamedDest returns it. An element of the array from
// cupsGetDests2 must not be put in a TDestPtr, because that array is freed as a whole.
struct TDestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using TDestPtr = std::unique_ptr<cups_dest_t, TDestFree>;
struct TInfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
using TInfoPtr = std::unique_ptr<cups_dinfo_t, TInfoFree>;
struct THttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using THttpPtr = std::unique_ptr<http_t, THttpClose>;

// An option that is not set reads as an empty string, so callers cannot tell it from one set to
// nothing.
std::string Option(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value ? value : "";
}

// Builds the form that NamedDest takes apart again, so a name kept in TDestinationInfo finds the
// same queue and instance later.
std::string DestName(const cups_dest_t* dest) {
  std::string name = dest->name ? dest->name : "";
  if (dest->instance) name += std::string("/") + dest->instance;
  return name;
}

// The destination `name` (a queue, or queue/instance), or the default one.
TDestPtr NamedDest(http_t* http, const std::string& name) {
  std::string queue = name;
  std::string instance;
  // "office/draft" becomes queue "office" and instance "draft"; a name without a slash leaves the
  // instance empty, which is passed on as null. A wholly empty name passes a null queue, which
  // asks for the default destination.
  if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
    queue = name.substr(0, slash);
    instance = name.substr(slash + 1);
  }
  TDestPtr dest(cupsGetNamedDest(http, name.empty() ? nullptr : queue.c_str(),
                                 instance.empty() ? nullptr : instance.c_str()));
  if (!dest) {
    Refuse(name, FailureMessage(name.empty() ? "there is no default destination"
                                             : "the scheduler knows no such destination"));
  }
  return dest;
}

// A connection of its own to the scheduler that holds the destination.
THttpPtr Connect(cups_dest_t* dest) {
  THttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             kConnectTimeoutMs, nullptr));
  if (!http) Refuse(DestName(dest), SchedulerName() + " cannot be reached; is cupsd running?");
  return http;
}

TInfoPtr CopyInfo(http_t* http, cups_dest_t* dest) {
  TInfoPtr info(cupsCopyDestInfo(http, dest));
  if (!info) {
    Refuse(DestName(dest), SchedulerMessage("the destination does not say what it takes"));
  }
  return info;
}

TMedia FromSize(const cups_size_t& size) {
  return {size.media, size.width, size.length, size.left, size.right, size.top, size.bottom};
}

// Compares without regard to the case of ASCII letters and independently of the locale. Texts of
// different length are unequal, since both ends are given to std::equal.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    return lower(x) == lower(y);
  });
}

// The limits are those of the PDF renderer's header, applied to each axis separately.
bool UsableResolution(TResolution r) {
  return r.X >= cairo::kMinPrinterDpi && r.X <= cairo::kMaxPrinterDpi &&
         r.Y >= cairo::kMinPrinterDpi && r.Y <= cairo::kMaxPrinterDpi;
}

std::optional<TResolution> ResolutionAt(ipp_attribute_t* attr, int index) {
  ipp_res_t units = IPP_RES_PER_INCH;
  int y = 0;
  const int x = ippGetResolution(attr, index, &y, &units);
  TResolution r{x, y};
  if (units == IPP_RES_PER_CM) {
    // Dots per centimetre become the nearest whole dots per inch: 118 gives 299.72, so 300.
    r = {static_cast<int>(std::lround(x * 2.54)), static_cast<int>(std::lround(y * 2.54))};
  }
  if (!UsableResolution(r)) return std::nullopt;
  return r;
}

// Gathers what the destination says about itself into a value of its own. The three pointers are
// only borrowed and must belong together: `info` has to come from CopyInfo for this same `dest`.
TDestinationInfo ReadInfo(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
  TDestinationInfo result;
  result.Name = DestName(dest);
  result.IsDefault = dest->is_default != 0;
  const std::string state = Option(dest, "printer-state");
  // IPP numbers the printer states 3 idle, 4 processing and 5 stopped. A missing or unknown state
  // reads as idle.
  result.State = state == "5" ? "stopped" : state == "4" ? "processing" : "idle";
  // A destination that does not say whether it accepts jobs is taken to accept them; only the
  // exact word "false" counts against it.
  result.Accepting = Option(dest, "printer-is-accepting-jobs") != "false";
  result.StateMessage = Option(dest, "printer-state-message");

  // The media the destination's options choose (lpoptions), else its media-default.
  std::string media = Option(dest, "media");
  if (media.empty()) {
    if (ipp_attribute_t* attr = cupsFindDestDefault(http, dest, info, "media")) {
      if (const char* name = ippGetString(attr, 0, nullptr)) media = name;
    }
  }
  cups_size_t size{};
  const int count = cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
    // The first entry of a name wins, with its margins; later ones of the same name are left out,
    // so a name stands for one entry in the list.
    const bool known = std::any_of(result.Media.begin(), result.Media.end(),
                                   [&](const TMedia& m) { return m.Name == size.media; });
    if (!known && size.width > 0 && size.length > 0) result.Media.push_back(FromSize(size));
  }
  // FindMedia also understands the PPD and older names that an options file may hold. When the
  // default is not in the list DefaultMedia keeps its initial value, and the constructor reports
  // an empty name there as no default.
  if (const TMedia* listed = result.FindMedia(media)) result.DefaultMedia = *listed;
  // With no usable list there is nothing to check a choice against. AnyMedia then lets the
  // constructor accept whatever KnownMedia knows, and the default comes from the destination's
  // option or, failing that, from the system's paper.
  if (result.Media.empty()) {
    result.AnyMedia = true;
    if (const std::optional<TMedia> chosen = KnownMedia(media)) {
      result.DefaultMedia = *chosen;
      result.DefaultMediaSource = "the destination's media option";
    } else {
      result.DefaultMedia = SystemMedia(&result.DefaultMediaSource);
    }
  }

  // Without a resolution of its own the printer is drawn for at 600 dpi.
  result.DefaultResolution = {600, 600};
  if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, "printer-resolution")) {
    for (int i = 0; i < ippGetCount(attr); ++i) {
      const std::optional<TResolution> r = ResolutionAt(attr, i);
      // Repeats are dropped after the conversion to dots per inch, so two values that round to the
      // same resolution appear once.
      if (r && std::find(result.Resolutions.begin(), result.Resolutions.end(), *r) ==
                   result.Resolutions.end())
        result.Resolutions.push_back(*r);
    }
  }
  if (ipp_attribute_t* attr = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
    // An unusable default leaves the 600 dpi set above. The first listed resolution steps in only
    // where the destination names no default.
    if (const std::optional<TResolution> r = ResolutionAt(attr, 0)) result.DefaultResolution = *r;
  } else if (!result.Resolutions.empty()) {
    result.DefaultResolution = result.Resolutions.front();
  }

  if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, "copies")) {
    int upper = 1;
    // The copies may come as a range or as a single number. A range of 1 to 99 gives 99, from its
    // upper end; another kind of value leaves 1.
    if (ippGetValueTag(attr) == IPP_TAG_RANGE) {
      ippGetRange(attr, 0, &upper);
    } else if (ippGetValueTag(attr) == IPP_TAG_INTEGER) {
      upper = ippGetInteger(attr, 0);
    }
    result.MaxCopies = std::max(1, upper);
  }
  if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, "document-format")) {
    for (int i = 0; i < ippGetCount(attr); ++i) {
      if (const char* format = ippGetString(attr, i, nullptr)) result.Formats.emplace_back(format);
    }
  }
  return result;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

// Equal axes give "600 dpi", unequal ones "600 x 1200 dpi". This is for messages; FinishJob spells
// the resolution its own way for the scheduler.
std::string ResolutionText(TResolution r) {
  return r.X == r.Y ? std::to_string(r.X) + " dpi"
                    : std::to_string(r.X) + " x " + std::to_string(r.Y) + " dpi";
}

}  // namespace

bool TDestinationInfo::TakesPdf() const {
  // A destination that names no formats is left to the scheduler.
  return Formats.empty() ||
         std::find(Formats.begin(), Formats.end(), "application/pdf") != Formats.end();
}

// The result points into this object's Media, so it lasts only as long as that list stays
// unchanged. An empty name finds nothing.
const TMedia* TDestinationInfo::FindMedia(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const TMedia& media : Media) {
    if (SameLetters(media.Name, name)) return &media;
    // The names the media goes by in PPD files and in older IPP.
    if (const pwg_media_t* known = pwgMediaForPWG(media.Name.c_str())) {
      // So "A4" finds an entry named iso_a4_210x297mm by its PPD name. Either name may be null in
      // the table, hence the check.
      for (const char* other : {known->ppd, known->legacy}) {
        if (other && SameLetters(other, name)) return &media;
      }
    }
  }
  return nullptr;
}

// Looks a name up in the CUPS media table rather than in a printer's list, so the result carries a
// name and a size but no printer margins are filled in.
std::optional<TMedia> KnownMedia(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string lower = name;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  // PPD names are matched as they are spelt: A4, Letter, EnvDL.
  std::string capitalised = lower;
  // Indexing the first character is valid because an empty name has returned above. "LETTER" is
  // lowered and then becomes "Letter", which matches the PPD spelling; the name as given is tried
  // first, since one such as EnvDL has capitals inside that this form loses.
  capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
  const pwg_media_t* known = pwgMediaForPWG(lower.c_str());
  if (!known) known = pwgMediaForLegacy(lower.c_str());
  if (!known) known = pwgMediaForPPD(name.c_str());
  if (!known) known = pwgMediaForPPD(capitalised.c_str());
  if (!known || !known->pwg || known->width <= 0 || known->length <= 0) return std::nullopt;
  TMedia media;
  media.Name = known->pwg;
  media.Width = known->width;
  media.Length = known->length;
  return media;
}

namespace {

// The first word of a paper file such as /etc/papersize, past its comments.
std::optional<std::string> PaperFileName(const char* path) {
  std::ifstream file(path);
  std::string line;
  // A file that cannot be opened fails the first test and gives no name. Blank lines and lines
  // that hold only a comment are passed over; in "a4 # office" the word is "a4".
  while (file && std::getline(file, line)) {
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (words >> word) return word;
  }
  return std::nullopt;
}

// The paper of the locale the environment chooses for LC_PAPER, unless it is
// the C locale, whose A4 is no one's choice.
std::optional<TMedia> LocalePaper(std::string& localeName) {
  // The first of these set to something decides, in the order POSIX gives them; one set to an
  // empty string counts as unset.
  for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      localeName = value;
      break;
    }
  }
  if (localeName.empty() || localeName == "C" || localeName == "POSIX" ||
      localeName.starts_with("C.")) {
    return std::nullopt;
  }
  // Makes a separate locale object for paper alone, so the process's own locale stays as it is. A
  // locale that is not installed gives none, and SystemMedia goes on to its default.
  const locale_t locale = newlocale(LC_PAPER_MASK, localeName.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  // glibc gives the paper's sides in millimetres as the pointer's value.
  const auto side = [&](nl_item item) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo_l(item, locale)));
  };
  // Both sides must be read before freelocale, because the query goes through the locale object.
  const int width = side(_NL_PAPER_WIDTH), height = side(_NL_PAPER_HEIGHT);
  freelocale(locale);
  if (width <= 0 || height <= 0) return std::nullopt;
  // Millimetres become hundredths for the lookup: 210 x 297 is asked for as 21000 x 29700.
  const pwg_media_t* known = pwgMediaForSize(width * 100, height * 100);
  if (!known || !known->pwg) return std::nullopt;
  return KnownMedia(known->pwg);
}

}  // namespace

// Tries the sources from the most to the least deliberate choice: PAPERSIZE, then the file
// PAPERCONF names or /etc/papersize, then the locale, then A4. A source whose name CUPS does not
// know is passed over in favour of the next. `source`, when not null, receives where the answer
// came from.
TMedia SystemMedia(std::string* source) {
  const auto from = [&](const TMedia& media, const std::string& where) {
    if (source) *source = where;
    return media;
  };
  if (const char* size = std::getenv("PAPERSIZE"); size && *size) {
    if (const std::optional<TMedia> media = KnownMedia(size)) return from(*media, "PAPERSIZE");
  }
  const char* conf = std::getenv("PAPERCONF");
  const char* file = conf && *conf ? conf : "/etc/papersize";
  if (const std::optional<std::string> name = PaperFileName(file)) {
    if (const std::optional<TMedia> media = KnownMedia(*name)) return from(*media, file);
  }
  std::string localeName;
  if (const std::optional<TMedia> media = LocalePaper(localeName)) {
    return from(*media, "LC_PAPER of " + localeName);
  }
  // The optional is read without a check because this is a standard name in the CUPS table.
  return from(*KnownMedia("iso_a4_210x297mm"), "A4, the default");
}

std::vector<TDestinationInfo> Destinations() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // Frees the whole array on the way out, also when one of the calls in the loop below throws.
  struct TFreeAll {
    int Count;
    cups_dest_t* Dests;
    ~TFreeAll() { cupsFreeDests(Count, Dests); }
  } freeAll{count, dests};
  // No destinations is a valid answer and gives an empty list; it is an error only when the
  // library also reports a failure.
  if (count == 0 && Failed(cupsLastError())) {
    throw EPrinter("cannot list the destinations: " + FailureMessage("the scheduler gave no list"));
  }
  std::vector<TDestinationInfo> result;
  for (int i = 0; i < count; ++i) {
    // Each destination is queried over its own connection. If connecting or reading fails for one
    // of them, the exception ends the whole listing.
    const THttpPtr http = Connect(&dests[i]);
    const TInfoPtr info = CopyInfo(http.get(), &dests[i]);
    result.push_back(ReadInfo(http.get(), &dests[i], info.get()));
  }
  return result;
}

TDestinationInfo FindDestination(const std::string& name) {
  // The declaration order matters: the info is released first, then the connection, then the
  // destination it was made for.
  const TDestPtr dest = NamedDest(CUPS_HTTP_DEFAULT, name);
  const THttpPtr http = Connect(dest.get());
  const TInfoPtr info = CopyInfo(http.get(), dest.get());
  return ReadInfo(http.get(), dest.get(), info.get());
}

// Describes the printable area, not the whole sheet. A4 with 423 hundredths of margin at left and
// right leaves 21000 - 846 = 20154; at 600 dpi that is 20154 * 600 / 2540 = 4760 pixels, rounded
// down so that the last one still fits, and a HorzSize of 202 mm, rounded to the nearest.
TPrinterCaps CupsPrinterCaps(const TMedia& media, TResolution resolution) {
  // The sums are done in 64 bits, so neither the margins nor the multiplication by up to 9600 dpi
  // can overflow before the range check.
  const std::int64_t width = std::int64_t{media.Width} - media.Left - media.Right;
  const std::int64_t length = std::int64_t{media.Length} - media.Top - media.Bottom;
  if (width <= 0 || length <= 0 || media.Left < 0 || media.Right < 0 || media.Top < 0 ||
      media.Bottom < 0) {
    throw EUnsupportedSetting("the media " + media.Name + " leaves nothing to print on");
  }
  if (!UsableResolution(resolution)) {
    throw EUnsupportedSetting("the resolution " + ResolutionText(resolution) +
                              " is out of range (" + std::to_string(cairo::kMinPrinterDpi) +
                              " to " + std::to_string(cairo::kMaxPrinterDpi) + " dpi)");
  }
  // Hundredths of a millimetre are whole numbers; so the pixel counts are worked out exactly.
  const std::int64_t horzRes = width * resolution.X / kHundredthsPerInch;
  const std::int64_t vertRes = length * resolution.Y / kHundredthsPerInch;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Fewer than one pixel is possible too: 2000 hundredths at 1 dpi comes to 0 after the division.
  if (horzRes > kMax || vertRes > kMax || horzRes < 1 || vertRes < 1) {
    throw EUnsupportedSetting("the media " + media.Name + " at " + ResolutionText(resolution) +
                              " is beyond the pixels a page can have");
  }
  TPrinterCaps caps;
  caps.HorzRes = static_cast<int>(horzRes);
  caps.VertRes = static_cast<int>(vertRes);
  caps.HorzSize = static_cast<int>((width + 50) / 100);
  caps.VertSize = static_cast<int>((length + 50) / 100);
  caps.LogPixelsX = resolution.X;
  caps.LogPixelsY = resolution.Y;
  return caps;
}

namespace detail {

// What TCupsPrinter keeps between calls. The choices and the renderer last as long as the printer,
// while Dest, Http and DestInfo are set only around the making of a job.
struct TCupsPrinterState {
  TCupsPrinterSettings Settings;
  TDestinationInfo Info;
  TMedia Media;
  TResolution Resolution;
  // Whether the printer named its resolutions, so that a job asks for one.
  bool AsksResolution = false;
  std::unique_ptr<cairo::TPdfRenderer> Renderer;

  // The open job.
  TDestPtr Dest;
  THttpPtr Http;
  TInfoPtr DestInfo;
  // The scheduler's number for the job, 0 from StartJob until it gives one. Closing the job leaves
  // it in place, so JobId() still answers after FinishJob.
  int JobId = 0;
  // The whole PDF in memory, filled by the renderer's writer and sent in FinishJob.
  std::string Document;

  // Cancels the open job on the scheduler and forgets it.
  void CancelJob() {
    if (Renderer) Renderer->Abandon();
    // The handles exist only while a job is being made, so a job already handed over is not
    // cancelled here even though its number is still kept. That makes the call harmless with no
    // job open.
    if (Http && Dest && JobId > 0) cupsCancelDestJob(Http.get(), Dest.get(), JobId);
    CloseJob();
  }
  void CloseJob() {
    DestInfo.reset();
    Http.reset();
    Dest.reset();
    // Swapping with an empty string gives the memory back, which clear() need not do; a document
    // can be large.
    std::string().swap(Document);
  }
  // The message is built before the call, so it carries the scheduler's words for the failure
  // itself and not for the cancelling that follows.
  [[noreturn]] void Fail(const std::string& what) {
    const std::string name = Info.Name;
    CancelJob();
    Refuse(name, what);
  }
  // Fails when Dest is stopped.
  void RefuseStopped() {
    if (Option(Dest.get(), "printer-state") != "5") return;
    // Taken as a copy first, because Fail frees Dest. The caller must have set Dest.
    const std::string message = Option(Dest.get(), "printer-state-message");
    Fail("the printer is stopped" + (message.empty() ? std::string() : " (" + message + ")") +
         "; start it with cupsenable " + Info.Name);
  }
};

// Holds the signals that end a command (as vcl::RemoveTemporaryFilesOnSignals
// handles them) on this thread for as long as it lives; they are delivered
// when it goes.
class TTerminationHeld {
 public:
  TTerminationHeld() {
    sigemptyset(&FSignals);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&FSignals, signal);
    // Blocks the signals and remembers the mask that was in force, which the destructor restores.
    pthread_sigmask(SIG_BLOCK, &FSignals, &FPrevious);
  }
  // Restoring the earlier mask, rather than unblocking the four signals, keeps blocked what the
  // caller had blocked.
  ~TTerminationHeld() { pthread_sigmask(SIG_SETMASK, &FPrevious, nullptr); }
  TTerminationHeld(const TTerminationHeld&) = delete;
  TTerminationHeld& operator=(const TTerminationHeld&) = delete;

  // Whether one of them waits that was not held before.
  bool Arrived() const {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
      if (sigismember(&pending, signal) == 1 && sigismember(&FPrevious, signal) != 1) return true;
    }
    return false;
  }

 private:
  sigset_t FSignals;
  sigset_t FPrevious;
};

}  // namespace detail

// Settles media, resolution and copies before the renderer is made, so an unsuitable choice is
// refused here and not when a job is finished.
TCupsPrinter::TCupsPrinter(TCupsPrinterSettings settings)
    : FState(std::make_unique<detail::TCupsPrinterState>()) {
  detail::TCupsPrinterState& s = *FState;
  // An empty name is resolved to the default destination now. Jobs later use Info.Name, so they
  // keep going to that queue even if the default changes.
  s.Info = FindDestination(settings.Destination);
  const TDestinationInfo& info = s.Info;
  if (!info.TakesPdf()) {
    Refuse(info.Name, "it takes no PDF (it takes " + Joined(info.Formats) +
                          "); add it as a CUPS queue, which converts PDF for it");
  }

  std::vector<std::string> names;
  for (const TMedia& m : info.Media) names.push_back(m.Name);
  if (settings.Media.empty()) {
    s.Media = info.DefaultMedia;
    if (s.Media.Name.empty()) {
      throw EUnsupportedSetting(info.Name + " names no default media; choose one of " +
                                Joined(names));
    }
  } else if (const TMedia* media = info.FindMedia(settings.Media)) {
    s.Media = *media;
  } else if (const std::optional<TMedia> known =
                 info.AnyMedia ? KnownMedia(settings.Media) : std::nullopt) {
    s.Media = *known;
  } else if (info.AnyMedia) {
    throw EUnsupportedSetting(info.Name + " takes any media CUPS knows, and CUPS knows no " +
                              ShownName(settings.Media) +
                              "; name one such as a4, letter or iso_a5_148x210mm");
  } else {
    throw EUnsupportedSetting(info.Name + " takes no media " + ShownName(settings.Media) +
                              "; it takes " + Joined(names));
  }

  s.AsksResolution = !info.Resolutions.empty();
  s.Resolution = info.DefaultResolution;
  // An explicit resolution has to be among those the printer lists, on both axes together.
  if (settings.Resolution) {
    if (std::find(info.Resolutions.begin(), info.Resolutions.end(), *settings.Resolution) ==
        info.Resolutions.end()) {
      std::vector<std::string> offered;
      for (TResolution r : info.Resolutions) offered.push_back(ResolutionText(r));
      throw EUnsupportedSetting(
          info.Name + " prints at no " + ResolutionText(*settings.Resolution) + "; it prints at " +
          (offered.empty() ? ResolutionText(info.DefaultResolution) + " only" : Joined(offered)));
    }
    s.Resolution = *settings.Resolution;
  }
  if (settings.Copies < 1 || settings.Copies > info.MaxCopies) {
    throw EUnsupportedSetting(info.Name + " takes from 1 to " + std::to_string(info.MaxCopies) +
                              " copies, not " + std::to_string(settings.Copies));
  }

  cairo::TPdfPage page;
  constexpr double kPointsPerHundredth = 72.0 / kHundredthsPerInch;
  // The page is the full sheet, and the origin is the corner of the printable area: a width of
  // 21000 is 595.28 points, and a left margin of 423 puts the canvas's zero 11.99 points in.
  page.WidthPoints = s.Media.Width * kPointsPerHundredth;
  page.HeightPoints = s.Media.Length * kPointsPerHundredth;
  page.OriginXPoints = s.Media.Left * kPointsPerHundredth;
  page.OriginYPoints = s.Media.Top * kPointsPerHundredth;
  page.Caps = CupsPrinterCaps(s.Media, s.Resolution);
  s.Renderer = std::make_unique<cairo::TPdfRenderer>(page);
  // Moved last, since the checks above still read `settings`.
  s.Settings = std::move(settings);
}

// Drops a job that is still open. One already handed over stays with the scheduler.
TCupsPrinter::~TCupsPrinter() {
  FState->CancelJob();
}

const TDestinationInfo& TCupsPrinter::Destination() const {
  return FState->Info;
}

const TCupsPrinterSettings& TCupsPrinter::Settings() const {
  return FState->Settings;
}

const TMedia& TCupsPrinter::Media() const {
  return FState->Media;
}

TResolution TCupsPrinter::Resolution() const {
  return FState->Resolution;
}

// The name serves as the title of both the job and its document, which are made in FinishJob; that
// is why it may change up to StartJob.
void TCupsPrinter::SetJobName(const std::string& name) {
  if (JobOpen()) throw EPrinter("cannot rename the job while it is open");
  FState->Settings.JobName = name;
}

void TCupsPrinter::SetCorrection(double x, double y) {
  if (JobOpen()) throw EPrinter("cannot change the correction while a job is open");
  // Works on a copy, so a page the renderer refuses leaves the present one in force. The
  // capabilities are not touched.
  cairo::TPdfPage page = FState->Renderer->Page();
  page.CorrectionX = x;
  page.CorrectionY = y;
  FState->Renderer->SetPage(page);
}

// The renderer's document is the measure of an open job. It closes early in FinishJob, so a
// failure at the scheduler leaves no job open.
bool TCupsPrinter::JobOpen() const {
  return FState->Renderer->Open();
}

int TCupsPrinter::JobId() const {
  return FState->JobId;
}

TPrinterCaps TCupsPrinter::Caps() const {
  return FState->Renderer->Page().Caps;
}

std::shared_ptr<TDevice> TCupsPrinter::CanvasDevice() {
  return FState->Renderer->Device();
}

void TCupsPrinter::StartJob() {
  if (JobOpen()) throw EPrinter("a print job is already open");
  detail::TCupsPrinterState& s = *FState;
  s.JobId = 0;
  // A destination that cannot print says so before anything is drawn; the
  // job itself is made once the document is whole.
  s.Dest = NamedDest(CUPS_HTTP_DEFAULT, s.Info.Name);
  s.RefuseStopped();
  // Fetched only for the check; the printer's state may change while the pages are drawn, so
  // FinishJob asks again.
  s.Dest.reset();
  try {
    // The writer holds a reference to Document, which stays valid because the state lives on the
    // heap and CancelJob abandons the renderer before the state goes.
    s.Renderer->Start([&document = s.Document](std::string_view bytes) { document += bytes; });
  } catch (const Exception& e) {
    s.Fail(e.what());
  }
}

void TCupsPrinter::FinishJob() {
  if (!JobOpen()) throw EPrinter("no print job is open");
  detail::TCupsPrinterState& s = *FState;
  try {
    // Must come first: it makes the last bytes of the PDF and raises again what the writer raised,
    // such as a failed allocation, which is why std::exception is caught.
    s.Renderer->Finish();
  } catch (const std::exception& e) {
    s.Fail(e.what());
  }
  // From here until the job is whole, a signal that would end the process
  // waits; one that came meanwhile cancels the job first.
  const detail::TTerminationHeld held;
  if (held.Arrived()) s.Fail("stopped by a signal before the job was made");
  // The state now, not when the printer was made.
  s.Dest = NamedDest(CUPS_HTTP_DEFAULT, s.Info.Name);
  s.RefuseStopped();
  s.Http = Connect(s.Dest.get());
  s.DestInfo = CopyInfo(s.Http.get(), s.Dest.get());

  int count = 0;
  cups_option_t* options = nullptr;
  // The page is already drawn at its true size, so the printer must not fit it to its margins.
  count = cupsAddOption("print-scaling", "none", count, &options);
  count = cupsAddOption("media", s.Media.Name.c_str(), count, &options);
  count = cupsAddOption("copies", std::to_string(s.Settings.Copies).c_str(), count, &options);
  // Said outright, so that a two-sided default of the destination does not apply.
  count = cupsAddOption("sides", "one-sided", count, &options);
  if (s.AsksResolution) {
    // Written as "600dpi" for equal axes and "600x1200dpi" for others.
    const std::string dpi =
        s.Resolution.X == s.Resolution.Y
            ? std::to_string(s.Resolution.X) + "dpi"
            : std::to_string(s.Resolution.X) + "x" + std::to_string(s.Resolution.Y) + "dpi";
    count = cupsAddOption("printer-resolution", dpi.c_str(), count, &options);
    // A PPD queue's filters read the PPD's own option, named alike.
    count = cupsAddOption("Resolution", dpi.c_str(), count, &options);
  }
  int jobId = 0;
  const ipp_status_t status = cupsCreateDestJob(s.Http.get(), s.Dest.get(), s.DestInfo.get(),
                                                &jobId, s.Settings.JobName.c_str(), count, options);
  // Freed before any check below can throw; nothing after this point reads the options.
  cupsFreeOptions(count, options);
  // Stored before the status is examined, so that Fail can cancel a job that did get a number.
  s.JobId = jobId;
  if (Failed(status) || jobId <= 0) s.Fail(SchedulerMessage("the scheduler made no job"));

  const std::string& title = s.Settings.JobName;
  // The final 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means that the
  // scheduler is ready for the data.
  if (cupsStartDestDocument(s.Http.get(), s.Dest.get(), s.DestInfo.get(), s.JobId, title.c_str(),
                            CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    s.Fail(SchedulerMessage("the scheduler took no document"));
  }
  constexpr std::size_t kChunk = 64 * 1024;
  // Sending in pieces gives a signal a chance to stop a long transfer. A document of 150000 bytes
  // goes as 65536, 65536 and 18928; the last length is cut to what remains.
  for (std::size_t at = 0; at < s.Document.size(); at += kChunk) {
    if (held.Arrived()) s.Fail("stopped by a signal while the document was sent");
    const std::size_t length = std::min(kChunk, s.Document.size() - at);
    if (cupsWriteRequestData(s.Http.get(), s.Document.data() + at, length) !=
        HTTP_STATUS_CONTINUE) {
      s.Fail(SchedulerMessage("the document could not be sent"));
    }
  }
  // Ends the data and reads the scheduler's verdict on it; successful writes alone do not mean
  // that the document was accepted.
  if (Failed(cupsFinishDestDocument(s.Http.get(), s.Dest.get(), s.DestInfo.get()))) {
    s.Fail(SchedulerMessage("the scheduler refused the document"));
  }
  // Lets go of the handles without cancelling: from here the job belongs to the scheduler.
  s.CloseJob();
}

void TCupsPrinter::AbandonJob() {
  FState->CancelJob();
}

// Concerns the document alone, without a word to the scheduler; the renderer raises EPrinter when
// no job is open.
void TCupsPrinter::NewPage() {
  FState->Renderer->NewPage();
}

}  // namespace vcl::cups
