#!/usr/bin/env bash
# Builds the benchmark suite when needed (into build/, or $VKRULERS_BUILD_DIR)
# and runs it pinned to one CPU (the last one, or $VKRULERS_BENCH_CPU; set it
# empty not to pin): every benchmark five times, the repetitions of all
# benchmarks shuffled so that a change in the machine's load falls on all of
# them alike, then the table of targets with the ratios this run measured
# (each the median of its repetitions). One target times `vkruler render`
# against a vkruler built without the CUPS printer: that one is built in
# $build_dir-without-cups (or $VKRULERS_BENCH_WITHOUT_CUPS_DIR) with the build
# type and options of the build, CUPS off. Exits 0 when
# every target is met, 1 when one is missed, 2 when a ratio could not be
# measured. Arguments go to vkrulers_bench: Google Benchmark's flags (a later
# flag overrides the defaults here), or --vkbench_markdown=FILE to write the
# table of targets as Markdown too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"

if [[ ! -f "$build_dir/build.ninja" ]]; then
  # A fresh machine: install what is missing, configure and build everything.
  "$root/scripts/setup.sh" -DVKRULERS_BUILD_BENCH=ON -DVKRULERS_BUILD_CAIRO=ON
else
  cmake -S "$root" -B "$build_dir" -DVKRULERS_BUILD_BENCH=ON -DVKRULERS_BUILD_CAIRO=ON >/dev/null
  cmake --build "$build_dir" --target vkrulers_bench vkruler
fi
# The same vkruler without CUPS: the build's type and options, CUPS off.
without_cups_dir="${VKRULERS_BENCH_WITHOUT_CUPS_DIR:-$build_dir-without-cups}"
options=()
while IFS= read -r line; do
  options+=("-D$line")
done < <(grep -E '^(CMAKE_BUILD_TYPE|VKRULERS_[A-Z_]+):(STRING|BOOL)=' "$build_dir/CMakeCache.txt" |
  grep -vE '^VKRULERS_(BUILD_CUPS|BUILD_TESTS|BUILD_BENCH|FUZZ):')
cmake -S "$root" -B "$without_cups_dir" -G Ninja "${options[@]}" -DVKRULERS_BUILD_CUPS=OFF \
  -DVKRULERS_BUILD_TESTS=OFF -DVKRULERS_BUILD_BENCH=OFF >/dev/null
cmake --build "$without_cups_dir" --target vkruler >/dev/null
# One CPU for the whole run: the sides of a ratio meet the same core, caches
# and frequency, and the scheduler does not move the run mid-measurement.
pin=()
cpu="${VKRULERS_BENCH_CPU-$(($(nproc --all) - 1))}"
if [[ -n "$cpu" ]] && command -v taskset >/dev/null; then
  pin=(taskset -c "$cpu")
  echo "bench: pinned to CPU $cpu" >&2
fi
exec "${pin[@]}" "$build_dir/bin/vkrulers_bench" --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --vkbench_vkruler_without_cups="$without_cups_dir/bin/vkruler" "$@"
