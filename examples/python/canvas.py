#!/usr/bin/env python3
"""An image editor's canvas: a drawing in a scrolled window, zoomed with the
buttons or Ctrl+scroll, rulers in millimetres of the document along its top
and left edges that follow scrolling and zooming, markers under the pointer,
guides dragged off the rulers and drawn on the canvas, and the selection's
extent shaded on both rulers. With --quit-after MS the window closes by
itself (the tests run it so); with --dark it takes the dark theme, with
--demo it shows two guides and a marker."""
import math
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
gi.require_version("VkRulers", "1.0")
from gi.repository import Gdk, GLib, Gtk, VkRulers  # noqa: E402

WIDTH, HEIGHT = 1240, 1754  # an A4 page at 150 pixels per inch
RESOLUTION = 150.0
SELECTION = (220, 300, 760, 620)  # x, y, width, height in document pixels
MM = RESOLUTION / 25.4  # document pixels per millimetre


class Editor:
    def __init__(self, app):
        self.zoom = 0.5
        window = Gtk.ApplicationWindow(application=app, title="vkrulers canvas",
                                       default_width=900, default_height=640)
        self.area = Gtk.DrawingArea()
        self.area.set_draw_func(self.draw)
        self.scrolled = Gtk.ScrolledWindow(hexpand=True, vexpand=True, child=self.area)
        scroll = Gtk.EventControllerScroll(flags=Gtk.EventControllerScrollFlags.VERTICAL)
        scroll.connect("scroll", self.on_scroll)
        self.scrolled.add_controller(scroll)

        # The rulers' wiring, with the scale in set_zoom().
        mm = VkRulers.DocumentUnit.MILLIMETRES
        self.top = VkRulers.HRuler(unit=mm, resolution=RESOLUTION)
        self.side = VkRulers.VRuler(unit=mm, resolution=RESOLUTION)
        for ruler in (self.top, self.side):
            ruler.follow_scrolled_window(self.scrolled)
            ruler.connect("guides-changed", lambda ruler: self.area.queue_draw())
        self.top.set_highlight(SELECTION[0] / MM, (SELECTION[0] + SELECTION[2]) / MM)
        self.side.set_highlight(SELECTION[1] / MM, (SELECTION[1] + SELECTION[3]) / MM)

        bar = Gtk.Box(spacing=6, margin_start=6, margin_end=6, margin_top=6, margin_bottom=6)
        for label, factor in (("−", 1 / 1.25), ("+", 1.25)):
            button = Gtk.Button(label=label)
            button.connect("clicked", lambda b, f=factor: self.zoom_by(f))
            bar.append(button)
        self.zoom_label = Gtk.Label()
        bar.append(self.zoom_label)
        grid = Gtk.Grid()
        grid.attach(bar, 0, 0, 2, 1)
        grid.attach(self.top, 1, 1, 1, 1)
        grid.attach(self.side, 0, 2, 1, 1)
        grid.attach(self.scrolled, 1, 2, 1, 1)
        window.set_child(grid)
        self.set_zoom(self.zoom)
        window.present()

    def set_zoom(self, zoom):
        h, v = self.scrolled.get_hadjustment(), self.scrolled.get_vadjustment()
        factor = zoom / self.zoom
        self.zoom = zoom
        self.area.set_content_width(math.ceil(WIDTH * zoom))
        self.area.set_content_height(math.ceil(HEIGHT * zoom))
        for ruler in (self.top, self.side):
            ruler.props.scale = zoom
        # Keep the top left corner of the view on the same point of the document.
        GLib.idle_add(lambda: (h.set_value(h.get_value() * factor),
                               v.set_value(v.get_value() * factor)) and False)
        self.zoom_label.set_text(f"{zoom * 100:.0f} %")

    def zoom_by(self, factor):
        self.set_zoom(min(8.0, max(0.25, self.zoom * factor)))

    def on_scroll(self, controller, dx, dy):
        if not controller.get_current_event_state() & Gdk.ModifierType.CONTROL_MASK:
            return False
        self.zoom_by(1.25 if dy < 0 else 1 / 1.25)
        return True

    def draw(self, area, cr, width, height):
        cr.set_source_rgb(0.55, 0.55, 0.58)
        cr.paint()
        cr.scale(self.zoom, self.zoom)
        cr.set_source_rgb(1, 1, 1)
        cr.rectangle(0, 0, WIDTH, HEIGHT)
        cr.fill()
        cr.set_source_rgb(0.2, 0.4, 0.8)
        cr.rectangle(*SELECTION)
        cr.fill()
        cr.set_source_rgb(0.9, 0.5, 0.1)
        cr.arc(900, 1200, 200, 0, 2 * math.pi)
        cr.fill()
        cr.set_line_width(1 / self.zoom)
        cr.set_dash([4 / self.zoom])
        cr.set_source_rgb(0, 0, 0)
        cr.rectangle(*SELECTION)
        cr.stroke()
        # The guides: the top ruler's across at x, the side ruler's at y, in millimetres.
        cr.set_dash([])
        cr.set_source_rgb(0, 0.6, 0.9)
        for x in self.top.get_guides():
            cr.move_to(x * MM, 0)
            cr.line_to(x * MM, HEIGHT)
        for y in self.side.get_guides():
            cr.move_to(0, y * MM)
            cr.line_to(WIDTH, y * MM)
        cr.stroke()


def activate(app):
    if "--quit-after" in sys.argv:
        GLib.timeout_add(int(sys.argv[sys.argv.index("--quit-after") + 1]), app.quit)
    if "--dark" in sys.argv:
        Gtk.Settings.get_default().set_property("gtk-application-prefer-dark-theme", True)
    try:
        app.editor = Editor(app)
        if "--demo" in sys.argv:
            # What the documentation's screenshots show: two guides and a marker.
            app.editor.top.add_guide(80)
            app.editor.side.add_guide(150)
            app.editor.top.set_position(120)
            app.editor.top.set_show_marker(True)
    except (GLib.Error, TypeError) as error:
        print(f"canvas.py: the rulers cannot be made: {error}", file=sys.stderr)
        failed.append(error)
        app.quit()


failed = []
app = Gtk.Application(application_id="org.vkrulers.Canvas")
app.connect("activate", activate)
status = app.run([sys.argv[0]])
sys.exit(1 if failed else status)
