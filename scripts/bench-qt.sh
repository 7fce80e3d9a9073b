#!/usr/bin/env bash
# Builds vkrulers_qt_bench when needed (into build/, or $VKRULERS_BUILD_DIR)
# and runs it on an Xvfb server of its own with Qt's xcb platform: five
# repetitions of each case, then the table of the widgets' targets. Exits as
# the benchmark does (0 met, 1 missed, 2 not measured). Arguments go to it
# (Google Benchmark's flags).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build_dir" -DVKRULERS_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" --target vkrulers_qt_bench
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}" exec "$root/tests/gtk/with-xvfb.sh" "$build_dir/bin/vkrulers_qt_bench" \
  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
