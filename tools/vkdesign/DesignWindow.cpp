/*
 * Runs one designer window: a form shown in a view, an outline and an inspector, whose edits
 * become undo steps. The form's written text is what the parts exchange: copy, paste, restacking,
 * undo and recovery work on FormToText's output, and RestoreText swaps in a form read back from
 * such text. An edit ends in Commit, which leaves a named step pending; RecordStep later writes
 * the form and pushes the text to FHistory, after the next painted frame or sooner when the
 * history must be current. SetForm starts all of this afresh for another form. Comparing the
 * history's text with FSavedText tells whether the form is modified.
 */
#include "DesignWindow.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "Arrange.h"
#include "DesignApplication.h"
#include "FormPrinting.h"
#include "TestChannel.h"
#include "vcl/Arithmetic.h"
#include "vcl/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/FormStream.h"
#include "vcl/Screen.h"
#include "vcl/backends/CairoRender.h"
#include "vcl/backends/PagePicture.h"
#include "vkrulers-gtk/IdleOnce.h"

namespace vkdesign {

// The widgets come first, since NewForm goes through SetForm, which uses the view, the inspector
// and the outline. Without `newForm` FForm stays null until SetForm is called, which is why the
// methods below test it.
TDesignWindow::TDesignWindow(TDesignApplication& app, int number, bool newForm)
    : FApp(app), FNumber(number), FRecovery(number) {
  BuildWindow();
  if (newForm) NewForm();
}

// The order matters: timers and idle calls hold a bare pointer to this object, so they are removed
// first; then the form goes, then the GTK windows, and the C++ parts last.
TDesignWindow::~TDesignWindow() {
  // A clean close leaves nothing to recover.
  if (FAutosaveSource) g_source_remove(FAutosaveSource);
  FAutosaveSource = 0;
  if (FFirstTextSource) g_source_remove(FFirstTextSource);
  FFirstTextSource = 0;
  FRecovery.Forget();
  // The form's components are the package's: they go before it is unloaded.
  DropPendingStep();
  // The three parts are taken off the form before FForm deletes it, so that none is left pointing
  // at a deleted control.
  if (FView) FView->SetForm(nullptr);
  if (FInspector) FInspector->Clear();
  if (FOutline) FOutline->Update(nullptr);
  FForm.reset();
  if (FShortcuts) {
    gtk_window_destroy(FShortcuts);
    g_object_unref(FShortcuts);
    FShortcuts = nullptr;
  }
  if (FWindow) {
    // FWindow stays valid after this call through the reference BuildWindow took. The loop below
    // runs whatever the default main context has ready, not just this window's work, so this
    // object's own sources have to be gone by now.
    gtk_window_destroy(FWindow);
    // GTK finishes with the window in its own callbacks before the last reference goes.
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_object_unref(FWindow);
    FWindow = nullptr;
  }
  FContextMenu = nullptr;  // the form view's child, gone with it
  // Freed after the widgets, so the callbacks stored in these objects still exist while GTK takes
  // the window apart.
  FPalette.reset();
  FView.reset();
  FInspector.reset();
  FOutline.reset();
}

// Returns null when there is no form. One callback makes the foreign pass and another ends it;
// they share a slot through the shared_ptr because a std::function has to be copyable and a
// unique_ptr is not.
GtkPrintUnixDialog* TDesignWindow::ShowPrintDialog(GtkPrintSettings* initial, TPrintDone finished) {
  if (!FForm) return nullptr;
  auto pass = std::make_shared<std::unique_ptr<TFormView::TForeignPass>>();
  return RunPrintDialog(
      FWindow, *FForm, [this, pass] { *pass = std::make_unique<TFormView::TForeignPass>(*FView); },
      [pass] { pass->reset(); },
      [this, finished](const std::string& message, bool failed) {
        // A print that wrote nothing says so where the user looks.
        if (failed) {
          ShowError("The form was not printed", message);
        } else {
          Status(message);
        }
        // `finished` may be empty. It hears of success and failure alike, after the window has
        // shown the message.
        if (finished) finished(message, failed);
      },
      initial);
}

// Called once, by the constructor. The actions come first, then the parts and their callbacks,
// then the layout, then the window's signals.
void TDesignWindow::BuildWindow() {
  FWindow = GTK_WINDOW(gtk_application_window_new(FApp.Application()));
  // This reference is the object's own, beside GTK's; the destructor gives it back after
  // destroying the window.
  g_object_ref_sink(FWindow);
  gtk_window_set_default_size(FWindow, 1180, 700);
  AddActions();
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(FWindow), TRUE);
  // FView is still null here, so the commands that need a selection start out disabled.
  UpdateActions();

