/*
 * Returns the context's own screen or printer when set, otherwise the global one.
 */
#include "vcl/PaintContext.h"

#include "vcl/Printer.h"

namespace vcl {

const TScreen& TPaintContext::Screen() const {
  return FScreen ? *FScreen : vcl::Screen();
}

TPrinter& TPaintContext::Printer() const {
  return FPrinter ? *FPrinter : vcl::Printer();
}

}  // namespace vcl
