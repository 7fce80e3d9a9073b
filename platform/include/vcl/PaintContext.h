// The context of a paint pass: the screen whose pixels a control's coordinates
// are (its width, height and resolution) and the printer whose canvas a
// printing pass draws on. A pass reads them from its control's context, never
// from the application's Screen() and Printer() directly: a host with a
// monitor or a page of its own builds a context and hands it to the window
// (TControl::SetPaintContext), and what it leaves unset stays the
// application's default.
#pragma once

#include <optional>

#include "vcl/Export.h"
#include "vcl/Screen.h"

namespace vcl {

class TPrinter;

class VCL_API TPaintContext {
 public:
  // The application's defaults: Screen() and Printer(), read when asked.
  TPaintContext() = default;
  // A screen of its own; the printer too when one is given (it must outlive
  // every pass that uses the context), else the application's.
  explicit TPaintContext(const TScreen& screen, TPrinter* printer = nullptr)
      : FScreen(screen), FPrinter(printer) {}

  // The screen of the passes: the context's own, or the application's.
  const TScreen& Screen() const;
  // The printer of the passes: the context's own, or the application's.
  TPrinter& Printer() const;

  void SetScreen(const TScreen& screen) { FScreen = screen; }
  // Back to the application's screen.
  void ResetScreen() { FScreen.reset(); }
  // `printer` null goes back to the application's printer.
  void SetPrinter(TPrinter* printer) { FPrinter = printer; }
  bool OwnsScreen() const { return FScreen.has_value(); }

 private:
  std::optional<TScreen> FScreen;
  TPrinter* FPrinter = nullptr;
};

}  // namespace vcl