  FPalette = std::make_unique<TPaletteBar>();
  FView = std::make_unique<TFormView>();
  FInspector = std::make_unique<TInspector>();
  FOutline = std::make_unique<TOutline>();
  SetGrid(FApp.Preferences().Grid());
  FPalette->Rebuild();
  // Choosing nothing on the palette clears the pending class too, and leaves the status line as it
  // was.
  FPalette->OnChoose = [this](std::optional<vcl::TComponentClass> cls) {
    FView->SetPendingClass(cls);
    if (cls) Status("click on the form to place a " + std::string(cls->Name));
  };
  FView->OnPlaced = [this] {
    FPalette->Release();
    Status("");
  };
  FView->OnSelect = [this](const std::vector<vcl::TControl*>&) {
    if (FRestoring) return;
    ShowSelection();
    UpdateActions();
  };
  // A change made in the view has to be read into the inspector's fields before it is committed.
  // One made in the inspector goes straight to Commit, as its OnChange below shows.
  FView->OnChange = [this](const std::string& step) {
    FInspector->Refresh();
    Commit(step);
  };
  // Nothing is committed here, so the places a drag passes through do not become undo steps.
  FView->OnDragged = [this] {
    // The place and the size as the pointer has them, in the fields and the
    // status line alike.
    FInspector->Refresh();
    if (const vcl::TControl* control = FView->Selected()) {
      Status(control->Name() + ": Left " + std::to_string(control->Left()) + ", Top " +
             std::to_string(control->Top()) + ", Width " + std::to_string(control->Width()) +
             ", Height " + std::to_string(control->Height()));
    }
  };
  FView->OnError = [this](const std::string& text) { Status(text); };
  FView->OnContextMenu = [this](double x, double y) { ShowContextMenu(x, y); };
  // False tells the view that nothing was placed: the name is no class of the palette, or placing
  // it gave no control. The point is cut to whole pixels, 12.7 becoming 12.
  FView->OnDropClass = [this](std::string_view name, double x, double y) {
    const std::optional<vcl::TComponentClass> cls = FPalette->FindClass(name);
    if (!cls) return false;
    // As choosing it on the palette and clicking there.
    FView->SetPendingClass(cls);
    return FView->PlacePending(static_cast<int>(x), static_cast<int>(y), true) != nullptr;
  };
  // A step's text is taken before the next change can touch the form.
  FView->OnBeforeChange = [this] { RecordStep(); };
  // Without this a pending step's text would be written after the next change and hold both, and
  // one undo would take back two changes.
  FInspector->OnBeforeChange = [this] { RecordStep(); };
  // The view follows the form's new size or colour, or refuses it.
  FInspector->OnAssigned = [this] {
    if (FInspector->InspectsForm()) FView->FormChanged();
  };
  FInspector->OnChange = [this](const std::string& step) { Commit(step); };
  FOutline->OnSelect = [this](const std::vector<vcl::TControl*>& controls) {
    // The outline gives the form's order: a row just added is the primary,
    // as a ruler just clicked is, and those kept keep their order.
    std::vector<vcl::TControl*> selection;
    // With B and A selected in that order and C added in the outline, `controls` is A, B, C. This
    // loop takes C, the next one B and A, so the selection becomes C, B, A.
    for (vcl::TControl* control : controls) {
      if (!FView->IsSelected(control)) selection.push_back(control);
    }
    for (vcl::TControl* control : FView->Selection()) {
      if (std::find(controls.begin(), controls.end(), control) != controls.end()) {
        selection.push_back(control);
      }
    }
    FView->SetSelection(std::move(selection));
    // A choice the view does not take (the row already selected) still shows.
    ShowSelection();
  };
  // A rename in the outline is the Name field's: the same checks, the same step.
  FOutline->OnRename = [this](std::size_t row, const std::string& name) -> std::string {
    if (!FForm) return "there is no form";
    const std::vector<vcl::TControl*>& controls = FForm->Controls();
    // Row 0 is the form and row n is control n - 1: with 3 controls, rows 0 to 3 exist and 4 is
    // refused. The row is selected first because Apply works on what the inspector shows. An empty
    // string returned means the rename was done.
    if (row > controls.size()) return "the outline has no row " + std::to_string(row);
    FView->Select(row == 0 ? nullptr : controls[row - 1]);
    ShowSelection();
    const std::string error = FInspector->Apply("Name", name);
    if (!error.empty()) Status(error);
    return error;
  };
  // Tab goes on to the inspector, Shift+Tab back to the form.
  FOutline->OnLeave = [this](bool forward) {
    if (forward) {
      gtk_widget_child_focus(FInspector->Widget(), GTK_DIR_TAB_FORWARD);
    } else {
      gtk_widget_grab_focus(FView->Widget());
    }
  };

  GtkWidget* formScroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(formScroller), FView->Widget());
  // A click gives the form the focus; the form stays where it is rather than
  // scrolling to show the whole of what took the focus.
  gtk_viewport_set_scroll_to_focus(
      GTK_VIEWPORT(gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(formScroller))), FALSE);
  gtk_widget_set_hexpand(formScroller, TRUE);
  gtk_widget_set_vexpand(formScroller, TRUE);
  GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_paned_set_start_child(GTK_PANED(paned), formScroller);
  // The outline above the inspector.
  GtkWidget* side = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  gtk_paned_set_start_child(GTK_PANED(side), FOutline->Widget());
  gtk_paned_set_end_child(GTK_PANED(side), FInspector->Widget());
  // Both grow with the window; the divider between them is the user's to drag.
  gtk_paned_set_resize_start_child(GTK_PANED(side), TRUE);
  gtk_paned_set_shrink_start_child(GTK_PANED(side), FALSE);
  gtk_paned_set_shrink_end_child(GTK_PANED(side), FALSE);
  gtk_paned_set_end_child(GTK_PANED(paned), side);
  // Extra width goes to the form, and the side panel keeps its own.
  gtk_paned_set_resize_end_child(GTK_PANED(paned), FALSE);
  gtk_paned_set_shrink_end_child(GTK_PANED(paned), FALSE);

  FStatusLabel = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(FStatusLabel), 0);
  // A long message is cut with an ellipsis; otherwise the label would raise the window's minimum
  // width.
  gtk_label_set_ellipsize(GTK_LABEL(FStatusLabel), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(FStatusLabel, 6);
  gtk_widget_set_margin_top(FStatusLabel, 2);
  gtk_widget_set_margin_bottom(FStatusLabel, 2);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(box), FPalette->Widget());
  gtk_box_append(GTK_BOX(box), paned);
  gtk_box_append(GTK_BOX(box), FStatusLabel);
  gtk_window_set_child(FWindow, box);

  // TRUE stops GTK from destroying the window itself. The application closes it once
  // ConfirmDiscard goes on, which may be after the user has answered or saved. While the
  // application is quitting, FALSE lets GTK proceed without asking.
  g_signal_connect(FWindow, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer p) -> gboolean {
                     auto* window = static_cast<TDesignWindow*>(p);
                     if (window->FApp.Quitting()) return FALSE;
                     window->ConfirmDiscard([window] { window->FApp.CloseWindow(*window); });
                     return TRUE;
                   }),
                   this);
  // The menu bar and the application's actions follow the window the user works in.
  g_signal_connect(FWindow, "notify::is-active",
                   G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer p) {
                     auto* window = static_cast<TDesignWindow*>(p);
                     // Losing the active state changes nothing, so a window stays current until
                     // another becomes active, for instance while a dialog has the focus.
                     if (gtk_window_is_active(GTK_WINDOW(w)) && !window->FApp.Quitting()) {
                       window->FApp.SetCurrent(*window);
                     }
                   }),
                   this);
  // The surface exists only once the window is realized, so the monitor signal is connected here.
  // The direct call covers the monitor the window starts on.
  g_signal_connect(FWindow, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer p) {
                     auto* app = static_cast<TDesignWindow*>(p);
                     GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
                     g_signal_connect_swapped(surface, "enter-monitor", G_CALLBACK(+[](gpointer q) {
                                                static_cast<TDesignWindow*>(q)->UpdateScreen();
                                              }),
                                              app);
                     app->UpdateScreen();
                   }),
                   this);
}

void TDesignWindow::Status(const std::string& text) {
  if (FStatusLabel) gtk_label_set_text(GTK_LABEL(FStatusLabel), text.c_str());
}

std::string TDesignWindow::StatusText() const {
  return FStatusLabel ? gtk_label_get_text(GTK_LABEL(FStatusLabel)) : "";
}

// The view holds the selection, and this copies it to the other two parts. The outline's rows are
// brought up to date before the selection is marked on them.
void TDesignWindow::ShowSelection() {
  vcl::TForm* form = FView->Form();
  const std::vector<vcl::TControl*>& controls = FView->Selection();
  if (form) {
    FInspector->SetTargets(*form, controls);
  } else {
    FInspector->Clear();
  }
  FOutline->Update(form);
  FOutline->ShowSelection(controls);
}

