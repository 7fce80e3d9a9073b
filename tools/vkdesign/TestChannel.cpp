#include "TestChannel.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "ActionTable.h"
#include "Arrange.h"
#include "DesignApplication.h"
#include "DesignWindow.h"
#include "WindowPlace.h"
#include "vcl/AtomicFile.h"
#include "vcl/Exceptions.h"
#include "vcl/PropertyText.h"
#include "vkrulers-gtk/IdleOnce.h"

namespace vkdesign {
namespace {

class ECommand : public vcl::Exception {
 public:
  using vcl::Exception::Exception;
};

// Words separated by blanks; a word may be written in double quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) throw ECommand("a quoted word has no closing quote");
      word = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

int IntWord(const std::string& word) {
  const std::optional<std::int32_t> value = vcl::Int32FromText(word);
  if (!value) throw ECommand(vcl::QuotedText(word) + " is not a whole number");
  return *value;
}

void Arity(const std::vector<std::string>& words, std::size_t count, const char* usage) {
  if (words.size() != count) throw ECommand(std::string("usage: ") + usage);
}

// `items` one after the other, `separator` between them.
std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// The selected controls' names, each after a blank, the primary first.
std::string SelectionNames(const TFormView& view) {
  std::string names;
  for (const vcl::TControl* control : view.Selection()) names += " " + control->Name();
  return names;
}

vcl::TControl* ControlNamed(const TFormView& view, const std::string& name) {
  vcl::TControl* control = view.FindControl(name);
  if (!control) throw ECommand("the form has no control " + vcl::QuotedText(name));
  return control;
}

// The picture GTK draws of `widget`, rendered by the window's own renderer.
// `texture` as a PNG file, written whole or not at all.
void SaveTexture(GdkTexture* texture, const std::string& path) {
  GBytes* png = gdk_texture_save_to_png_bytes(texture);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(png, &size));
  try {
    vcl::WriteFileAtomically(path, std::string_view(data, size));
  } catch (...) {
    g_bytes_unref(png);
    throw;
  }
  g_bytes_unref(png);
}

// The picture a preview window shows, as a PNG file.
void SavePreview(const TPreviewWindow& preview, const std::string& path) {
  GdkPaintable* shown =
      preview.Picture() ? gtk_picture_get_paintable(GTK_PICTURE(preview.Picture())) : nullptr;
  if (!shown || !GDK_IS_TEXTURE(shown)) throw ECommand("the preview shows no picture");
  SaveTexture(GDK_TEXTURE(shown), path);
}

// Writes what `widget` draws as a PNG file: its picture as its last frame
// had it, or `node` (owned) when given.
void SnapshotWidget(GtkWidget* widget, const std::string& path, GskRenderNode* node = nullptr) {
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  if (width <= 0 || height <= 0) {
    if (node) gsk_render_node_unref(node);
    throw ECommand("the widget is not shown yet");
  }
  if (!node) {
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
  }
  if (!node) throw ECommand("the widget drew nothing");
  GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
  graphene_rect_t viewport;
  graphene_rect_init(&viewport, 0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
  gsk_render_node_unref(node);
  try {
    SaveTexture(texture, path);
  } catch (...) {
    g_object_unref(texture);
    throw;
  }
  g_object_unref(texture);
}

}  // namespace

TTestChannel::TTestChannel(TDesignApplication& app, std::string source)
    : FApp(app), FSource(std::move(source)) {
  if (FSource == "-") {
    FStdin = g_io_channel_unix_new(0);
    FStdinWatch = g_io_add_watch(FStdin, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                 StdinReady, this);
    return;
  }
  std::ifstream in(FSource);
  if (!in) throw vcl::Exception("cannot read the test script " + FSource);
  for (std::string line; std::getline(in, line);) FQueue.push_back(line);
  FEndOfInput = true;
}

TDesignWindow& TTestChannel::Window() const {
  return FApp.Current();
}

int TTestChannel::WindowIndex(const TDesignWindow& window) const {
  const auto& windows = FApp.Windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].get() == &window) return static_cast<int>(i) + 1;
  }
  return 0;
}

TTestChannel::~TTestChannel() {
  if (FStdinWatch) g_source_remove(FStdinWatch);
  if (FStdin) g_io_channel_unref(FStdin);
  if (FNextSource) g_source_remove(FNextSource);
  if (FClock && FAfterPaint) g_signal_handler_disconnect(FClock, FAfterPaint);
  if (FClock && FBeforePaint) g_signal_handler_disconnect(FClock, FBeforePaint);
  if (FClock && FLayout) g_signal_handler_disconnect(FClock, FLayout);
  if (FClock && FPaint) g_signal_handler_disconnect(FClock, FPaint);
  if (FLatencySource) g_source_remove(FLatencySource);
  if (FClock) g_object_unref(FClock);
  for (GtkEventController* input : FInputs) {
    g_signal_handlers_disconnect_by_data(input, this);
    g_object_unref(input);
  }
}

void TTestChannel::Start() {
  Follow(Window().Window());
  if (!FClock) throw vcl::Exception("the window has no frame clock");
  gtk_widget_queue_draw(GTK_WIDGET(Window().Window()));
}

void TTestChannel::Follow(GtkWindow* window) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window));
  if (!clock || clock == FClock) return;
  if (FClock) {
    for (gulong* handler : {&FAfterPaint, &FBeforePaint, &FLayout, &FPaint}) {
      if (*handler) g_signal_handler_disconnect(FClock, *handler);
      *handler = 0;
    }
    g_object_unref(FClock);
  }
  FClock = GDK_FRAME_CLOCK(g_object_ref(clock));
  FAfterPaint = g_signal_connect(FClock, "after-paint", G_CALLBACK(AfterPaint), this);
  FBeforePaint = g_signal_connect(FClock, "before-paint", G_CALLBACK(BeforePaint), this);
  // After GDK's own handlers of the phase, which lay out and draw the window.
  FLayout = g_signal_connect(FClock, "layout", G_CALLBACK(AfterLayout), this);
  FPaint = g_signal_connect(FClock, "paint", G_CALLBACK(AfterDraw), this);
}

