#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then the
# same suite built as Release (build-release/, -O3), and built with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), and both
# fuzzers for a fixed time each (build-fuzz/). Every build makes warnings
# errors. Any failing test, warning, sanitizer report, fuzzer crash, leak or
# time-out fails it. Last, scripts/package-check.sh builds as a packager
# would, installs the project into a temporary prefix, builds and runs the
# consumer example against it and checks the Debian packages.
#
# VKRULERS_SKIP_HARDENING=1 stops after the default build's suite (for local
# use; CI runs every stage). VKRULERS_FUZZ_SECONDS sets each fuzzer's time (90).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh"
ctest --test-dir "${VKRULERS_BUILD_DIR:-$root/build}" --output-on-failure -j "$jobs"

if [[ "${VKRULERS_SKIP_HARDENING:-0}" == 1 ]]; then
  echo "test.sh: VKRULERS_SKIP_HARDENING=1: no sanitizer or fuzzer run"
  exit 0
fi

# ---- The suite built as Release, where the optimiser warns of more ----
release_dir="$root/build-release"
cmake -S "$root" -B "$release_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$release_dir"
ctest --test-dir "$release_dir" --output-on-failure -j "$jobs"

# ---- The suite under AddressSanitizer and UndefinedBehaviorSanitizer ----
asan_dir="$root/build-asan"
cmake -S "$root" -B "$asan_dir" -G Ninja -DVKRULERS_SANITIZE=ON -DVKRULERS_BUILD_BENCH=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$asan_dir"
# Reports go to files as well as failing their process, so that a report in a
# child process whose exit status a test does not look at still fails the run.
reports="$asan_dir/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
# GTK draws vkdesign's window without OpenGL: the GL driver keeps state it never frees.
export GDK_DEBUG=gl-disable
status=0
ctest --test-dir "$asan_dir" --output-on-failure -j "$jobs" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  echo "test.sh: sanitizer reports:"
  cat "$reports"/*
  status=1
fi
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS GDK_DEBUG
if ((status != 0)); then
  echo "test.sh: the sanitizer run failed"
  exit "$status"
fi

# ---- The fuzzers, each for a fixed time on a copy of its seed corpus ----
fuzz_dir="$root/build-fuzz"
cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVKRULERS_FUZZ=ON -DVKRULERS_BUILD_TOOLS=OFF -DVKRULERS_BUILD_CAIRO=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$fuzz_dir" --target fuzz_trace fuzz_form
seconds="${VKRULERS_FUZZ_SECONDS:-90}"
# Per target: its corpus and its options. A time-out is a failure; the limits
# follow the heaviest inputs each target takes (see fuzz/FuzzChecks.h).
declare -A corpus=([fuzz_trace]=trace [fuzz_form]=form)
declare -A options=(
  [fuzz_trace]="-max_len=1024 -timeout=30 -dict=$root/fuzz/trace.dict"
  [fuzz_form]="-max_len=1024 -timeout=15 -dict=$root/fuzz/form.dict"
)
pids=()
for target in fuzz_trace fuzz_form; do
  work="$fuzz_dir/run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root/fuzz/corpus/${corpus[$target]}"/* "$work/corpus/"
  # shellcheck disable=SC2086
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:malloc_context_size=5" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$fuzz_dir/bin/$target" ${options[$target]} -rss_limit_mb=2048 -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
    >"$work/log" 2>&1 &
  pids+=("$!")
done
status=0
for i in 0 1; do
  target=$([[ $i == 0 ]] && echo fuzz_trace || echo fuzz_form)
  if wait "${pids[$i]}"; then
    echo "test.sh: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_dir/run/$target/log" || true)"
  else
    echo "test.sh: $target failed; its log ends:"
    tail -n 60 "$fuzz_dir/run/$target/log"
    echo "test.sh: the input is kept in $fuzz_dir/run/$target/artifacts/;" \
      "mend the fault and add the input to fuzz/regressions/$target/"
    status=1
  fi
done
if ((status != 0)); then exit "$status"; fi

# ---- Install, the consumer example against the installed tree, the Debian packages ----
"$root/scripts/package-check.sh"
