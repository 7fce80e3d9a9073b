// The printer: a canvas on paper, its device capabilities and the print job.
#pragma once

#include <memory>

#include "vcl/Canvas.h"
#include "vcl/Export.h"

namespace vcl {

// Device-capability indices of GetDeviceCaps.
inline constexpr int HORZSIZE = 4;     // printable width, millimetres
inline constexpr int VERTSIZE = 6;     // printable height, millimetres
inline constexpr int HORZRES = 8;      // printable width, pixels
inline constexpr int VERTRES = 10;     // printable height, pixels
inline constexpr int LOGPIXELSX = 88;  // pixels per inch across
inline constexpr int LOGPIXELSY = 90;  // pixels per inch down

struct VCL_API TPrinterCaps {
  int HorzRes = 4960;
  int VertRes = 7016;
  int HorzSize = 210;
  int VertSize = 297;
  int LogPixelsX = 600;
  int LogPixelsY = 600;
  // The value of one device-capability index; 0 for an unknown index.
  int Get(int index) const;
};

// A printer driver: the device of the printer's canvas and its jobs.
class VCL_API TPrintBackend {
 public:
  virtual ~TPrintBackend() = default;
  virtual TPrinterCaps Caps() const = 0;
  // The device the printer's canvas draws on (the same one for the backend's life).
  virtual std::shared_ptr<TDevice> CanvasDevice() = 0;
  virtual void StartJob() = 0;
  virtual void FinishJob() = 0;
  virtual void AbandonJob() = 0;
  // Ends the page of the open job and starts the next, of the same size; a
  // driver of one page per job raises EPrinter, as this one does.
  virtual void NewPage();
};

// A device context: what GetDeviceCaps queries.
using HDC = const TPrintBackend*;
VCL_API int GetDeviceCaps(HDC dc, int index);

class VCL_API TPrinter {
 public:
  // A printer without a backend stands for no printer at all: its Handle is
  // null, and asking it for capabilities or a job raises EPrinter.
  explicit TPrinter(std::unique_ptr<TPrintBackend> backend);

  // The same canvas object at every call.
  TCanvas& Canvas() { return FCanvas; }
  HDC Handle() const { return FBackend.get(); }
  int PageWidth() const;
  int PageHeight() const;
  bool Printing() const { return FPrinting; }
  // Whether this is the application's printer in place until one is
  // installed: it prints nothing, and stands for there being no printer.
  bool Blank() const;

  // Opens the job; raises EPrinter while one is open.
  void BeginDoc();
  // Closes the job; raises EPrinter while none is open.
  void EndDoc();
  // Abandons the open job (nothing happens while none is open).
  void Abort();
  // Starts the next page of the open job; raises EPrinter while none is open
  // or for a driver that prints one page per job.
  void NewPage();

  // The driver; raises EPrinter for a printer made without one.
  TPrintBackend& Backend();

 private:
  std::unique_ptr<TPrintBackend> FBackend;
  TCanvas FCanvas;
  bool FPrinting = false;
};

// The application's printer. Until SetPrinter installs another, a printer that
// draws nothing, with the capabilities of an A4 page at 600 dots per inch.
VCL_API TPrinter& Printer();
// Installs `printer` as the application's printer; returns the previous one.
VCL_API std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);

// Installs a printer as the application's printer for as long as the scope
// lives, and puts the previous one back.
class TPrinterScope {
 public:
  explicit TPrinterScope(std::unique_ptr<TPrinter> printer)
      : FPrevious(SetPrinter(std::move(printer))) {}
  ~TPrinterScope() { SetPrinter(std::move(FPrevious)); }
  TPrinterScope(const TPrinterScope&) = delete;
  TPrinterScope& operator=(const TPrinterScope&) = delete;

 private:
  std::unique_ptr<TPrinter> FPrevious;
};

}  // namespace vcl