void TTestChannel::WindowShown(GtkWindow* window) {
  GtkEventController* input = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(input, GTK_PHASE_CAPTURE);
  g_signal_connect(input, "event", G_CALLBACK(InputEvent), this);
  // Kept, to be silenced when the channel goes before the window does.
  FInputs.push_back(GTK_EVENT_CONTROLLER(g_object_ref(input)));
  gtk_widget_add_controller(GTK_WIDGET(window), input);
}

TTestChannel::TLatencyRun* TTestChannel::Timed() {
  if (FLatency && FLatency->Waiting) return &*FLatency;
  if (FInput && FInput->Waiting) return &*FInput;
  return nullptr;
}

gboolean TTestChannel::InputEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer self) {
  auto* channel = static_cast<TTestChannel*>(self);
  const GdkEventType type = gdk_event_get_event_type(event);
  if (!channel->FInput || channel->FInput->Waiting ||
      (type != GDK_KEY_PRESS && type != GDK_BUTTON_PRESS && type != GDK_MOTION_NOTIFY)) {
    return FALSE;
  }
  TLatencyRun& run = *channel->FInput;
  const gint64 now = g_get_monotonic_time();
  // The event's time is the X server's (or compositor's) monotonic clock in
  // milliseconds, which is ours: the wait before GDK handed the event on
  // (motion is held until the frame begins) counts, to a millisecond.
  const guint32 age = static_cast<guint32>(now / 1000) - gdk_event_get_time(event);
  run.Start = age < 1000 ? std::min(now - gint64{age} * 1000, now) : now;
  run.Dispatched = now;
  run.Handled = 0;
  run.PaintStart = run.LayoutEnd = run.DrawEnd = 0;
  run.Waiting = true;
  // Handled once the view's repaint before the frame has run.
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE + 10,
      +[](gpointer p) -> gboolean {
        auto* c = static_cast<TTestChannel*>(p);
        if (c->FInput && c->FInput->Waiting && !c->FInput->Handled) {
          c->FInput->Handled = g_get_monotonic_time();
        }
        return G_SOURCE_REMOVE;
      },
      channel, nullptr);
  return FALSE;
}

void TTestChannel::Note(const std::string& line) {
  std::cout << line << std::endl;
}

void TTestChannel::Answer(const std::string& line) {
  std::cout << line << std::endl;
}

void TTestChannel::BeforePaint(GdkFrameClock*, gpointer self) {
  if (TLatencyRun* run = static_cast<TTestChannel*>(self)->Timed()) {
    run->PaintStart = g_get_monotonic_time();
    // An event handed on as the frame began was handled in it.
    if (!run->Handled) run->Handled = run->PaintStart;
  }
}

void TTestChannel::AfterLayout(GdkFrameClock*, gpointer self) {
  if (TLatencyRun* run = static_cast<TTestChannel*>(self)->Timed()) {
    run->LayoutEnd = g_get_monotonic_time();
  }
}

void TTestChannel::AfterDraw(GdkFrameClock*, gpointer self) {
  if (TLatencyRun* run = static_cast<TTestChannel*>(self)->Timed()) {
    run->DrawEnd = g_get_monotonic_time();
  }
}

void TTestChannel::LatencyStep() {
  TLatencyRun& run = *FLatency;
  TFormView& view = Window().View();
  const int i = run.Done;
  run.Start = run.Dispatched = g_get_monotonic_time();
  if (run.FrameEnd) run.After.push_back(run.Start - run.FrameEnd);
  // Nothing may be thrown through the main loop's callbacks: a failing
  // event ends the run with its error as the answer.
  try {
    if (run.Kind == "move") {
      view.NudgeSelected(i % 2 ? -1 : 1, 0, false);
    } else if (run.Kind == "drag") {
      view.DragUpdate(i % 2 ? 0 : 1, 0, true);
    } else {
      const std::string error = Window().Inspector().Type("XMax", i % 2 ? "50" : "60");
      if (!error.empty()) throw vcl::Exception(error);
    }
  } catch (const std::exception& e) {
    if (run.Kind == "drag") view.DragEnd();
    FLatency.reset();
    FPendingAnswer = std::string("error: ") + e.what();
    FFailed = FFailed || FSource != "-";
    FWaitingFrame = true;
    gtk_widget_queue_draw(GTK_WIDGET(Window().Window()));
    return;
  }
  // The repaint that would run in the idle before the frame, counted here.
  view.Flush();
  run.Handled = g_get_monotonic_time();
  run.PaintStart = run.LayoutEnd = run.DrawEnd = 0;
  run.Waiting = true;
  gtk_widget_queue_draw(view.Widget());
}

void TTestChannel::TLatencyRun::FrameDrawn(gint64 now) {
  Waiting = false;
  // A phase the frame did not run (no layout was needed) took no time.
  const gint64 begin = PaintStart ? PaintStart : now;
  const gint64 laidOut = LayoutEnd ? LayoutEnd : begin;
  const gint64 drawn = DrawEnd ? DrawEnd : laidOut;
  const gint64 handled = Handled ? Handled : begin;
  Handling.push_back(handled - Dispatched);
  Layout.push_back(laidOut - begin);
  Drawing.push_back(drawn - laidOut);
  Ending.push_back(now - drawn);
  Work.push_back(handled - Dispatched + now - begin);
  Total.push_back(now - Start);
  FrameEnd = now;
  ++Done;
}