// Takes over `form`, or leaves the window without one when it is null; an empty `file` means it
// has none yet. Unsaved changes are dropped without a question, which is why OpenOrShow asks
// through ConfirmDiscard first.
void TDesignWindow::SetForm(std::unique_ptr<vcl::TForm> form, std::filesystem::path file) {
  if (form) form->SetPaintContext(vcl::TPaintContext(FScreen));
  // The previews were of the form that goes.
  FPreview.Close();
  FPrintPreview.Close();
  // The view moves to the new form before the assignment below deletes the old one, and the bare
  // pointer is taken while `form` still owns the object.
  FView->SetForm(form.get());
  FForm = std::move(form);
  ShowSelection();
  FFile = std::move(file);
  DropPendingStep();
  // The form's text as opened is taken once the window has shown it (for
  // a large form, as long as the rest of the start), or before the first
  // change, whichever comes first.
  FSavedText.clear();
  FHistory.Reset(FSavedText);
  // Until then the history starts from an empty text. RecordStep calls TakeFirstText before
  // anything else, so no step is pushed on top of that empty start while the first text is
  // pending.
  FFirstTextPending = FForm != nullptr;
  if (FFirstTextPending) {
    vkrulers::gtk::IdleOnce<&TDesignWindow::FFirstTextSource, &TDesignWindow::TakeFirstText>(
        *this, G_PRIORITY_LOW);
  }
  // Comes after FFile is set, because it rewrites the window's title from it.
  SetModified(false);
  UpdateActions();
  // What was kept for recovery was this process's last form.
  if (FAutosaveSource) g_source_remove(FAutosaveSource);
  FAutosaveSource = 0;
  FRecovery.Forget();
}

// Called when a change is already in the form, with the name its undo step gets. Writing a large
// form takes time, so the step waits until the change has been painted and the main loop is idle.
// RecordStep brings it forward when needed.
void TDesignWindow::Commit(const std::string& name) {
  if (!FForm) return;
  // Each change its own step, even two within one frame.
  RecordStep();
  FPendingStep = name;
  // There is a step to undo before its text is taken.
  SetActionEnabled("win.undo", true);
  Status(name);
  ScheduleAutosave();
  // Places, deletes and renames show in the outline.
  FOutline->Update(FForm.get());
  // The inspector's targets stand for the selection here. When it inspects the form itself, no
  // ruler's row is marked.
  FOutline->ShowSelection(FInspector->InspectsForm() ? std::vector<vcl::TControl*>{}
                                                     : FInspector->Targets());
  // Provisional: RecordStep compares the texts and may set it back, as when a ruler moved from
  // Left 10 to 20 is put at 10 again.
  SetModified(true);
  // A window not yet realized has no frame clock. There is no frame to wait for then, so the step
  // is recorded at once.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(FWindow));
  if (!clock) {
    RecordStep();
    return;
  }
  // Waits in two stages: the handler disconnects itself at the first painted frame and leaves the
  // writing to a low-priority idle call. FStepAfterPaint and FStepSource hold whichever is
  // waiting, so that DropPendingStep can cancel it.
  FStepAfterPaint = g_signal_connect(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer p) {
        auto* app = static_cast<TDesignWindow*>(p);
        g_signal_handler_disconnect(c, app->FStepAfterPaint);
        app->FStepAfterPaint = 0;
        // In parentheses: the template's comma is inside G_CALLBACK.
        (vkrulers::gtk::IdleOnce<&TDesignWindow::FStepSource, &TDesignWindow::RecordStep>(
            *app, G_PRIORITY_LOW));
      }),
      this);
}

namespace {

// The MIME type of form text on the clipboard, beside text/plain.
constexpr const char* kFormMimeType = "application/x-vkdesign-form";
// How far a pasted ruler is put from where it was copied.
constexpr int kPasteOffset = 8;

}  // namespace

// Raises vcl::Exception when nothing is selected. The controls read back are new objects, so their
// names tie them to the selection; the form itself is not touched.
std::string TDesignWindow::SelectionText() {
  if (!FForm || FView->Selection().empty()) throw vcl::Exception("no ruler is selected");
  std::set<std::string> names;
  for (const vcl::TControl* control : FView->Selection()) names.insert(control->Name());
  // The form read back from its own text, keeping only the selection, in the form's order.
  std::unique_ptr<vcl::TForm> scratch = vcl::FormFromText(vcl::FormToText(*FForm), "the form");
  // Gathered first and deleted afterwards, since deleting a control takes it out of the list this
  // loop walks.
  std::vector<vcl::TControl*> others;
  for (vcl::TControl* control : scratch->Controls()) {
    if (!names.count(control->Name())) others.push_back(control);
  }
  for (vcl::TControl* control : others) delete control;
  return vcl::FormToText(*scratch);
}

void TDesignWindow::Copy() {
  // Raised errors come before the clipboard is touched, so a failed copy leaves its old contents.
  const std::string text = SelectionText();
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GdkContentProvider* providers[] = {
      gdk_content_provider_new_for_bytes(kFormMimeType, bytes),
      gdk_content_provider_new_for_bytes("text/plain;charset=utf-8", bytes)};
  // The same bytes are offered under both types, so a text editor can take them as well. The union
  // takes over the two providers, and the clipboard takes its own reference to the union, so just
  // the union and the bytes are released here.
  GdkContentProvider* content = gdk_content_provider_new_union(providers, 2);
  gdk_clipboard_set_content(gtk_widget_get_clipboard(GTK_WIDGET(FWindow)), content);
  g_object_unref(content);
  g_bytes_unref(bytes);
  Status("copied " + FView->SelectionName());
}

// When Copy raises, nothing is deleted.
void TDesignWindow::Cut() {
  Copy();
  FView->DeleteSelected();
}

