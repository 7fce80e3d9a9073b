#!/usr/bin/env bash
# Takes docs/gtk-example.png: the window of examples/python/rulers.py on an
# Xvfb server, the pointer over its canvas, as X shows it (xwd), from the
# widgets and typelib of the build tree (build/ or $VKRULERS_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VKRULERS_BUILD_DIR:-$root/build}"
out="${1:-$root/docs/gtk-example.png}"
[[ -f "$build/girepository-1.0/VkRulers-1.0.typelib" ]] || {
  echo "gtk-screenshot: build the project first ($build has no typelib)" >&2
  exit 1
}
export GI_TYPELIB_PATH="$build/girepository-1.0" LD_LIBRARY_PATH="$build/lib" OUT="$out" ROOT="$root"
"$root/tests/gtk/with-xvfb.sh" bash -c '
  set -euo pipefail
  /usr/bin/python3 "$ROOT/examples/python/rulers.py" --quit-after 8000 &
  app=$!
  window="$(xdotool search --sync --name "^vkrulers$" | head -n 1)"
  sleep 1
  xdotool mousemove --sync --window "$window" 250 160
  sleep 1
  xwd -id "$window" -silent >"$OUT.xwd"
  kill "$app" 2>/dev/null || true
  /usr/bin/python3 - "$OUT.xwd" "$OUT" <<"PY"
import struct, sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header, width, height = fields[0], fields[4], fields[5]
bpp, stride, ncolors = fields[11], fields[12], fields[19]
if bpp != 32:
    sys.exit("gtk-screenshot: expected 32 bits a pixel, not %d" % bpp)
pixels = data[header + 12 * ncolors:]
rgb = bytearray()
for y in range(height):
    row = pixels[y * stride:y * stride + width * 4]
    for x in range(width):
        b, g, r = row[4 * x], row[4 * x + 1], row[4 * x + 2]
        rgb += bytes((r, g, b))
pixbuf = GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(rgb)), GdkPixbuf.Colorspace.RGB,
                                         False, 8, width, height, width * 3)
pixbuf.savev(sys.argv[2], "png", [], [])
PY
  rm -f "$OUT.xwd"
'
echo "gtk-screenshot: wrote $out"