std::string TTestChannel::TLatencyRun::Figures() const {
  auto figures = [](std::vector<gint64> values) -> std::string {
    // A run of one event has no time after a frame before the next.
    if (values.empty()) return "none";
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
      const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
      return std::to_string(values[index] / 1000) + "." +
             std::to_string(values[index] % 1000 / 100);
    };
    return "median=" + at(0.5) + " p95=" + at(0.95);
  };
  return "work " + figures(Work) + " total " + figures(Total) + " handling " + figures(Handling) +
         " layout " + figures(Layout) + " drawing " + figures(Drawing) + " ending " +
         figures(Ending) + " after " + figures(After);
}

void TTestChannel::AfterPaint(GdkFrameClock*, gpointer self) {
  auto* channel = static_cast<TTestChannel*>(self);
  if (channel->FInput && channel->FInput->Waiting) {
    channel->FInput->FrameDrawn(g_get_monotonic_time());
  }
  if (channel->FLatency && channel->FLatency->Waiting) {
    TLatencyRun& run = *channel->FLatency;
    run.FrameDrawn(g_get_monotonic_time());
    if (run.Done < run.Count) {
      // The next event comes once the program is idle after this frame, as
      // a user's would (even a key's auto-repeat waits 30 ms or more).
      vkrulers::gtk::IdleOnce<&TTestChannel::FLatencySource, &TTestChannel::LatencyStep>(
          *channel, G_PRIORITY_LOW + 10);
      return;
    }
    if (run.Kind == "drag") channel->Window().View().DragEnd();
    channel->FPendingAnswer = "ok " + run.Figures();
    channel->FLatency.reset();
    channel->FWaitingFrame = true;
    gtk_widget_queue_draw(GTK_WIDGET(channel->Window().Window()));
    return;
  }
  if (!channel->FReady) {
    channel->FReady = true;
    channel->Answer("ready");
  }
  if (channel->FWaitingFrame) {
    channel->FWaitingFrame = false;
    channel->Answer(channel->FPendingAnswer);
  }
  vkrulers::gtk::IdleOnce<&TTestChannel::FNextSource, &TTestChannel::Next>(*channel,
                                                                           G_PRIORITY_DEFAULT_IDLE);
}