// Reads the text into a form of its own, gives its rulers new names and places, then splices their
// blocks into this form's text and restores that. The checks that raise come before RestoreText,
// so refused text adds nothing to the form.
void TDesignWindow::Paste(const std::string& text) {
  if (!FForm) throw vcl::Exception("there is no form to paste into");
  std::unique_ptr<vcl::TForm> pasted = vcl::FormFromText(text, "the clipboard");
  if (pasted->Controls().empty()) throw vcl::Exception("the clipboard's form holds no ruler");
  // Fresh names, unique on the form and among those pasted.
  std::set<std::string> names;
  std::vector<std::string> order;
  for (vcl::TControl* control : pasted->Controls()) {
    control->SetName(FreshName(*FForm, control->ClassName(), names));
    names.insert(control->Name());
    order.push_back(control->Name());
  }
  // All offset alike, so that several keep their shape, until no ruler of
  // the form has the place of one of them (pasting twice gives a second
  // step), each within the form.
  std::set<std::pair<int, int>> places;
  for (const vcl::TControl* c : FForm->Controls()) places.insert({c->Left(), c->Top()});
  // The sum is 64 bits wide so that a large Left cannot overflow. The upper limit is kept at 0 or
  // more, as std::clamp needs its bounds in order when the form is smaller than kKeepOnForm. A
  // ruler at Left 20 goes to 44 after 3 steps if the form is wide enough.
  auto placeOf = [&](const vcl::TControl* control, int steps) {
    const std::int64_t by = std::int64_t{steps} * kPasteOffset;
    return std::pair<int, int>{
        static_cast<int>(std::clamp<std::int64_t>(control->Left() + by, 0,
                                                  std::max(FForm->Width() - kKeepOnForm, 0))),
        static_cast<int>(std::clamp<std::int64_t>(control->Top() + by, 0,
                                                  std::max(FForm->Height() - kKeepOnForm, 0)))};
  };
  // A ruler copied from 10, 10 is pasted at 18, 18; pasted again it finds that place taken and
  // goes to 26, 26. Near the form's edge clamping can give the same taken place at each step, so
  // the search stops at 1000 and accepts the overlap.
  int steps = 1;
  while (steps < 1000 &&
         std::any_of(pasted->Controls().begin(), pasted->Controls().end(),
                     [&](const vcl::TControl* c) { return places.count(placeOf(c, steps)) > 0; })) {
    ++steps;
  }
  for (vcl::TControl* control : pasted->Controls()) {
    const auto [left, top] = placeOf(control, steps);
    control->SetLeft(left);
    control->SetTop(top);
  }
  const std::string first = order.front();
  const std::size_t count = order.size();
  // The pasted components' blocks go at the end of the form's own text.
  const std::string pastedText = vcl::FormToText(*pasted);
  // `from` is the newline before the first component's block and `to` the start of the form's
  // closing end. What lies between, without that newline, is to - from - 1 characters: the blocks
  // alone.
  const std::size_t from = pastedText.find("\n  object ");
  const std::size_t to = pastedText.rfind("end\n");
  std::string current = vcl::FormToText(*FForm);
  if (from == std::string::npos || to == std::string::npos || to <= from ||
      !current.ends_with("end\n")) {
    throw vcl::Exception("the pasted form cannot be added to this one");
  }
  // The closing end and its newline are 4 characters. They come off, the blocks go on, and they
  // are put back after them.
  current.erase(current.size() - 4);
  current += pastedText.substr(from + 1, to - from - 1) + "end\n";
  // A change still pending becomes its own step before the form is replaced, so undoing the paste
  // does not take it back too.
  RecordStep();
  RestoreText(current);
  // RestoreText made new objects for the whole form, so the pasted rulers are looked up by the
  // names noted earlier.
  std::vector<vcl::TControl*> selection;
  for (const std::string& name : order) selection.push_back(FView->FindControl(name));
  FView->SetSelection(std::move(selection));
  Commit(count == 1 ? "Paste " + first : "Paste " + std::to_string(count) + " rulers");
}

// Returns before the clipboard has answered. `done`, which may be empty, gets an empty message on
// success and otherwise the reason, which is also shown.
void TDesignWindow::PasteFromClipboard(std::function<void(const std::string&)> done) {
  struct TRead {
    TDesignWindow* App;
    std::function<void(const std::string&)> Done;
  };
  gdk_clipboard_read_text_async(
      gtk_widget_get_clipboard(GTK_WIDGET(FWindow)), nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes over the allocated record, so it is freed however the callback ends. Errors from
        // Paste become a message, since an exception must not pass through GLib's C code.
        std::unique_ptr<TRead> read(static_cast<TRead*>(data));
        GError* error = nullptr;
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
        std::string message;
        if (!text) {
          message = std::string("the clipboard holds no text") +
                    (error ? std::string(": ") + error->message : std::string());
          if (error) g_error_free(error);
        } else {
          try {
            read->App->Paste(text);
          } catch (const std::exception& e) {
            message = e.what();
          }
          g_free(text);
        }
        if (!message.empty()) read->App->ShowError("Nothing was pasted", message);
        if (read->Done) read->Done(message);
      },
      new TRead{this, std::move(done)});
}

namespace {

// `text`, a form's text, with its components' blocks in the order of
// `names`; raises vcl::Exception where the text is not laid out as the form
// writer lays it out (a block per component, one after the other).
std::string ReorderedFormText(const std::string& text, const std::vector<std::string>& names) {
  // Each line keeps its newline, and a last line without one is kept too, so joining the pieces
  // gives back the same characters.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::string head, tail;
  std::map<std::string, std::string> blocks;
  // A line that belongs to no component goes to `head` before the first block and to `tail` after
  // it. A component following a `tail` line is refused, because reordering would lose that line's
  // place among the blocks.
  bool inBlocks = false, afterBlocks = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("  object ")) {
      (inBlocks ? tail : head) += lines[i];
      if (inBlocks) afterBlocks = true;
      continue;
    }
    if (afterBlocks) throw vcl::Exception("the form's text has lines between its components");
    inBlocks = true;
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos) throw vcl::Exception("a component of the form has no class");
    // The prefix is 9 characters long. For "  object Ruler1: TRuler" the colon is at 15, which
    // leaves the 6 characters Ruler1.
    const std::string name = lines[i].substr(9, colon - 9);
    // The block ends at an end indented by exactly two spaces, so a deeper one inside it does not
    // close it. The outer loop then steps past that line.
    std::string block = lines[i];
    while (++i < lines.size() && lines[i] != "  end\n") block += lines[i];
    if (i == lines.size()) throw vcl::Exception("a component of the form has no end");
    block += lines[i];
    blocks[name] = std::move(block);
  }
  // Two blocks of one name would overwrite each other in the map. The count then falls short, and
  // the text is refused rather than a component lost.
  if (blocks.size() != names.size()) {
    throw vcl::Exception("the form's text does not hold one block per component");
  }
  std::string result = head;
  for (const std::string& name : names) {
    const auto found = blocks.find(name);
    if (found == blocks.end()) throw vcl::Exception("the form's text has no " + name);
    result += found->second;
  }
  return result + tail;
}

}  // namespace

// The order of the components in the form's text is their order on the form, so restacking
// rewrites the text in the order the view gives and restores it. RecordStep goes first because it
// may replace the form, and the controls asked about next must be the present ones. A failure is
// shown and commits no step.
void TDesignWindow::Restack(bool front) {
  RecordStep();
  if (!FForm || !FView->CanRestack(front)) return;
  std::vector<std::string> names;
  for (const vcl::TControl* control : FView->Restacked(front)) names.push_back(control->Name());
  const std::string step = std::string(front ? "Bring " : "Send ") + FView->SelectionName() +
                           (front ? " to Front" : " to Back");
  try {
    RestoreText(ReorderedFormText(vcl::FormToText(*FForm), names));
  } catch (const std::exception& e) {
    ShowError(step + " failed", e.what());
    return;
  }
  Commit(step);
}

