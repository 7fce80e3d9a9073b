// The screen a ruler widget draws its ruler for: the size and resolution of
// the monitor it is shown on, and where the resolution came from.
#pragma once

#define VKRULERS_GTK_CXX_API __attribute__((visibility("default")))

namespace vkrulers::gtk {

// Where the resolution of a screen came from.
enum class TScreenSource { Calibrated, Monitor, Default };

// The screen of one monitor, which the forms on it paint with.
struct TScreenValues {
  int Width = 1920;
  int Height = 1080;
  int PixelsPerInch = 96;
  TScreenSource Source = TScreenSource::Default;
  friend bool operator==(const TScreenValues&, const TScreenValues&) = default;
};

}  // namespace vkrulers::gtk
