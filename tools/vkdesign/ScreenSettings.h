// The calibration dialog of vkdesign's Screen menu. vkdesign keeps the calibration in
// its settings file (SettingsFile.h) and hands it to the ruler widgets as their provider.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "vkrulers-gtk/MonitorScreen.h"

namespace vkdesign {

using vkrulers::gtk::DescribeMonitor;
using vkrulers::gtk::kMaxCalibratedPpi;
using vkrulers::gtk::kMinCalibratedPpi;
using vkrulers::gtk::TMonitorInfo;

// Shows the calibration dialog for a screen of `ppi` pixels per inch: the
// user widens an on-screen millimetre ruler until it matches a real one.
// `done` gets the chosen resolution, or none for the monitor's own value;
// it is not called when the user cancels.
void RunCalibrationDialog(GtkWindow* parent, double ppi, std::optional<double> monitorPpi,
                          std::function<void(std::optional<double>)> done);

}  // namespace vkdesign