// 0 goes back to 100 %, and another value steps from the present zoom. The status line shows what
// the view took, or why it refused.
void TDesignWindow::ZoomBy(int by) {
  const int zoom = by == 0 ? 100 : ZoomStep(FView->Zoom(), by);
  try {
    FView->SetZoom(zoom);
    Status("zoom " + std::to_string(FView->Zoom()) + " %");
  } catch (const std::exception& e) {
    Status(std::string("cannot zoom to ") + std::to_string(zoom) + " %: " + e.what());
  }
}

// The menu is built at the first call and kept, as a child of the view's widget. Later calls just
// move it to the point clicked.
void TDesignWindow::ShowContextMenu(double x, double y) {
  if (!FContextMenu) {
    // The Edit menu's commands on what was clicked, the Arrange menu's in a
    // submenu, the order on the form, and the inspector.
    GMenu* model = g_menu_new();
    // Returns the section with the caller's reference still on it, to be dropped by the caller;
    // the menu holds its own.
    auto section = [&](std::initializer_list<const char*> actions) {
      GMenu* part = g_menu_new();
      for (const char* action : actions) g_menu_append(part, RowLabel(action).c_str(), action);
      g_menu_append_section(model, nullptr, G_MENU_MODEL(part));
      return part;
    };
    g_object_unref(section({"win.cut", "win.copy", "win.paste", "win.delete"}));
    GMenu* arrange = g_menu_new();
    for (const TArrangementInfo& a : Arrangements()) {
      g_menu_append(arrange, RowLabel(a.Action).c_str(), a.Action);
    }
    g_menu_append(arrange, RowLabel("win.bring-onto-form").c_str(), "win.bring-onto-form");
    GMenu* order = section({"win.bring-to-front", "win.send-to-back"});
    // Added after the section is already in the menu, which works because a GMenu is live.
    // Prepending puts the submenu above the two order commands.
    g_menu_prepend_submenu(order, "_Arrange", G_MENU_MODEL(arrange));
    g_object_unref(arrange);
    g_object_unref(order);
    g_object_unref(section({"win.properties"}));
    FContextMenu = gtk_popover_menu_new_from_model(G_MENU_MODEL(model));
    g_object_unref(model);
    gtk_popover_set_has_arrow(GTK_POPOVER(FContextMenu), FALSE);
    gtk_popover_set_position(GTK_POPOVER(FContextMenu), GTK_POS_BOTTOM);
    gtk_widget_set_halign(FContextMenu, GTK_ALIGN_START);
    gtk_widget_set_parent(FContextMenu, FView->Widget());
  }
  // The click may have changed what is selected, so the commands are enabled anew just before the
  // menu shows.
  UpdateActions();
  const GdkRectangle at{static_cast<int>(x), static_cast<int>(y), 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(FContextMenu), &at);
  gtk_popover_popup(GTK_POPOVER(FContextMenu));
}

// Forgets the pending step without recording it, wherever it waits: for the frame or for the idle
// call. It needs FWindow, so the destructor calls it before the window goes.
void TDesignWindow::DropPendingStep() {
  FPendingStep.reset();
  if (FStepAfterPaint) {
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(FWindow))) {
      g_signal_handler_disconnect(clock, FStepAfterPaint);
    }
    FStepAfterPaint = 0;
  }
  if (FStepSource) g_source_remove(FStepSource);
  FStepSource = 0;
}

// Reached from the idle call or from RecordStep, whichever is first. The pending flag turns later
// calls into no-ops.
void TDesignWindow::TakeFirstText() {
  if (FFirstTextSource) g_source_remove(FFirstTextSource);
  FFirstTextSource = 0;
  if (!FFirstTextPending) return;
  // Cleared before the writing, so a form whose text cannot be written is reported once and not at
  // each RecordStep.
  FFirstTextPending = false;
  if (!FForm) return;
  try {
    FSavedText = vcl::FormToText(*FForm);
  } catch (const std::exception& e) {
    // Nothing may be thrown through the main loop; the form stays unsaved.
    ShowError("The form's text cannot be written", e.what());
    return;
  }
  FHistory.Reset(FSavedText);
}

// Brings FHistory and FModified up to the form as it is now, so callers run it before they read
// either or replace the form. With no step pending it does no more than TakeFirstText.
void TDesignWindow::RecordStep() {
  TakeFirstText();
  if (!FPendingStep) return;
  // Copied, because DropPendingStep empties the optional.
  const std::string name = *FPendingStep;
  DropPendingStep();
  if (!FForm) return;
  std::string text;
  try {
    text = vcl::FormToText(*FForm);
  } catch (const std::exception& e) {
    // No step may leave a form that cannot be saved: the change is taken back.
    const std::string why = e.what();
    try {
      // The history still holds the last text that could be written. Restoring it makes new
      // control objects, so pointers to controls taken before a call of RecordStep may be dead
      // after it.
      RestoreText(FHistory.Text());
      ShowError("The change was taken back", name + ": " + why);
    } catch (const std::exception& again) {
      Status("the change cannot be undone: " + why + "; " + again.what());
    }
    return;
  }
  // A change that leaves the text alike, such as setting Left from 8 to 8, adds no step.
  if (text != FHistory.Text()) FHistory.Push(name, std::move(text));
  SetModified(FHistory.Text() != FSavedText);
  UpdateActions();
}

// Replaces the form with the one `text` describes, so pointers to the old controls are dead
// afterwards. The file's name, the history and a pending step are left alone; the callers see to
// them. Raises when the text cannot be read.
void TDesignWindow::RestoreText(const std::string& text) {
  // Read first: a text that cannot be read leaves the form as it is.
  std::unique_ptr<vcl::TForm> form = vcl::FormFromText(text, "the undo history");
  // The selection follows each ruler by its name, or (a step that renamed
  // it) the ruler in its place, of its class.
  struct TKept {
    std::string Name, ClassName;
    std::optional<std::size_t> Index;
  };
  std::vector<TKept> kept;
  for (const vcl::TControl* selected : FView->Selection()) {
    TKept k{selected->Name(), std::string(selected->ClassName()), std::nullopt};
    if (FForm) {
      const auto& controls = FForm->Controls();
      const auto at = std::find(controls.begin(), controls.end(), selected);
      // An index says something only while both forms hold the same number of rulers. This test
      // also keeps the index within the new form's list when it is used below.
      if (at != controls.end() && form->Controls().size() == controls.size()) {
        k.Index = static_cast<std::size_t>(at - controls.begin());
      }
    }
    kept.push_back(std::move(k));
  }
  form->SetPaintContext(vcl::TPaintContext(FScreen));
  // The inspector and the outline show the selection once it is found
  // again: shown empty between (the form inspected), the inspector's rows
  // would be built anew and its focused field and scrolled place lost.
  FRestoring = true;
  FView->SetForm(form.get());
  FForm = std::move(form);
  std::vector<vcl::TControl*> selection;
  for (const TKept& k : kept) {
    // When a rename of Ruler1 to Scale1 is undone, the selection knows Scale1 but the new form has
    // Ruler1. The name is not found, and the ruler at the same index is taken if its class agrees.
    vcl::TControl* same = FView->FindControl(k.Name);
    if (!same && k.Index && FForm->Controls()[*k.Index]->ClassName() == k.ClassName) {
      same = FForm->Controls()[*k.Index];
    }
    selection.push_back(same);
  }
  FView->SetSelection(std::move(selection));
  FRestoring = false;
  ShowSelection();
  // Step has already moved the history when it calls this, so the comparison fits the restored
  // text. Paste and Restack follow with Commit, which marks the form modified.
  SetModified(FHistory.Text() != FSavedText);
  UpdateActions();
}

