#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
ctest --test-dir "${VKRULERS_BUILD_DIR:-$root/build}" --output-on-failure -j "$(nproc)"
"$root/scripts/package-check.sh"
