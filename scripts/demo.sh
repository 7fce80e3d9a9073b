#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VKRULERS_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$build_dir/bin/vkruler" trace "$root/examples/demo.trace"