bool TDesignWindow::Undo() {
  return Step(true);
}

bool TDesignWindow::Redo() {
  return Step(false);
}

// For menu commands, which have no caller to catch an exception: it is shown instead. Undo and
// Redo let it pass.
void TDesignWindow::StepFromMenu(bool back) {
  try {
    Step(back);
  } catch (const std::exception& e) {
    ShowError(back ? "The step cannot be undone" : "The step cannot be done again", e.what());
  }
}

// Returns false when there is no step that way. Recording first makes an undo right after a change
// take back that change rather than the one before.
bool TDesignWindow::Step(bool back) {
  RecordStep();
  if (back ? !FHistory.CanUndo() : !FHistory.CanRedo()) return false;
  // Copied before the history moves, after which these would name a different step.
  const std::string name = back ? FHistory.UndoName() : FHistory.RedoName();
  const std::string& text = back ? FHistory.Undo() : FHistory.Redo();
  try {
    RestoreText(text);
  } catch (...) {
    // The history stays where the form is.
    back ? FHistory.Redo() : FHistory.Undo();
    throw;
  }
  Status((back ? "undone: " : "done again: ") + name);
  ScheduleAutosave();
  return true;
}

// Also called from BuildWindow before there is a view, hence the tests of FView.
void TDesignWindow::UpdateActions() {
  SetActionEnabled("win.undo", FHistory.CanUndo());
  SetActionEnabled("win.redo", FHistory.CanRedo());
  const bool selected = FView && FView->Selected();
  for (const char* name : {"win.cut", "win.copy", "win.delete"}) SetActionEnabled(name, selected);
  for (const TArrangementInfo& arrangement : Arrangements()) {
    SetActionEnabled(arrangement.Action, FView && FView->CanArrange(arrangement.Kind));
  }
  SetActionEnabled("win.bring-onto-form", FView && FView->CanBringOntoForm());
  SetActionEnabled("win.bring-to-front", FView && FView->CanRestack(true));
  SetActionEnabled("win.send-to-back", FView && FView->CanRestack(false));
  // The rows' labels, with the step they take back or do again.
  const auto named = [](const char* action, bool can, const std::string& step) {
    // With "Paste Ruler1" to undo, the row's label is followed by a space and that name. With
    // nothing to undo it stays as the row gives it.
    std::string label = RowLabel(action);
    if (can) label.append(" ").append(step);
    return label;
  };
  // The menu bar is every window's: it names the current window's steps.
  if (!FApp.IsCurrent(*this)) return;
  FApp.SetMenuLabel("win.undo", named("win.undo", FHistory.CanUndo(), FHistory.UndoName()));
  FApp.SetMenuLabel("win.redo", named("win.redo", FHistory.CanRedo(), FHistory.RedoName()));
}

// The empty path makes the first Save ask for a name. Unsaved changes are not asked about here.
void TDesignWindow::NewForm() {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  form->SetName("Form1");
  SetForm(std::move(form), {});
  Status("a new form");
}

// The file is read before the window is touched, so one that cannot be read leaves the present
// form, its file and its history, and is not noted as recent.
void TDesignWindow::OpenForm(const std::filesystem::path& path) {
  std::unique_ptr<vcl::TForm> form = vcl::LoadForm(path);
  SetForm(std::move(form), path);
  Status("opened " + path.string());
  FApp.NoteRecent(path);
}

// False for a form without a file. The first test compares the files themselves, so a link to the
// file matches as well; with an error code it gives false, and does not throw, when a path is
// missing. The second compares names, so /a/b/../f.vkform and /a/f.vkform agree.
bool TDesignWindow::Shows(const std::filesystem::path& path) const {
  if (FFile.empty()) return false;
  std::error_code error;
  if (std::filesystem::equivalent(FFile, path, error)) return true;
  // A file not there (any more) is the same by its name.
  return std::filesystem::absolute(FFile, error).lexically_normal() ==
         std::filesystem::absolute(path, error).lexically_normal();
}

// Returns the other window that shows the file, or null when this one is to open it. Null does not
// mean it is open: the question about unsaved changes may still be waiting, and a failure is
// shown, not raised.
TDesignWindow* TDesignWindow::OpenOrShow(const std::filesystem::path& path) {
  if (TDesignWindow* other = FApp.WindowShowing(path, this)) {
    FApp.Show(*other);
    other->Status(path.filename().string() + " is open in this window");
    return other;
  }
  ConfirmDiscard([this, path] {
    try {
      OpenForm(path);
    } catch (const std::exception& e) {
      ShowError("The form cannot be opened", e.what());
    }
  });
  return nullptr;
}

// Raises when there is no form, when another window shows `path`, or when the writing fails.
// FFile, FSavedText and the recovery file change only after the file is written, so a failed save
// leaves the form modified and recoverable.
void TDesignWindow::SaveForm(const std::filesystem::path& path) {
  if (!FForm) throw vcl::Exception("there is no form to save");
  // One file, one window: the other's form would be written over unseen.
  if (FApp.WindowShowing(path, this)) {
    throw vcl::Exception(path.string() + " is open in another window");
  }
  RecordStep();
  vcl::SaveForm(*FForm, path);
  FFile = path;
  // RecordStep ran before the writing, so the history's text is that of the form just saved.
  FSavedText = FHistory.Text();
  SetModified(false);
  FRecovery.Forget();
  Status("saved " + path.string());
  FApp.NoteRecent(path);
}

// Returns the path written, which may differ from the one given: "plan" with the kind "png"
// becomes "plan.png", while "plan.svg" stays and decides the kind.
std::filesystem::path TDesignWindow::ExportForm(std::filesystem::path path, std::string_view kind) {
  if (!FForm) throw vcl::Exception("there is no form to export");
  // The picture's kind comes from the name: a name without one gets the kind chosen.
  if (!path.has_extension()) path += "." + std::string(kind);
  // Held while the form is drawn for something other than the view. It ends with the scope, also
  // when the drawing raises.
  TFormView::TForeignPass pass(*FView);
  vcl::cairo::RenderForm(*FForm, path);
  return path;
}

