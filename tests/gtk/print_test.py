"""A millimetre ruler widget printed from Python with vk_ruler_print: on a
screen narrower than the default it prints at its true size, as wide as
`vkruler print` prints the same ruler; with no printer, or at offsets that put
it off the page, the call raises a GLib.Error and writes nothing.

Usage: print_test.py VKRULER (on an X server whose screen is 1280 pixels wide)."""
import os
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("Gdk", "4.0")
gi.require_version("VkRulers", "1.0")
from gi.repository import Gdk, GLib, Gtk, VkRulers  # noqa: E402
from mainloop import iterate, iterate_until, show  # noqa: E402

VKRULER = sys.argv.pop(1) if len(sys.argv) > 1 else "vkruler"


def dark_columns(pdf, row):
    """The columns of `row` of the PDF's first page, read at 96 dpi in grey,
    that are darker than mid-grey."""
    base = pdf[:-4]
    subprocess.run(["pdftoppm", "-r", "96", "-gray", "-singlefile", "-f", "1", "-l", "1", pdf,
                    base], check=True)
    with open(base + ".pgm", "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    assert fields[0] == b"P5", fields[0]
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    line = pixels[row * width:(row + 1) * width]
    return [x for x in range(width) if line[x] < 128]


class PrintFromPython(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.window = Gtk.Window(default_width=400, decorated=False)
        self.ruler = VkRulers.HRuler(length_units=VkRulers.LengthUnits.ACTUAL_MM, hexpand=True)
        self.window.set_child(self.ruler)
        show(self.window)
        iterate_until(lambda: self.ruler.get_width() == 400)

    def tearDown(self):
        self.window.destroy()
        iterate()
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_true_size_like_vkruler_and_errors(self):
        monitor = Gdk.Display.get_default().get_monitors().get_item(0)
        self.assertEqual(monitor.get_geometry().width, 1280)
        self.assertEqual(self.ruler.get_width(), 400)

        # No printer set up yet: the application's printer prints nothing.
        with self.assertRaises(GLib.Error) as raised:
            self.ruler.print_(0, 0)
        self.assertEqual(raised.exception.code, VkRulers.RulerError.PRINTER)

        widget_pdf = self.path("widget.pdf")
        self.assertTrue(VkRulers.rulers_use_pdf_printer(widget_pdf))
        self.assertTrue(self.ruler.print_(0, 0))

        cli_pdf = self.path("cli.pdf")
        subprocess.run([VKRULER, "print", "--new", "THRuler", "--set", "LengthUnits=luActualMM",
                        "--set", "Width=400", "-o", cli_pdf], check=True,
                       stdout=subprocess.DEVNULL)
        widget = dark_columns(widget_pdf, 16)
        cli = dark_columns(cli_pdf, 16)
        self.assertTrue(widget and cli)
        # 400 pixels of a 96-dpi screen: 300 points, 400 pixels at 96 dpi on paper.
        self.assertEqual((widget[0], widget[-1]), (cli[0], cli[-1]))
        self.assertAlmostEqual(widget[-1] - widget[0] + 1, 400, delta=2)

        # Off the page: an error, and the file printed before is left as it was.
        before = os.path.getmtime(widget_pdf), os.path.getsize(widget_pdf)
        with self.assertRaises(GLib.Error) as raised:
            self.ruler.print_(20, 0)
        self.assertEqual(raised.exception.code, VkRulers.RulerError.PRINT)
        self.assertIn("page", raised.exception.message)
        self.assertEqual((os.path.getmtime(widget_pdf), os.path.getsize(widget_pdf)), before)

    def test_print_operation_true_size_at_printable_corner(self):
        cli_pdf = self.path("cli.pdf")
        subprocess.run([VKRULER, "print", "--new", "THRuler", "--set", "LengthUnits=luActualMM",
                        "--set", "Width=400", "-o", cli_pdf], check=True,
                       stdout=subprocess.DEVNULL)
        cli = dark_columns(cli_pdf, 16)

        def export(name, settings=None):
            operation = Gtk.PrintOperation()
            setup = Gtk.PageSetup()
            setup.set_paper_size(Gtk.PaperSize.new(Gtk.PAPER_NAME_A4))
            setup.set_left_margin(15, Gtk.Unit.MM)
            setup.set_top_margin(10, Gtk.Unit.MM)
            operation.set_default_page_setup(setup)
            if settings:
                operation.set_print_settings(settings)
            operation.set_export_filename(self.path(name))
            return self.ruler.run_print_operation(operation, Gtk.PrintOperationAction.EXPORT,
                                                  None)

        result = export("operation.pdf")
        self.assertEqual(result, Gtk.PrintOperationResult.APPLY)
        # The page is A4, not fitted: the ruler 15 mm right of and 10 mm below
        # the paper's corner, as long as vkruler prints it.
        info = subprocess.run(["pdfinfo", self.path("operation.pdf")], check=True,
                              capture_output=True, text=True).stdout
        self.assertRegex(info, r"Page size:\s+595\.2\d* x 841\.8\d* pts")
        row = round(10 / 25.4 * 96) + 16
        printed = dark_columns(self.path("operation.pdf"), row)
        self.assertTrue(printed and cli)
        self.assertAlmostEqual(printed[-1] - printed[0], cli[-1] - cli[0], delta=1)
        self.assertAlmostEqual(printed[0] - cli[0], 15 / 25.4 * 96, delta=1)

        # A resolution of the settings' own places the ruler as finely.
        settings = Gtk.PrintSettings()
        settings.set_resolution(300)
        self.assertEqual(export("at300.pdf", settings), Gtk.PrintOperationResult.APPLY)
        at300 = dark_columns(self.path("at300.pdf"), row)
        self.assertAlmostEqual(at300[-1] - at300[0], cli[-1] - cli[0], delta=1)

        # Settings that would shrink the page are refused, not printed small.
        for key, value in (("scale", "50"), ("number-up", "2")):
            settings = Gtk.PrintSettings()
            settings.set(key, value)
            with self.assertRaises(GLib.Error) as raised:
                export("shrunk.pdf", settings)
            self.assertEqual(raised.exception.code, VkRulers.RulerError.PRINT)
            self.assertIn("true size", raised.exception.message)

        # A ruler wider than the printable area: an error that says so.
        self.ruler.set_size_request(1200, -1)
        self.window.set_default_size(1200, -1)
        iterate_until(lambda: self.ruler.get_width() >= 1200)
        with self.assertRaises(GLib.Error) as raised:
            export("wide.pdf")
        self.assertEqual(raised.exception.code, VkRulers.RulerError.PRINT)
        self.assertIn("page", raised.exception.message)


if __name__ == "__main__":
    unittest.main()
