"""The ruler widgets from Python through their introspection data: the types
and enumerations, notify once per changed property (the ruler's own changes
included), a repaint for each change, bad values refused with a warning."""
import unittest

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("VkRulers", "1.0")
from gi.repository import GLib, Gtk, VkRulers  # noqa: E402
from mainloop import frame_drawn, iterate, show  # noqa: E402


class Notify:
    def __init__(self, obj):
        self.counts = {}
        obj.connect("notify", lambda o, spec: self.counts.__setitem__(
            spec.name, self.counts.get(spec.name, 0) + 1))


class RulersFromPython(unittest.TestCase):
    def setUp(self):
        self.window = Gtk.Window(default_width=400, default_height=300, decorated=False)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        # The rulers' own scale: the automatic values it notifies are its.
        self.h = VkRulers.HRuler(classic=True)
        self.v = VkRulers.VRuler(vexpand=True, classic=True)
        box.append(self.h)
        box.append(self.v)
        self.window.set_child(box)
        show(self.window)

    def tearDown(self):
        self.window.destroy()
        iterate()

    def test_types_and_defaults(self):
        self.assertTrue(isinstance(self.h, VkRulers.Ruler))
        self.assertTrue(isinstance(self.v, Gtk.Widget))
        self.assertEqual(self.h.props.x_max, 100)
        self.assertEqual(self.h.props.division_placement, VkRulers.HRDivisionPlacement.TOP)
        self.assertEqual(self.v.props.division_placement, VkRulers.VRDivisionPlacement.LEFT)
        self.assertEqual(self.h.props.height, 33)
        self.assertEqual(self.h.props.width, 400)
        self.assertEqual(self.v.props.height, self.v.get_height())

    def test_notify_once_per_changed_property(self):
        cases = [
            # (ruler, property, value, the properties that change with it)
            (self.h, "x_min", 500.0, {"x-min", "x-max"}),
            (self.h, "x_min", 500.0, set()),
            (self.h, "decimals", 2, {"decimals", "auto-decimals"}),
            (self.v, "y_max", 5_000_000.0, {"y-max"}),
            (self.v, "auto_label_format", True, {"auto-label-format", "label-format"}),
            (self.v, "length_units", VkRulers.LengthUnits.ACTUAL_INCHES, {"length-units"}),
        ]
        for ruler, name, value, changed in cases:
            with self.subTest(name=name, value=value):
                passes = ruler.get_pass_count()
                notify = Notify(ruler)
                ruler.set_property(name, value)
                frame_drawn(ruler)
                self.assertEqual(notify.counts, {n: 1 for n in changed})
                self.assertEqual(ruler.get_pass_count(), passes + (1 if changed else 0))
        self.assertEqual(self.v.props.label_format, VkRulers.LabelFormat.SCIENTIFIC)

    def test_marker(self):
        notify = Notify(self.h)
        self.h.props.position = 42.5
        self.h.props.show_marker = True
        self.assertEqual(notify.counts, {"position": 1, "show-marker": 1})
        self.assertEqual(self.h.get_position(), 42.5)

    def test_bad_values_warn_and_change_nothing(self):
        before = self.h.props.x_max
        passes = self.h.get_pass_count()
        with self.assertWarns(Warning):
            self.h.props.x_max = float("nan")
        self.assertEqual(self.h.props.x_max, before)
        self.assertEqual(self.h.get_pass_count(), passes)

    def test_range_in_any_order(self):
        for kwargs in ({"x_max": -10.0, "x_min": -50.0}, {"x_min": -50.0, "x_max": -10.0}):
            with self.subTest(order=list(kwargs)):
                ruler = VkRulers.HRuler(**kwargs)
                self.assertEqual((ruler.props.x_min, ruler.props.x_max), (-50.0, -10.0))
        ruler = VkRulers.HRuler()
        ruler.set_range(-50, -10)
        self.assertEqual(ruler.get_range(), (-50.0, -10.0))

    def test_error_domain_and_blurbs(self):
        self.assertEqual(GLib.quark_to_string(VkRulers.Ruler.error_quark()),
                         "vk-ruler-error-quark")
        spec = VkRulers.HRuler.find_property("x-min")
        self.assertEqual(spec.nick, "X min")
        self.assertNotIn(spec.blurb, ("XMin", "X min"))


if __name__ == "__main__":
    unittest.main()
