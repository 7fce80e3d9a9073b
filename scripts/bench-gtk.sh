#!/usr/bin/env bash
# Builds vkrulers_gtk_bench and vkrulers_gtk_frame_bench when needed (into
# build/, or $VKRULERS_BUILD_DIR) and runs them on an Xvfb server of their own:
# five repetitions of each case of the first (the parts of a frame of a
# ruler in its own look: figures); then rendered frames under the Cairo
# renderer into a texture, of canvas rulers and of rulers in their own look
# (the targets), and, for the figures, of canvas rulers onto the window and
# under the GL renderer; then vkdesign's start to its first
# frame against an empty GTK 4 window's (vkrulers_start_bench, whole processes
# as a user starts them). Exits 0 when every target is met, 1
# when one is missed, 2 when a case could not be measured. Arguments go to the
# first (Google Benchmark's flags).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build_dir" -DVKRULERS_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" --target vkrulers_gtk_bench vkrulers_gtk_frame_bench \
  vkrulers_start_bench vkdesign vkruler
xvfb="$root/tests/gtk/with-xvfb.sh"
status=0
"$xvfb" "$build_dir/bin/vkrulers_gtk_bench" --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@" ||
  status=$?
frames=0
"$xvfb" "$build_dir/bin/vkrulers_gtk_frame_bench" || frames=$?
classic=0
"$xvfb" "$build_dir/bin/vkrulers_gtk_frame_bench" --classic || classic=$?
frames=$((classic > frames ? classic : frames))
"$xvfb" "$build_dir/bin/vkrulers_gtk_frame_bench" --on-screen || true
# GL through Mesa's software rasteriser under Xvfb: figures only.
"$xvfb" env GSK_RENDERER=gl GDK_DEBUG= "$build_dir/bin/vkrulers_gtk_frame_bench" || true
"$xvfb" env GSK_RENDERER=gl GDK_DEBUG= "$build_dir/bin/vkrulers_gtk_frame_bench" --on-screen || true
# Not pinned, no renderer variable: each program takes the renderer it
# chooses (vkdesign's and the empty window's, Cairo).
start=0
"$xvfb" env -u GSK_RENDERER "$build_dir/bin/vkrulers_start_bench" || start=$?
worst=$((status > frames ? status : frames))
exit $((worst > start ? worst : start))
