// What the form reader and the form writer share: the characters of the
// format. Scratch objects are made under vcl::TQuietMessages (vcl/Dialogs.h).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "vcl/Control.h"
#include "vcl/Dialogs.h"
#include "vcl/Identifier.h"
#include "vcl/Properties.h"
#include "vcl/Utf8.h"

namespace vcl::formstream {

// A character the format takes as text: everything but the control characters
// (a tab is allowed).
constexpr bool IsTextByte(unsigned char c) {
  return c == '\t' || (c >= 0x20 && c != 0x7F);
}

}  // namespace vcl::formstream
