// The ruler widgets from GJS through their introspection data: a property
// set notifies the properties that changed (the span guard's x-max too), the
// enumerations and the marker are there, and a bad value changes nothing.
imports.gi.versions.Gtk = '4.0';
const {GLib, Gtk, VkRulers} = imports.gi;
const System = imports.system;

let failures = 0;
function check(what, got, expected) {
  if (JSON.stringify(got) !== JSON.stringify(expected)) {
    printerr(`${what}: got ${JSON.stringify(got)}, expected ${JSON.stringify(expected)}`);
    failures++;
  }
}

Gtk.init();
const window = new Gtk.Window({default_width: 400, decorated: false});
const ruler = new VkRulers.HRuler({classic: true, length_units: VkRulers.LengthUnits.ACTUAL_MM});
window.set_child(ruler);
window.present();
const context = GLib.MainContext.default();
// Runs the main loop until `done` holds, for at most 30 s (a loaded machine is slow).
function iterateUntil(done) {
  const deadline = GLib.get_monotonic_time() + 30 * 1000 * 1000;
  while (!done() && GLib.get_monotonic_time() < deadline) {
    while (context.iteration(false));
    GLib.usleep(5000);
  }
  return done();
}
// Shown, and its first frame drawn.
let drawn = false;
ruler.add_tick_callback(() => {
  drawn = true;
  return GLib.SOURCE_REMOVE;
});
check('shown', iterateUntil(() => window.get_mapped() && drawn), true);
while (context.iteration(false));

check('length-units', ruler.length_units, VkRulers.LengthUnits.ACTUAL_MM);
check('width follows the allocation', ruler.width, ruler.get_width());
const seen = [];
ruler.connect('notify', (o, spec) => seen.push(spec.name));
ruler.length_units = VkRulers.LengthUnits.CUSTOM;
ruler.x_min = 500;
check('notified', seen.sort(), ['length-units', 'x-max', 'x-min']);
check('x-max after the span guard', ruler.x_max, 501);
ruler.position = 500.5;
ruler.show_marker = true;
check('marker', [ruler.get_position(), ruler.get_show_marker()], [500.5, true]);
seen.length = 0;
ruler.x_max = NaN;  // a GLib warning
check('NaN refused', [ruler.x_max, seen], [501, []]);
window.destroy();
System.exit(failures === 0 ? 0 : 1);
