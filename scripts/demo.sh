#!/usr/bin/env bash
# The main job: installs what is missing, builds into build/ (or
# $VKRULERS_BUILD_DIR), then draws the built-in demo form as the screen shows
# it (out/demo.png) and prints its rulers on an A4 page (out/demo.pdf).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"

vkruler="$build_dir/bin/vkruler"
out="$root/out"
mkdir -p "$out"
"$vkruler" render -o "$out/demo.png" >/dev/null
# The rulers printed at the size they have on the screen (the default).
"$vkruler" print -o "$out/demo.pdf" >/dev/null

echo
echo "demo: the form as the screen shows it: $out/demo.png"
echo "demo: its rulers printed on A4 paper:  $out/demo.pdf"
echo "demo: for a form file to start from, run: $vkruler demo-form -o demo.vkform"
