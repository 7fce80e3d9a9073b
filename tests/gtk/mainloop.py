"""GTK's main loop run until what a test checks has happened, not for a fixed
number of rounds: on a loaded or sanitized machine a frame takes its time."""
import time

from gi.repository import GLib


def iterate():
    """Runs whatever the main loop has ready."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def iterate_until(done, seconds=30):
    """Runs the main loop until `done()` holds, for at most `seconds`; whether it holds."""
    deadline = time.monotonic() + seconds
    while not done():
        if time.monotonic() > deadline:
            return False
        iterate()
        time.sleep(0.005)
    return True


def frame_drawn(widget):
    """Waits for the next frame of the widget's window to have been drawn; what
    the widget asked to draw before is drawn by then."""
    drawn = []

    def tick(_widget, _clock):
        drawn.append(True)
        return GLib.SOURCE_REMOVE

    widget.add_tick_callback(tick)
    if not iterate_until(lambda: drawn):
        raise AssertionError("no frame was drawn")
    # The tick comes before the frame's drawing, which the same round finishes.
    iterate()


def show(window):
    """Presents the window and waits for its first frame."""
    window.present()
    if not iterate_until(window.get_mapped):
        raise AssertionError("the window was not shown")
    frame_drawn(window)
