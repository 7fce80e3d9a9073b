#!/usr/bin/env python3
"""A canvas with a millimetre ruler along its top and one down its side; the
markers follow the pointer over the canvas. With --quit-after MS the window
closes by itself (the tests run it so)."""
import sys

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("VkRulers", "1.0")
from gi.repository import GLib, Gtk, VkRulers  # noqa: E402


def draw(area, cr, width, height):
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.set_source_rgb(0.2, 0.4, 0.8)
    cr.rectangle(width * 0.2, height * 0.25, width * 0.5, height * 0.4)
    cr.fill()


def activate(app):
    if "--quit-after" in sys.argv:
        GLib.timeout_add(int(sys.argv[sys.argv.index("--quit-after") + 1]), app.quit)
    try:
        build(app)
    except (GLib.Error, TypeError) as error:
        # The typelib was found but not the library it names, for instance
        # (PyGObject says "could not get a reference to type class").
        print(f"rulers.py: the rulers cannot be made: {error}", file=sys.stderr)
        failed.append(error)
        app.quit()


def build(app):
    window = Gtk.ApplicationWindow(application=app, title="vkrulers", default_width=640,
                                   default_height=420)
    canvas = Gtk.DrawingArea(hexpand=True, vexpand=True)
    canvas.set_draw_func(draw)
    top = VkRulers.HRuler(length_units=VkRulers.LengthUnits.ACTUAL_MM)
    side = VkRulers.VRuler(length_units=VkRulers.LengthUnits.ACTUAL_MM, bottom_to_top=False)
    for ruler in (top, side):
        ruler.track_widget(canvas)
    grid = Gtk.Grid()
    grid.attach(top, 1, 0, 1, 1)
    grid.attach(side, 0, 1, 1, 1)
    grid.attach(canvas, 1, 1, 1, 1)
    window.set_child(grid)
    window.present()


failed = []
app = Gtk.Application(application_id="org.vkrulers.Example")
app.connect("activate", activate)
status = app.run([sys.argv[0]])
sys.exit(1 if failed else status)
