// The test interface: commands, one a line, from a script file or standard
// input, that drive the program as a user would without synthetic mouse
// events (open a form, select a ruler, set a property, take a snapshot,
// print, quit). Each command is answered on standard output with one line,
// "ok ..." or "error: ...", written once the frame that shows its effect
// has been drawn. The commands are listed in docs/vkdesign.md.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vkdesign {

class TDesignApplication;
class TDesignWindow;

class TTestChannel {
 public:
  // `source` is a file name, or "-" for standard input.
  TTestChannel(TDesignApplication& app, std::string source);
  ~TTestChannel();
  TTestChannel(const TTestChannel&) = delete;
  TTestChannel& operator=(const TTestChannel&) = delete;

  // Starts once the window has drawn its first frame; says "ready" then.
  void Start();
  // Writes a line that no command asked for (a message box, an error dialog).
  void Note(const std::string& line);
  // Times the real input events of `window` too.
  void WindowShown(GtkWindow* window);
  // Waits for the frames of `window`, the one the commands act on from now on.
  void Follow(GtkWindow* window);

 private:
  static void AfterPaint(GdkFrameClock* clock, gpointer self);
  static void BeforePaint(GdkFrameClock* clock, gpointer self);
  static void AfterLayout(GdkFrameClock* clock, gpointer self);
  static void AfterDraw(GdkFrameClock* clock, gpointer self);
  // One input event of a latency run, as a user would give it after the last frame.
  void LatencyStep();
  // A real input event reaching the window, before any of its widgets.
  static gboolean InputEvent(GtkEventControllerLegacy* controller, GdkEvent* event, gpointer self);
  static gboolean StdinReady(GIOChannel* channel, GIOCondition condition, gpointer self);
  void Next();
  // Runs one command and returns its answer.
  std::string Execute(const std::string& line);
  void Answer(const std::string& line);

  // The window the commands act on.
  TDesignWindow& Window() const;
  // Its place among the windows open, from 1.
  int WindowIndex(const TDesignWindow& window) const;

  TDesignApplication& FApp;
  std::string FSource;
  std::deque<std::string> FQueue;
  GIOChannel* FStdin = nullptr;
  guint FStdinWatch = 0;
  guint FNextSource = 0;
  GdkFrameClock* FClock = nullptr;
  std::vector<GtkEventController*> FInputs;  // on each window, timing its input
  gulong FAfterPaint = 0;
  gulong FBeforePaint = 0;
  gulong FLayout = 0;
  gulong FPaint = 0;
  // A latency run: the events still to give, and per event the work it
  // caused (handling it and drawing its frame) and the time to the end of
  // that frame, in microseconds; the work also by phase: handling the event,
  // GTK's layout (the frame clock's update and layout), drawing (the widgets'
  // snapshot and the renderer's pass), and the frame's end (the after-paint
  // handlers before ours); and the work that follows the frame until the
  // program is idle again (the undo step's text).
  struct TLatencyRun {
    std::string Kind;
    int Count = 0;
    int Done = 0;
    gint64 Start = 0;       // the event's time
    gint64 Dispatched = 0;  // when the program began to handle it
    gint64 Handled = 0;
    gint64 PaintStart = 0;
    gint64 LayoutEnd = 0;
    gint64 DrawEnd = 0;
    gint64 FrameEnd = 0;
    bool Waiting = false;
    std::vector<gint64> Work, Total, Handling, Layout, Drawing, Ending, After;

    // The event's frame was drawn, `now`.
    void FrameDrawn(gint64 now);
    // "work median=MS p95=MS total ... after ...".
    std::string Figures() const;
  };
  // The run whose event waits for its frame, or null.
  TLatencyRun* Timed();
  std::optional<TLatencyRun> FLatency;
  // Real input events timed from their own time to the end of their frames.
  std::optional<TLatencyRun> FInput;
  guint FLatencySource = 0;
  bool FReady = false;
  bool FWaitingFrame = false;
  bool FEndOfInput = false;
  bool FFailed = false;
  std::string FPendingAnswer;
  int FLineNumber = 0;
};

}  // namespace vkdesign