gboolean TTestChannel::StdinReady(GIOChannel* source, GIOCondition, gpointer self) {
  auto* channel = static_cast<TTestChannel*>(self);
  gchar* line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(source, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_NORMAL && line) {
    std::string text(line, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    channel->FQueue.push_back(text);
    g_free(line);
    channel->Next();
    return G_SOURCE_CONTINUE;
  }
  g_free(line);
  if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
  // The other end went away: the program ends as if told to quit.
  channel->FStdinWatch = 0;
  channel->FEndOfInput = true;
  channel->Next();
  return G_SOURCE_REMOVE;
}

void TTestChannel::Next() {
  // A latency run's frames are its own: the next command waits for its answer.
  if (!FReady || FWaitingFrame || FLatency) return;
  while (!FQueue.empty()) {
    const std::string line = FQueue.front();
    FQueue.pop_front();
    ++FLineNumber;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    FPendingAnswer = Execute(line);
    if (FLatency) {
      // A latency run answers once its last frame is drawn.
      LatencyStep();
      return;
    }
    if (FPendingAnswer.starts_with("error")) {
      std::cerr << "vkdesign: " << (FSource == "-" ? std::string("stdin") : FSource) << ":"
                << FLineNumber << ": " << FPendingAnswer << '\n';
      if (FSource != "-") {
        // A script stops at its first failing line.
        Answer(FPendingAnswer);
        FApp.Quit(2);
        return;
      }
    }
    if (FPendingAnswer == "ok quit" || FApp.Quitting()) {
      // No frame comes after the end (app.quit ends it too).
      Answer(FPendingAnswer);
      if (!FApp.Quitting()) FApp.Quit(0);
      return;
    }
    // The answer waits for the frame that shows the command's effect.
    FWaitingFrame = true;
    gtk_widget_queue_draw(Window().View().Widget());
    gtk_widget_queue_draw(GTK_WIDGET(Window().Window()));
    return;
  }
  if (FEndOfInput) FApp.Quit(FFailed ? 2 : 0);
}

std::string TTestChannel::Execute(const std::string& line) {
  try {
    const std::vector<std::string> w = Words(line);
    const std::string& command = w[0];
    TFormView& view = Window().View();
    if (command == "quit") {
      Arity(w, 1, "quit");
      return "ok quit";
    }
    if (command == "open") {
      Arity(w, 2, "open FILE");
      // As File > Open: a form open in another window is shown there.
      if (TDesignWindow* other = FApp.WindowShowing(w[1], &Window())) {
        FApp.Show(*other);
        return "ok shown in window " + std::to_string(WindowIndex(*other));
      }
      Window().OpenForm(w[1]);
      return "ok " + std::to_string(Window().Form()->Controls().size()) + " controls";
    }
    if (command == "new") {
      Arity(w, 1, "new");
      Window().NewForm();
      return "ok";
    }
    if (command == "save") {
      Arity(w, 2, "save FILE");
      Window().SaveForm(w[1]);
      return "ok";
    }
    if (command == "export") {
      // As Export PNG or Export SVG in the File menu, with FILE chosen.
      if (w.size() != 2 && w.size() != 3) throw ECommand("usage: export FILE [png|svg]");
      if (w.size() == 3 && w[2] != "png" && w[2] != "svg") {
        throw ECommand("usage: export FILE [png|svg]");
      }
      return "ok " + Window().ExportForm(w[1], w.size() == 3 ? w[2] : "png").string();
    }
    if (command == "undo" || command == "redo") {
      Arity(w, 1, command.c_str());
      const std::string name =
          command == "undo" ? Window().History().UndoName() : Window().History().RedoName();
      if (!(command == "undo" ? Window().Undo() : Window().Redo())) {
        throw ECommand("there is nothing to " + command);
      }
      return "ok " + name;
    }
    if (command == "history") {
      // The labels of the Undo and Redo menu items.
      Arity(w, 1, "history");
      const TUndoHistory& h = Window().History();
      return "ok undo=" + vcl::QuotedText(h.UndoName()) + " redo=" + vcl::QuotedText(h.RedoName());
    }
    if (command == "status") {
      Arity(w, 1, "status");
      return "ok " + Window().StatusText();
    }
    if (command == "recent") {
      // The files File > Open Recent lists, the latest first; or from now
      // on kept in the settings file as a user's run keeps them.
      if (w.size() == 2 && w[1] == "keep") {
        FApp.KeepRecentFiles(true);
        return "ok";
      }
      Arity(w, 1, "recent | recent keep");
      std::string text;
      for (const std::string& file : FApp.RecentFiles()) text += " " + file;
      return "ok" + text;
    }
    if (command == "menus") {
      // The menu bar's menus, each with the number of items its sections hold.
      Arity(w, 1, "menus");
      GMenuModel* bar = gtk_application_get_menubar(FApp.Application());
      std::vector<std::string> menus;
      for (int i = 0; bar && i < g_menu_model_get_n_items(bar); ++i) {
        gchar* title = nullptr;
        g_menu_model_get_item_attribute(bar, i, G_MENU_ATTRIBUTE_LABEL, "s", &title);
        GMenuModel* menu = g_menu_model_get_item_link(bar, i, G_MENU_LINK_SUBMENU);
        int items = 0;
        for (int j = 0; menu && j < g_menu_model_get_n_items(menu); ++j) {
          GMenuModel* section = g_menu_model_get_item_link(menu, j, G_MENU_LINK_SECTION);
          items += section ? g_menu_model_get_n_items(section) : 1;
          if (section) g_object_unref(section);
        }
        if (menu) g_object_unref(menu);
        menus.push_back(PlainLabel(title ? title : "") + " " + std::to_string(items));
        g_free(title);
      }
      return "ok " + Joined(menus, ", ");
    }
    if (command == "context-menu" || command == "menu-item") {
      // The context menu's items while it is shown (a submenu's name alone),
      // each on or off; or where the item of LABEL is on the screen.
      GtkWidget* menu = Window().ContextMenu();
      if (!menu || !gtk_widget_get_visible(menu)) throw ECommand("no context menu is shown");
      if (command == "menu-item") Arity(w, 2, "menu-item LABEL");
      std::vector<std::string> items;
      std::vector<GtkWidget*> pending{menu};
      while (!pending.empty()) {
        GtkWidget* widget = pending.back();
        pending.pop_back();
        for (GtkWidget* child = gtk_widget_get_last_child(widget); child;
             child = gtk_widget_get_prev_sibling(child)) {
          pending.push_back(child);
        }
        if (!gtk_widget_get_mapped(widget) ||
            std::string_view(G_OBJECT_TYPE_NAME(widget)) != "GtkModelButton") {
          continue;
        }
        gchar* text = nullptr;
        g_object_get(widget, "text", &text, nullptr);
        const std::string label = PlainLabel(text ? text : "");
        g_free(text);
        if (command == "menu-item" && label == w[1]) {
          int x = 0, y = 0;
          if (!PointOnScreen(widget, gtk_widget_get_width(widget) / 2.0,
                             gtk_widget_get_height(widget) / 2.0, &x, &y)) {
            throw ECommand("the item is not placed yet");
          }
          return "ok " + std::to_string(x) + " " + std::to_string(y);
        }
        items.push_back(label + (gtk_widget_is_sensitive(widget) ? " on" : " off"));
      }
      if (command == "menu-item") throw ECommand("the context menu shows no " + w[1]);
      return "ok " + Joined(items, ", ");
    }
    if (command == "recovery") {
      // As Recover or Discard in the dialog offering a recovery file at start.
      if (w.size() != 2 || (w[1] != "take" && w[1] != "drop")) {
        throw ECommand("usage: recovery take|drop");
      }
      FApp.TakeRecovery(w[1] == "take");
      return "ok " + Window().StatusText();
    }
    if (command == "renderer") {
      // The renderer GTK draws the window with.
      Arity(w, 1, "renderer");
      GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(Window().Window()));
      return std::string("ok ") + (renderer ? G_OBJECT_TYPE_NAME(renderer) : "none");
    }
    if (command == "window") {
      // The window the commands act on: the current one, or the Nth opened
      // of those open (made current).
      if (w.size() > 2) throw ECommand("usage: window [N]");
      const auto& windows = FApp.Windows();
      if (w.size() == 2) {
        const int n = IntWord(w[1]);
        if (n < 1 || n > static_cast<int>(windows.size())) {
          throw ECommand("there is no window " + w[1] + " (" + std::to_string(windows.size()) +
                         " open)");
        }
        FApp.Show(*windows[static_cast<std::size_t>(n - 1)]);
      }
      return "ok " + std::to_string(WindowIndex(Window())) + " of " +
             std::to_string(windows.size());
    }
    if (command == "windows") {
      // The titles of the windows shown (the main one's first), as a
      // window manager lists them.
      Arity(w, 1, "windows");
      std::vector<std::string> titles;
      GListModel* toplevels = gtk_window_get_toplevels();
      for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
        if (gtk_widget_get_visible(GTK_WIDGET(window))) {
          const char* title = gtk_window_get_title(window);
          std::string text = title ? title : "";
          if (window == Window().Window()) {
            titles.insert(titles.begin(), text);
          } else {
            titles.push_back(text);
          }
        }
        g_object_unref(window);
      }
      return "ok " + Joined(titles, "; ");
    }
    if (command == "title") {
      Arity(w, 1, "title");
      Window().Modified();  // the mark as it stands once the last step is taken
      return std::string("ok ") + gtk_window_get_title(Window().Window());
    }
    if (command == "edit") {
      Arity(w, 3, "edit PROPERTY TEXT");
      const std::string error = Window().Inspector().Type(w[1], w[2]);
      if (!error.empty()) return "error: " + error;
      return "ok " + Window().Inspector().ValueText(w[1] == "Font" ? "Font.Name" : w[1]);
    }
    if (command == "field") {
      Arity(w, 2, "field PROPERTY");
      const auto [text, error] = Window().Inspector().Field(w[1]);
      return "ok " + vcl::QuotedText(text) +
             (error.empty() ? "" : " error " + vcl::QuotedText(error));
    }
    if (command == "nudge") {
      // As an arrow key pressed DX or DY times, with Ctrl held for resize.
      if (w.size() != 3 && !(w.size() == 4 && w[3] == "resize")) {
        throw ECommand("usage: nudge DX DY [resize]");
      }
      if (!view.Selected()) throw ECommand("no ruler is selected");
      view.NudgeSelected(IntWord(w[1]), IntWord(w[2]), w.size() == 4);
      return "ok";
    }
    if (command == "grid" || command == "preferences") {
      // grid: the form view's grid for this run; preferences: as the
      // Preferences dialog's Save, kept in the settings file.
      if (w.size() == 1 && command == "grid") {
        return "ok " + std::to_string(view.GridSize()) + (view.GridVisible() ? " on" : " off");
      }
      Arity(w, 3, "grid|preferences SIZE on|off");
      if (w[2] != "on" && w[2] != "off") throw ECommand("usage: grid|preferences SIZE on|off");
      if (command == "grid") {
        view.SetGrid(IntWord(w[1]), w[2] == "on");
      } else {
        FApp.SetGridPreferences({IntWord(w[1]), w[2] == "on"});
      }
      return "ok";
    }
    if (command == "latency") {
      // N input events of a kind, each after the frame of the one before,
      // timed: the work each causes and the time to the end of its frame.
      // Or the real input events that come from now on, timed the same way
      // until asked for their figures.
      if (w.size() == 2 && w[1] == "record") {
        FInput = TLatencyRun{};
        FInput->Kind = "input";
        return "ok";
      }
      if (w.size() == 2 && w[1] == "recorded") {
        if (!FInput) throw ECommand("no input is being recorded (latency record)");
        const std::string answer =
            "ok events=" + std::to_string(FInput->Done) + " " + FInput->Figures();
        FInput.reset();
        return answer;
      }
      Arity(w, 3, "latency move|drag|edit N | latency record|recorded");
      if (w[1] != "move" && w[1] != "drag" && w[1] != "edit") {
        throw ECommand("usage: latency move|drag|edit N | latency record|recorded");
      }
      const int count = IntWord(w[2]);
      if (count < 1 || count > 100000) throw ECommand("N is from 1 to 100000");
      vcl::TControl* c = view.Selected();
      if (!c) throw ECommand("no ruler is selected");
      if (w[1] == "edit" && !Window().Inspector().Editor("XMax")) {
        throw ECommand("the inspector shows no field XMax for " + view.SelectionName());
      }
      if (w[1] == "drag") {
        view.DragBegin(c->Left() + c->Width() / 2.0, c->Top() + c->Height() / 2.0, true);
      }
      FLatency = TLatencyRun{};
      FLatency->Kind = w[1];
      FLatency->Count = count;
      return "";
    }
    if (command == "copy" || command == "cut") {
      Arity(w, 1, command.c_str());
      command == "copy" ? Window().Copy() : Window().Cut();
      return "ok";
    }
    if (command == "clipboard") {
      // As another program putting TEXT on the clipboard.
      Arity(w, 2, "clipboard TEXT");
      gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(Window().Window())), w[1].c_str());
      return "ok";
    }
    if (command == "paste") {
      Arity(w, 1, "paste");
      std::optional<std::string> error;
      Window().PasteFromClipboard([&error](const std::string& e) { error = e; });
      // The clipboard answers in the main loop.
      for (int i = 0; !error && i < 100000; ++i) g_main_context_iteration(nullptr, TRUE);
      if (!error) throw ECommand("the clipboard did not answer");
      if (!error->empty()) throw ECommand(*error);
      return "ok" + SelectionNames(view);
    }
    if (command == "action") {
      // As the action's menu item or key: PARAM is the text of a string
      // parameter, or of a GVariant for other types.
      if (w.size() != 2 && w.size() != 3) throw ECommand("usage: action NAME [PARAM]");
      const std::string error =
          Window().ActivateAction(w[1], w.size() == 3 ? std::optional(w[2]) : std::nullopt);
      if (!error.empty()) throw ECommand(error);
      return "ok " + w[1];
    }
    if (command == "focus") {
      // As pressing Tab into the inspector: its first field takes the keyboard focus.
      if (w.size() != 2 || w[1] != "inspector") throw ECommand("usage: focus inspector");
      // The first property's field, past the filter.
      const std::vector<std::string> paths = Window().Inspector().Paths();
      GtkWidget* first = paths.empty() ? nullptr : Window().Inspector().Editor(paths.front());
      if (!first || !gtk_widget_child_focus(first, GTK_DIR_TAB_FORWARD)) {
        throw ECommand("the inspector has no field to focus");
      }
      GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(Window().Window()));
      return std::string("ok ") + (focus ? G_OBJECT_TYPE_NAME(focus) : "nothing");
    }
    if (command == "actions") {
      Arity(w, 1, "actions");
      Window().History();  // the Undo and Redo items as they stand once the last step is taken
      return "ok " + Joined(Window().DescribeActions(), "; ");
    }
    if (command == "shortcuts") {
      Arity(w, 1, "shortcuts");
      return "ok " + std::to_string(Window().ShowShortcuts()) + " shortcuts";
    }
    if (command == "bounds") {
      // The primary's, or NAME's.
      if (w.size() > 2) throw ECommand("usage: bounds [NAME]");
      const vcl::TControl* c = w.size() == 2 ? ControlNamed(view, w[1]) : view.Selected();
      if (!c) throw ECommand("no ruler is selected");
      return "ok " + std::to_string(c->Left()) + " " + std::to_string(c->Top()) + " " +
             std::to_string(c->Width()) + " " + std::to_string(c->Height());
    }
    if (command == "print") {
      // "screen-width" maps the screen's width onto the page, as the dialog's other choice.
      constexpr const char* kUsage = "print FILE.pdf|FILE.ps [screen-width]";
      if (w.size() == 3 && w[2] != "screen-width") throw ECommand(std::string("usage: ") + kUsage);
      if (w.size() != 3) Arity(w, 2, kUsage);
      const TFormPrint printed = Window().PrintToFile(
          w[1], w.size() == 3 ? TPrintSize::ScreenAcrossPage : TPrintSize::AsOnScreen);
      return "ok " + std::to_string(printed.Rulers) + " rulers" + BeyondPageNote(printed);
    }
    if (command == "print-operation") {
      Arity(w, 2, "print-operation FILE.pdf");
      const TFormPrint printed = Window().ExportWithOperation(w[1]);
      return "ok " + std::to_string(printed.Rulers) + " rulers" + BeyondPageNote(printed);
    }
    if (command == "print-dialog") {
      // As File > Print, choosing Print to File with FILE (and its format by
      // the name) and A4 in the dialog and pressing Print.
      Arity(w, 2, "print-dialog FILE");
      GtkPrintSettings* settings = PrintToFileSettings(w[1]);
      std::optional<std::pair<std::string, bool>> result;
      GtkPrintUnixDialog* dialog = Window().ShowPrintDialog(
          settings,
          [&result](const std::string& message, bool failed) { result.emplace(message, failed); });
      g_object_unref(settings);
      if (!dialog) throw ECommand("there is no form to print");
      // A4 chosen, whatever the locale's paper.
      GtkPageSetup* setup = A4PageSetup();
      gtk_print_unix_dialog_set_page_setup(dialog, setup);
      g_object_unref(setup);
      // The dialog lists its printers as their backends report them.
      const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
      auto chosen = [dialog] {
        GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
        return printer && gtk_printer_is_virtual(printer) &&
               std::string_view(gtk_printer_get_name(printer)) == "Print to File";
      };
      while (!chosen() && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
      }
      if (!chosen()) {
        gtk_window_destroy(GTK_WINDOW(dialog));
        throw ECommand("the print dialog does not offer Print to File");
      }
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      // Print to File is done once the dialog has answered.
      if (!result) throw ECommand("the print did not finish");
      if (result->second) throw ECommand(result->first);
      return "ok " + result->first;
    }