void TDesignWindow::ShowPreview() {
  if (!FForm) return;
  GdkTexture* texture = nullptr;
  try {
    TFormView::TForeignPass pass(*FView);
    texture = RenderedFormTexture(*FForm);
  } catch (const std::exception& e) {
    // A preview still open would show an older state of the form, so it is closed before the error
    // is shown.
    FPreview.Close();
    ShowError("The preview cannot be drawn", e.what());
    return;
  }
  const std::string name = FForm->Name().empty() ? std::string("the form") : FForm->Name();
  FPreview.Show(FWindow, "Preview of " + name, texture);
}

void TDesignWindow::ShowPrintPreview() {
  if (!FForm) return;
  GdkTexture* texture = nullptr;
  TFormPrint printed;
  try {
    TFormView::TForeignPass pass(*FView);
    // The page is drawn at the resolution of the form's screen, held within the limits for page
    // pictures, so a screen outside them still gets a preview.
    const double ppi =
        std::clamp<double>(FForm->PaintContext().Screen().PixelsPerInch(),
                           vcl::cairo::kMinPagePicturePpi, vcl::cairo::kMaxPagePicturePpi);
    texture =
        PrintedPageTexture(*FForm, vcl::cairo::TPaper::A4, TPrintSize::AsOnScreen, ppi, &printed);
  } catch (const std::exception& e) {
    FPrintPreview.Close();
    ShowError("The print preview cannot be drawn", e.what());
    return;
  }
  const std::string name = FForm->Name().empty() ? std::string("the form") : FForm->Name();
  FPrintPreview.Show(FWindow, "Print preview of " + name + " (A4)", texture);
  Status("print preview: " + std::to_string(printed.Rulers) +
         (printed.Rulers == 1 ? " ruler" : " rulers") + BeyondPageNote(printed));
}

// The settings and the page setup are plain GObject references, so both ways out release them. A
// failure is shown and then raised again, so the caller learns of it too.
TFormPrint TDesignWindow::PrintToFile(const std::filesystem::path& path, TPrintSize size) {
  if (!FForm) throw vcl::Exception("there is no form to print");
  // The settings GTK's Print to File gives for the file, on A4.
  GtkPrintSettings* settings = PrintToFileSettings(path);
  GtkPageSetup* setup = A4PageSetup();
  try {
    TFormView::TForeignPass pass(*FView);
    TFormPrint printed = PrintFormToFile(*FForm, settings, setup, size);
    g_object_unref(setup);
    g_object_unref(settings);
    return printed;
  } catch (const std::exception& e) {
    g_object_unref(setup);
    g_object_unref(settings);
    // As the dialog's Print to File reports it.
    ShowError("The form was not printed", e.what());
    throw;
  }
}

TFormPrint TDesignWindow::ExportWithOperation(const std::filesystem::path& path) {
  if (!FForm) throw vcl::Exception("there is no form to print");
  GtkPrintOperation* operation = gtk_print_operation_new();
  GtkPageSetup* setup = A4PageSetup();
  // Without margins the operation's drawing area is the whole A4 page.
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_print_operation_set_default_page_setup(operation, setup);
  g_object_unref(setup);
  gtk_print_operation_set_export_filename(operation, path.c_str());
  try {
    TFormView::TForeignPass pass(*FView);
    TFormPrint printed = PrintFormWithOperation(
        *FForm, operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, TPrintSize::AsOnScreen);
    g_object_unref(operation);
    return printed;
  } catch (const std::exception&) {
    // A failure is passed on without a dialog here, unlike in PrintToFile.
    g_object_unref(operation);
    throw;
  }
}

#if VKDESIGN_HAS_CUPS
// Sends the form to the destination `name`, the other settings being the defaults of the settings
// type. `sent` is handed on as it is.
TFormPrint TDesignWindow::PrintToDestination(const std::string& name, std::string* sent) {
  if (!FForm) throw vcl::Exception("there is no form to print");
  vcl::cups::TCupsPrinterSettings settings;
  settings.Destination = name;
  TFormView::TForeignPass pass(*FView);
  return PrintFormToDestination(*FForm, settings, TPrintSize::AsOnScreen, sent);
}
#endif

// `after` runs once the form is saved and not when saving fails, so a window being closed stays
// open with its changes. A form without a file goes through SaveAs.
void TDesignWindow::Save(std::function<void()> after) {
  if (FFile.empty()) {
    SaveAs(std::move(after));
    return;
  }
  try {
    SaveForm(FFile);
    if (after) after();
  } catch (const std::exception& e) {
    ShowError("The form cannot be saved", e.what());
  }
}

// A form named Form1 without a file is suggested as Form1.vkform, one without a name as
// form.vkform. When the chooser is cancelled, `after` is not run.
void TDesignWindow::SaveAs(std::function<void()> after) {
  const std::string suggested =
      FFile.empty() ? (FForm && !FForm->Name().empty() ? FForm->Name() : "form") + ".vkform"
                    : FFile.filename().string();
  ChooseFile(true, "Save the form", suggested, [this, after](const std::filesystem::path& path) {
    try {
      SaveForm(path);
      if (after) after();
    } catch (const std::exception& e) {
      ShowError("The form cannot be saved", e.what());
    }
  });
}

// Runs `proceed` at once when nothing is modified; otherwise it returns with the question open,
// and `proceed` follows on Discard or after a successful save. RecordStep comes first because
// Commit marks the form modified before the texts are compared.
void TDesignWindow::ConfirmDiscard(std::function<void()> proceed) {
  RecordStep();
  if (!FModified) {
    proceed();
    return;
  }
  const std::string name = FFile.empty() ? "the new form" : FFile.filename().string();
  GtkWidget* dialog = gtk_message_dialog_new(
      FWindow, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Save the changes to %s?", name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Without saving, the changes are lost.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Discard",
                         GTK_RESPONSE_REJECT, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  struct TAsk {
    TDesignWindow* App;
    std::function<void()> Proceed;
  };
  auto* ask = new TAsk{this, std::move(proceed)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
                     // Frees the record whatever the answer. Cancel, or closing the dialog without
                     // a button, matches neither branch below, so nothing happens.
                     std::unique_ptr<TAsk> ask(static_cast<TAsk*>(data));
                     gtk_window_destroy(GTK_WINDOW(d));
                     if (response == GTK_RESPONSE_ACCEPT) {
                       ask->App->Save(ask->Proceed);
                     } else if (response == GTK_RESPONSE_REJECT) {
                       ask->Proceed();
                     }
                   }),
                   ask);
  gtk_window_present(GTK_WINDOW(dialog));
}

