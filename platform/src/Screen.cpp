/*
 * Holds the single TScreen that all callers share, built on first use.
 */
#include "vcl/Screen.h"

namespace vcl {

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

}  // namespace vcl
