// A printer on a CUPS destination: a local queue or an IPP printer that the
// scheduler knows. Its canvas is the printable area of the destination's media
// at one of its resolutions, (0, 0) the area's top-left corner; a job goes to
// the scheduler as one PDF document the size of the media, with nothing scaled
// to fit, so that lengths and offsets on paper are true.
#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/Printer.h"

namespace vcl::cups {

namespace detail {
struct TCupsPrinterState;
}

// A size of paper a destination takes, with the margins it cannot print in,
// all in hundredths of a millimetre.
struct TMedia {
  std::string Name;  // the PWG media name, such as iso_a4_210x297mm
  int Width = 0;
  int Length = 0;
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

// A resolution in dots per inch across (X) and down (Y).
struct TResolution {
  int X = 0;
  int Y = 0;
  auto operator<=>(const TResolution&) const = default;
};

// What a destination is and what it takes, as the scheduler reports it.
struct VCL_API TDestinationInfo {
  std::string Name;
  bool IsDefault = false;
  std::string State;  // "idle", "processing" or "stopped"
  bool Accepting = false;
  std::string StateMessage;  // the printer's own words on its state, often empty
  TMedia DefaultMedia;
  std::vector<TMedia> Media;  // every media it takes, one entry per name
  // A destination that names no media (a raw queue, as many network printers
  // are added) takes any size CUPS knows, without margins; its default is the
  // system's paper size (SystemMedia), which DefaultMediaSource says where from.
  bool AnyMedia = false;
  std::string DefaultMediaSource;
  TResolution DefaultResolution;
  std::vector<TResolution> Resolutions;
  int MaxCopies = 1;
  std::vector<std::string> Formats;  // the document formats it takes

  bool TakesPdf() const;
  // The media called `name` (its PWG name, or a common name such as "a4" or
  // "letter", any case), or null.
  const TMedia* FindMedia(const std::string& name) const;
};

// A size of paper CUPS knows by `name` (a PWG, IPP or PPD name, any case:
// iso_a5_148x210mm, a4, Letter), without margins; or nothing.
VCL_API std::optional<TMedia> KnownMedia(const std::string& name);

// The system's paper size, as libpaper finds it: the PAPERSIZE variable, else
// the file PAPERCONF names or else /etc/papersize, else the locale's LC_PAPER,
// else A4. `source` says which gave it.
VCL_API TMedia SystemMedia(std::string* source = nullptr);

// The destinations the scheduler offers. Raises EPrinter with the
// scheduler's message when none answers.
VCL_API std::vector<TDestinationInfo> Destinations();
// One destination, or the default destination for an empty name. Raises
// EPrinter naming it when the scheduler does not know it or cannot be reached.
VCL_API TDestinationInfo FindDestination(const std::string& name = {});

// A setting the destination does not take; the message lists what it takes.
class VCL_API EUnsupportedSetting : public EPrinter {
 public:
  using EPrinter::EPrinter;
};

struct TCupsPrinterSettings {
  std::string Destination{};                // empty: the default destination
  std::string Media{};                      // empty: the destination's default media
  std::optional<TResolution> Resolution{};  // empty: its default resolution
  int Copies = 1;
  std::string JobName = "vkrulers";
};

// The device capabilities of the printable area of `media` at `resolution`:
// HORZRES and VERTRES the whole device pixels inside the margins (rounded
// down), HORZSIZE and VERTSIZE the area in whole millimetres (rounded),
// LOGPIXELSX and LOGPIXELSY the resolution.
VCL_API TPrinterCaps CupsPrinterCaps(const TMedia& media, TResolution resolution);

class VCL_API TCupsPrinter : public TPrintBackend {
 public:
  // Reads what the destination takes. Raises EPrinter for a destination the
  // scheduler does not know or that takes no PDF, and EUnsupportedSetting for
  // media, a resolution or copies it does not take.
  explicit TCupsPrinter(TCupsPrinterSettings settings = {});
  // Cancels an open job.
  ~TCupsPrinter() override;
  TCupsPrinter(const TCupsPrinter&) = delete;
  TCupsPrinter& operator=(const TCupsPrinter&) = delete;

  const TDestinationInfo& Destination() const;
  const TCupsPrinterSettings& Settings() const;
  const TMedia& Media() const;
  TResolution Resolution() const;
  // The name of the next job; raises EPrinter while a job is open.
  void SetJobName(const std::string& name);
  // Draws the next job's page `x` times larger across and `y` times down
  // than true (a correction for a printer that prints off scale, as
  // TPdfPage's); raises EPrinter while a job is open or for a factor outside
  // 0.5 to 2.
  void SetCorrection(double x, double y);
  bool JobOpen() const;
  // The scheduler's number of the last job sent; 0 before.
  int JobId() const;

  TPrinterCaps Caps() const override;
  // Draws on the page of the open job; with none open it draws nothing but
  // still measures text.
  std::shared_ptr<TDevice> CanvasDevice() override;
  // Opens the document, held in memory; raises EPrinter for a destination
  // that is stopped or unknown. No job is on the scheduler yet, so a process
  // that ends while drawing leaves none.
  void StartJob() override;
  // Creates the job, sends the page as one PDF document and closes the job.
  // On failure the job is cancelled and EPrinter raised with the scheduler's
  // message. The signals that end a command (SIGHUP, SIGINT, SIGQUIT, SIGTERM)
  // are held meanwhile: one that comes cancels the job, and is delivered then.
  void FinishJob() override;
  // Cancels the job on the scheduler: nothing prints.
  void AbandonJob() override;
  // The next page of the document, of the same media.
  void NewPage() override;

 private:
  std::unique_ptr<detail::TCupsPrinterState> FState;
};

}  // namespace vcl::cups