// Returns at once. `chosen` is called at most once, with a local path; cancelling, or a choice
// without a local path, calls nothing.
void TDesignWindow::ChooseFile(bool save, const std::string& title, const std::string& suggested,
                               std::function<void(const std::filesystem::path&)> chosen) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title.c_str(), FWindow, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? "_Save" : "_Open", "_Cancel");
  if (save && !suggested.empty()) {
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggested.c_str());
  }
  // An export suggests a name with another ending, and so gets no filter for form files.
  if (!save || suggested.ends_with(".vkform")) {
    GtkFileFilter* forms = gtk_file_filter_new();
    gtk_file_filter_set_name(forms, "Form files (*.vkform)");
    gtk_file_filter_add_pattern(forms, "*.vkform");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), forms);
    g_object_unref(forms);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);
    g_object_unref(all);
  }
  using TChosen = std::function<void(const std::filesystem::path&)>;
  // A window closed before the choice drops it.
  chosen = [app = &FApp, number = FNumber,
            then = std::move(chosen)](const std::filesystem::path& path) {
    // Looked up by number because a pointer to a window closed meanwhile could not be used to ask.
    if (app->WindowNumbered(number)) then(path);
  };
  g_signal_connect(chooser, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<TChosen> callback(static_cast<TChosen*>(data));
                     std::filesystem::path path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                         if (char* p = g_file_get_path(file)) {
                           path = p;
                           g_free(p);
                         }
                         g_object_unref(file);
                       }
                     }
                     // The native chooser belongs to the code that made it, so it is released
                     // here, once the path has been copied out of it.
                     g_object_unref(dialog);
                     if (!path.empty()) (*callback)(path);
                   }),
                   new TChosen(std::move(chosen)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void TDesignWindow::SetModified(bool modified) {
  FModified = modified;
  UpdateTitle();
}

// A modified plan.vkform gives "*plan.vkform - vkdesign".
void TDesignWindow::UpdateTitle() {
  if (!FWindow) return;
  const std::string name = FFile.empty() ? "untitled" : FFile.filename().string();
  const std::string title = (FModified ? "*" : "") + name + " - vkdesign";
  gtk_window_set_title(FWindow, title.c_str());
}

// Runs when the window is realized, when it enters a monitor and after Calibrate. Without a
// monitor the present screen values stay.
void TDesignWindow::UpdateScreen() {
  GdkMonitor* monitor = vkrulers::gtk::MonitorOf(GTK_WIDGET(FWindow));
  if (!monitor) return;
  FMonitor = DescribeMonitor(monitor);
  try {
    // Read again each time, so a calibration stored since the last call counts. When it cannot be
    // read, the status line says so and the values already held are used.
    FApp.Settings().Load();
  } catch (const std::exception& e) {
    Status(e.what());
  }
  FCalibrated = FApp.Settings().CalibratedPixelsPerInch(FMonitor.Id);
  const vkrulers::gtk::TScreenValues values =
      vkrulers::gtk::ScreenValuesOf(FMonitor, FCalibrated, FScreen);
  FScreenSource = values.Source;
  // With the same width and resolution nothing on the form would map differently, so the repaint
  // is spared. FScreenSource is already updated, as the source can change while the values do not.
  if (FScreen.Width() == values.Width && FScreen.PixelsPerInch() == values.PixelsPerInch) return;
  FScreen = vcl::TScreen(values.Width, values.Height, values.PixelsPerInch);
  // The form's passes map with the monitor's screen; the application's is left alone.
  if (FForm) FForm->SetPaintContext(vcl::TPaintContext(FScreen));
  if (FView) FView->RepaintAll();
}

std::string TDesignWindow::ScreenText() const {
  const char* source = vkrulers::gtk::SourceName(FScreenSource);
  return std::to_string(FScreen.Width()) + " " + std::to_string(FScreen.PixelsPerInch()) + " " +
         source;
}

// An empty `ppi` takes the monitor's calibration away. A failure is shown and raised again, with
// the screen left as it was.
void TDesignWindow::Calibrate(std::optional<double> ppi) {
  try {
    FApp.Settings().SetCalibratedPixelsPerInch(FMonitor.Id, ppi);
  } catch (const std::exception& e) {
    ShowError("The calibration cannot be kept", e.what());
    throw;
  }
  // UpdateScreen reads the calibration from the settings, so it has to be stored before this.
  UpdateScreen();
  Status(ppi ? "the screen is calibrated to " + std::to_string(FScreen.PixelsPerInch()) +
                   " pixels per inch"
             : "the screen uses the monitor's resolution again");
}

namespace {

// How long after a change the form is kept for recovery.
constexpr guint kAutosaveSeconds = 2;

}  // namespace

// A timer already running is not restarted: changes at 0 and 1 seconds are both kept at about 2
// seconds, and steady editing cannot put the saving off.
void TDesignWindow::ScheduleAutosave() {
  if (FAutosaveSource) return;
  FAutosaveSource = g_timeout_add_seconds(
      kAutosaveSeconds,
      +[](gpointer p) -> gboolean {
        auto* app = static_cast<TDesignWindow*>(p);
        // Returning G_SOURCE_REMOVE ends this timer, so its id is cleared first; a stale one would
        // block the next schedule.
        app->FAutosaveSource = 0;
        app->Autosave();
        return G_SOURCE_REMOVE;
      },
      this);
}

// RecordStep makes the history's text that of the form. A form undone to its saved state has
// nothing to recover, so what was kept is dropped.
void TDesignWindow::Autosave() {
  RecordStep();
  if (!FForm) return;
  if (!FModified) {
    FRecovery.Forget();
    return;
  }
  try {
    FRecovery.Keep(FHistory.Text(), FFile);
  } catch (const std::exception& e) {
    // The status line alone tells of it, since this runs from a timer while the user works and a
    // dialog would interrupt.
    Status("the changes cannot be kept for recovery: " + std::string(e.what()));
  }
}

void TDesignWindow::SetGrid(const TGridPreferences& grid) {
  FView->SetGrid(grid.Size, grid.Visible);
}

void TDesignWindow::Recover(std::unique_ptr<vcl::TForm> form, const std::filesystem::path& source) {
  SetForm(std::move(form), source);
  // Has to run before FSavedText is cleared. Left pending, it would later store the recovered text
  // as the saved one, and the form would pass for unmodified.
  TakeFirstText();
  // Not what its file holds: modified until saved, and kept again at once.
  FSavedText.clear();
  SetModified(true);
  Autosave();
}

// In a test run the error is noted on the test channel and no dialog opens, as nobody would be
// there to close it.
void TDesignWindow::ShowError(const std::string& title, const std::string& text) {
  Status(title + ": " + text);
  if (TTestChannel* tests = FApp.Tests()) {
    tests->Note("dialog " + title + ": " + text);
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      FWindow, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", title.c_str());
  // The text goes in through "%s", so a percent sign in a path or message is not read as a format.
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace vkdesign
