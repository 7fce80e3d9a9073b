// A QPrinter as the platform's printer: its page and resolution as the
// printer's capabilities, a QPainter on it as the printer's canvas device.
#pragma once

#include <QPrinter>

#include <memory>

#include "vcl/Printer.h"

namespace vkrulers::qt::detail {

class TPainterDevice;

class TQtPrintBackend : public vcl::TPrintBackend {
 public:
  explicit TQtPrintBackend(QPrinter& printer);
  ~TQtPrintBackend() override;

  vcl::TPrinterCaps Caps() const override;
  std::shared_ptr<vcl::TDevice> CanvasDevice() override;
  // Raises EPrinter when Qt cannot start the print run (no output file that
  // can be written, no such printer).
  void StartJob() override;
  void FinishJob() override;
  void AbandonJob() override;

 private:
  QPrinter& FPrinter;
  std::shared_ptr<TPainterDevice> FDevice;
};

}  // namespace vkrulers::qt::detail
