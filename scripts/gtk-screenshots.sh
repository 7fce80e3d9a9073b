#!/usr/bin/env bash
# Makes docs/gtk-canvas-light.png and docs/gtk-canvas-dark.png: the canvas
# example (examples/python/canvas.py --demo) in the light and the dark
# theme, on an Xvfb server of its own, from the build tree in $1 (build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shot() {
  local out=$1
  shift
  GI_TYPELIB_PATH="$build/girepository-1.0" LD_LIBRARY_PATH="$build/lib" \
    "$root/tests/gtk/with-xvfb.sh" bash -c '
      /usr/bin/python3 "$0" --demo --quit-after 4000 "${@:2}" &
      app=$!
      sleep 2.5
      xwd -silent -name "vkrulers canvas" | /usr/bin/python3 "$(dirname "$0")/../../scripts/xwd-to-png.py" "$1"
      wait "$app"' "$root/examples/python/canvas.py" "$out" "$@"
}
shot "$root/docs/gtk-canvas-light.png"
shot "$root/docs/gtk-canvas-dark.png" --dark
