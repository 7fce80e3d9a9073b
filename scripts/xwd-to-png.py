#!/usr/bin/env python3
"""Converts an X window dump (xwd, ZPixmap of a 24-bit visual, at 32 bits per
pixel as Xvfb's root and GTK's windows give it or at 24 as Qt's windows do)
read from standard input to a PNG file."""
import struct
import sys

import cairo

data = sys.stdin.buffer.read()
fields = struct.unpack(">25I", data[:100])
header_size, version, pixmap_format, depth, width, height = fields[:6]
bits_per_pixel, bytes_per_line, ncolors = fields[11], fields[12], fields[19]
byte_order = fields[7]
if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
    sys.exit(f"xwd-to-png: a dump of version {version}, format {pixmap_format}, "
             f"{bits_per_pixel} bits per pixel is not one this converts")
pixels = data[header_size + 12 * ncolors:]
surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
stride = surface.get_stride()
target = surface.get_data()
order = "<" if byte_order == 0 else ">"
for y in range(height):
    if bits_per_pixel == 32:
        row = pixels[y * bytes_per_line:y * bytes_per_line + 4 * width]
        values = struct.unpack(f"{order}{width}I", row)
    else:
        row = pixels[y * bytes_per_line:y * bytes_per_line + 3 * width]
        values = [int.from_bytes(row[3 * x:3 * x + 3], "little" if order == "<" else "big")
                  for x in range(width)]
    target[y * stride:y * stride + 4 * width] = struct.pack(f"<{width}I", *values)
surface.mark_dirty()
surface.write_to_png(sys.argv[1])