#if VKDESIGN_HAS_CUPS
    if (command == "print-to") {
      Arity(w, 2, "print-to DESTINATION");
      std::string sent;
      const TFormPrint printed = Window().PrintToDestination(w[1], &sent);
      return "ok " + std::to_string(printed.Rulers) + " rulers: " + sent + BeyondPageNote(printed);
    }
#endif
    if (command == "package") {
      Arity(w, 1, "package");
      return FApp.PackageError().empty() ? "ok loaded" : "error: " + FApp.PackageError();
    }
    if (command == "palette") {
      Arity(w, 1, "palette");
      return "ok " + Joined(Window().Palette().Describe(), "; ");
    }
    if (command == "cursor") {
      // The pointer's shape over the form view, by name.
      Arity(w, 1, "cursor");
      GdkCursor* cursor = gtk_widget_get_cursor(view.Widget());
      const char* name = cursor ? gdk_cursor_get_name(cursor) : nullptr;
      return std::string("ok ") + (name ? name : "default");
    }
    if (command == "place") {
      if (w.size() != 4 && w.size() != 6) throw ECommand("usage: place CLASS X Y [X2 Y2]");
      const auto cls = Window().Palette().FindClass(w[1]);
      if (!cls) throw ECommand(vcl::QuotedText(w[1]) + " is not on the palette");
      // As a click on its palette button and then, with Alt held (no
      // snapping), on the form.
      if (Window().Palette().OnChoose) Window().Palette().OnChoose(cls);
      // With a second corner, as a drag from the first to it.
      const std::optional<vcl::TPoint> to =
          w.size() == 6 ? std::optional(vcl::TPoint{IntWord(w[4]), IntWord(w[5])}) : std::nullopt;
      vcl::TControl* control = view.PlacePending(IntWord(w[2]), IntWord(w[3]), false, to);
      if (!control) throw ECommand(Window().StatusText());
      return "ok " + control->Name();
    }
    // ---- The selection and arranging it. ----
    if (command == "select") {
      // As a click on the first, then a Shift-click on each of the others;
      // the first is the primary.
      if (w.size() < 2) throw ECommand("usage: select NAME [NAME...]");
      std::vector<vcl::TControl*> controls;
      for (std::size_t i = 1; i < w.size(); ++i) controls.push_back(ControlNamed(view, w[i]));
      view.SetSelection(std::move(controls));
      return "ok";
    }
    if (command == "select-add") {
      Arity(w, 2, "select-add NAME");
      view.ToggleSelected(ControlNamed(view, w[1]));
      return "ok";
    }
    if (command == "select-all") {
      Arity(w, 1, "select-all");
      view.SelectAll();
      return "ok";
    }
    if (command == "deselect") {
      Arity(w, 1, "deselect");
      view.Select(nullptr);
      return "ok";
    }
    if (command == "selection") {
      Arity(w, 1, "selection");
      return "ok" + SelectionNames(view);
    }
    if (command == "rubber") {
      // As a drag on the empty form from (X1, Y1) to (X2, Y2), with Shift held for "add".
      constexpr const char* kUsage = "rubber X1 Y1 X2 Y2 [add]";
      if (w.size() != 5 && !(w.size() == 6 && w[5] == "add")) {
        throw ECommand(std::string("usage: ") + kUsage);
      }
      const int x1 = IntWord(w[1]), y1 = IntWord(w[2]), x2 = IntWord(w[3]), y2 = IntWord(w[4]);
      const std::vector<vcl::TControl*> under = view.ControlsMeeting({x1, y1, x1 + 1, y1 + 1});
      if (!under.empty()) {
        throw ECommand(std::to_string(x1) + " " + std::to_string(y1) + " is on " +
                       under.back()->Name() + ", not on the empty form");
      }
      view.DragBegin(x1, y1, true, w.size() == 6);
      view.DragUpdate(std::int64_t{x2} - x1, std::int64_t{y2} - y1, true);
      view.DragEnd();
      return "ok";
    }
    for (const TArrangementInfo& arrangement : Arrangements()) {
      if (Words(arrangement.Command) != w) continue;
      // As the Arrange menu's item.
      if (!view.ArrangeSelected(arrangement.Kind)) {
        throw ECommand(std::string(arrangement.Step) + " needs " +
                       std::to_string(arrangement.Needs) + " selected rulers");
      }
      return "ok";
    }
    if (command == "align") throw ECommand("usage: align left|right|top|bottom|hcenter|vcenter");
    if (command == "space") throw ECommand("usage: space across|down");
    if (command == "set") {
      Arity(w, 3, "set PROPERTY VALUE");
      const std::string error = Window().Inspector().Apply(w[1], w[2]);
      if (!error.empty()) return "error: " + error;
      return "ok " + Window().Inspector().ValueText(w[1]);
    }
    if (command == "get") {
      Arity(w, 2, "get PROPERTY");
      return "ok " + Window().Inspector().ValueText(w[1]);
    }
    if (command == "inspector") {
      Arity(w, 1, "inspector");
      std::string text;
      for (const std::string& path : Window().Inspector().Paths()) text += " " + path;
      return "ok" + text;
    }
    if (command == "inspector-focus") {
      // The field that has the focus, and how far the rows are scrolled.
      Arity(w, 1, "inspector-focus");
      const std::string path = Window().Inspector().FocusedPath();
      return "ok " + (path.empty() ? std::string("none") : path) + " " +
             std::to_string(static_cast<int>(Window().Inspector().ScrollValue()));
    }
    if (command == "inspector-shown") {
      // The rows the filter leaves, under their groups' names.
      Arity(w, 1, "inspector-shown");
      return "ok " + Joined(Window().Inspector().Shown(), " ");
    }
    if (command == "filter") {
      if (w.size() > 2) throw ECommand("usage: filter [TEXT]");
      Window().Inspector().SetFilter(w.size() == 2 ? w[1] : "");
      return "ok " + Joined(Window().Inspector().Shown(), " ");
    }
    if (command == "reset") {
      Arity(w, 2, "reset PROPERTY");
      const std::string error = Window().Inspector().Reset(w[1]);
      if (!error.empty()) return "error: " + error;
      return "ok " + Window().Inspector().ValueText(w[1]);
    }
    if (command == "inspected") {
      // The inspector's title row.
      Arity(w, 1, "inspected");
      return "ok " + Window().Inspector().Title();
    }
    if (command == "outline") {
      Arity(w, 1, "outline");
      return "ok " + Joined(Window().Outline().Rows(), ", ");
    }
    if (command == "outline-click") {
      // As a click on row ROW of the outline (0 is the form's), with Ctrl held.
      if (w.size() != 2 && !(w.size() == 3 && w[2] == "ctrl")) {
        throw ECommand("usage: outline-click ROW [ctrl]");
      }
      const int row = IntWord(w[1]);
      if (row < 0) throw ECommand("ROW is 0 (the form) or more");
      Window().Outline().Click(static_cast<std::size_t>(row), w.size() == 3);
      return "ok";
    }
    if (command == "move" || command == "resize") {
      Arity(w, 3, command == "move" ? "move LEFT TOP" : "resize WIDTH HEIGHT");
      if (!view.Selected()) throw ECommand("no ruler is selected");
      if (command == "move") {
        view.MoveSelected(IntWord(w[1]), IntWord(w[2]));
      } else {
        view.ResizeSelected(IntWord(w[1]), IntWord(w[2]));
      }
      return "ok";
    }
    if (command == "delete") {
      Arity(w, 1, "delete");
      if (!view.Selected()) throw ECommand("no ruler is selected");
      view.DeleteSelected();
      return "ok";
    }
    if (command == "marker") {
      if (w.size() == 2 && w[1] == "off") {
        view.SetMarker(std::nullopt);
        return "ok";
      }
      Arity(w, 3, "marker X Y | marker off");
      view.SetMarker(vcl::TPoint{IntWord(w[1]), IntWord(w[2])});
      return "ok";
    }
    if (command == "preview" || command == "print-preview") {
      // As View > Preview or Print Preview; the picture the window shows goes to FILE.
      Arity(w, 2, (command + " FILE.png").c_str());
      if (const std::string error = Window().ActivateAction("win." + command); !error.empty())
        throw ECommand(error);
      const TPreviewWindow& preview =
          command == "preview" ? Window().Preview() : Window().PrintPreview();
      // A preview that could not be drawn told the status line why.
      if (!preview.Open()) throw ECommand(Window().StatusText());
      SavePreview(preview, w[1]);
      return "ok";
    }
    if (command == "snapshot" || command == "snapshot-form") {
      Arity(w, 2, "snapshot FILE.png");
      view.Flush();
      if (command == "snapshot") {
        SnapshotWidget(GTK_WIDGET(Window().Window()), w[1]);
      } else {
        // The whole form, also what is scrolled out of sight.
        SnapshotWidget(view.Widget(), w[1], view.WholePicture());
      }
      return "ok";
    }
    if (command == "zoom") {
      // The form view's zoom in per cent; or as View > Zoom In, Zoom Out, Actual Size.
      if (w.size() == 2 && (w[1] == "in" || w[1] == "out" || w[1] == "reset")) {
        Window().ZoomBy(w[1] == "in" ? 1 : w[1] == "out" ? -1 : 0);
      } else {
        Arity(w, 1, "zoom [in|out|reset]");
      }
      return "ok " + std::to_string(view.Zoom());
    }
    if (command == "focused") {
      // Which part of the window has the keyboard focus, and its widget's type.
      Arity(w, 1, "focused");
      GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(Window().Window()));
      if (!focus) return "ok nothing";
      const std::pair<const char*, GtkWidget*> parts[] = {
          {"outline", Window().Outline().Widget()},
          {"inspector", Window().Inspector().Widget()},
          {"form", view.Widget()},
          {"palette", Window().Palette().Widget()}};
      const char* part = "other";
      for (const auto& [name, widget] : parts) {
        if (focus == widget || gtk_widget_is_ancestor(focus, widget)) part = name;
      }
      return std::string("ok ") + part + " " + G_OBJECT_TYPE_NAME(focus);
    }
    if (command == "panes") {
      // The heights of the outline and of the inspector.
      Arity(w, 1, "panes");
      return "ok " + std::to_string(gtk_widget_get_height(Window().Outline().Widget())) + " " +
             std::to_string(gtk_widget_get_height(Window().Inspector().Widget()));
    }
    if (command == "renaming") {
      // The outline's row whose name is open for typing, and what it holds.
      Arity(w, 1, "renaming");
      const std::optional<std::size_t> row = Window().Outline().RenamedRow();
      return row ? "ok " + std::to_string(*row) : "ok none";
    }
    if (command == "origin" || command == "button" || command == "outline-row" ||
        command == "field-at" || command == "divider") {
      // Where the form view's (0, 0), or the middle of a palette button, of
      // an outline's row or of an inspector's field, is on the screen.
      GtkWidget* widget = view.Widget();
      graphene_point_t from = GRAPHENE_POINT_INIT(0, 0), to;
      double scrolled = 0;  // a field scrolled into sight shows there after the next frame
      if (command != "origin") {
        if (command == "divider") {
          Arity(w, 1, "divider");
        } else {
          Arity(w, 2, (command + " NAME").c_str());
        }
        if (command == "button") {
          widget = Window().Palette().ButtonOf(w[1]);
          if (!widget) throw ECommand(vcl::QuotedText(w[1]) + " is not on the palette");
        } else if (command == "divider") {
          // The handle between the outline and the inspector.
          GtkWidget* paned = gtk_widget_get_parent(Window().Outline().Widget());
          widget = nullptr;
          for (GtkWidget* c = paned ? gtk_widget_get_first_child(paned) : nullptr; c;
               c = gtk_widget_get_next_sibling(c)) {
            if (std::string_view(gtk_widget_get_css_name(c)) == "separator") widget = c;
          }
          if (!widget) throw ECommand("the outline is in no pane");
        } else if (command == "field-at") {
          widget = Window().Inspector().Editor(w[1]);
          if (!widget) throw ECommand("the inspector has no field " + vcl::QuotedText(w[1]));
          scrolled = Window().Inspector().ScrollToShow(widget);
        } else {
          const int row = IntWord(w[1]);
          widget = row < 0 ? nullptr : Window().Outline().RowWidget(static_cast<std::size_t>(row));
          if (!widget) throw ECommand("the outline shows no row " + w[1]);
        }
        from = GRAPHENE_POINT_INIT(gtk_widget_get_width(widget) / 2.0f,
                                   gtk_widget_get_height(widget) / 2.0f);
      } else {
        Arity(w, 1, "origin");
      }
      if (!gtk_widget_compute_point(widget, GTK_WIDGET(Window().Window()), &from, &to)) {
        throw ECommand("the widget is not placed yet");
      }
      const auto [sx, sy] = WindowOnScreen(Window().Window());
      return "ok " + std::to_string(sx + static_cast<int>(to.x)) + " " +
             std::to_string(sy + static_cast<int>(to.y - scrolled));
    }
    if (command == "in-sight") {
      Arity(w, 1, "in-sight");
      const vcl::TRect r = view.InSight();
      return "ok " + std::to_string(r.Left) + " " + std::to_string(r.Top) + " " +
             std::to_string(r.Right) + " " + std::to_string(r.Bottom);
    }
    if (command == "stats") {
      if (w.size() == 2 && w[1] == "reset") {
        // Counted from a form painted whole (a large one is painted in bands once idle).
        view.PaintAll();
        view.ResetStats();
        return "ok";
      }
      Arity(w, 1, "stats | stats reset");
      const TRepaintStats s = view.Stats();
      return "ok tiles=" + std::to_string(s.TilesUploaded) +
             " paints=" + std::to_string(s.ControlPaints) + " flushes=" + std::to_string(s.Flushes);
    }
    if (command == "screen") {
      Arity(w, 1, "screen");
      return "ok " + Window().ScreenText();
    }
    if (command == "calibrate") {
      Arity(w, 2, "calibrate PPI | calibrate monitor");
      if (w[1] == "monitor") {
        Window().Calibrate(std::nullopt);
      } else {
        const std::optional<double> ppi = vcl::RealFromText(w[1]);
        if (!ppi) throw ECommand(vcl::QuotedText(w[1]) + " is not a number");
        Window().Calibrate(*ppi);
      }
      return "ok " + Window().ScreenText();
    }
    if (command == "modified") {
      Arity(w, 1, "modified");
      return Window().Modified() ? "ok true" : "ok false";
    }
    throw ECommand("unknown command " + vcl::QuotedText(command));
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace vkdesign
