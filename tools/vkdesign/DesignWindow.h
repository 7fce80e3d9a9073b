// A window of the design environment and what it does: one form with its
// file, its undo history, its recovery file and its previews, the palette,
// the form view, the outline and the inspector, what the menus do to the
// form (New, Open, Save, Save As, Export, Print, Edit, Arrange), and the
// screen from the window's monitor with its calibration. What every window
// shares (the package, the settings, the recent files, the menu bar) is the
// application's (DesignApplication.h).
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ActionTable.h"
#include "FormPrinting.h"
#include "FormView.h"
#include "Inspector.h"
#include "Outline.h"
#include "PaletteBar.h"
#include "Preferences.h"
#include "Preview.h"
#include "Recovery.h"
#include "ScreenSettings.h"
#include "SettingsFile.h"
#include "UndoHistory.h"
#include "vcl/WinControl.h"

namespace vkdesign {

class TDesignApplication;

class TDesignWindow {
 public:
  // The window `number` (1, 2, ... as they are opened) of `app`, with an
  // empty form (or, not `newForm`, with none until one is opened), not
  // shown yet.
  TDesignWindow(TDesignApplication& app, int number, bool newForm = true);
  // Leaves nothing to recover; the window goes, its form before it.
  ~TDesignWindow();
  TDesignWindow(const TDesignWindow&) = delete;
  TDesignWindow& operator=(const TDesignWindow&) = delete;

  TDesignApplication& App() const { return FApp; }
  int Number() const { return FNumber; }

  // ---- What the menus do, also used by the test channel. ----
  // A new empty form (the caller has asked about unsaved changes).
  void NewForm();
  // Opens `path`; raises vcl::Exception with the file's message, the current form kept.
  void OpenForm(const std::filesystem::path& path);
  // File > Open of `path`: a form open in another window is not opened
  // twice, that window is shown instead and returned; else the form opens
  // here (once the unsaved changes are asked about) and null is returned.
  // A failure is shown.
  TDesignWindow* OpenOrShow(const std::filesystem::path& path);
  // Whether the form is a new one with nothing done to it yet.
  bool Untouched() {
    RecordStep();
    return FFile.empty() && !FModified && !FHistory.CanUndo();
  }
  // Whether the form's file is `path`.
  bool Shows(const std::filesystem::path& path) const;
  // Saves the form to `path`, which becomes its file; raises vcl::Exception
  // (also for a file another window has open).
  void SaveForm(const std::filesystem::path& path);
  // Writes the form as a PNG or SVG picture (by the name's extension; a name
  // without one gets `.kind`); returns the file written; raises vcl::Exception.
  std::filesystem::path ExportForm(std::filesystem::path path, std::string_view kind = "png");
  // Records the change the user just made as the undo step `name`. The
  // form's text is taken once the frame that shows the change is drawn, so
  // that the change shows in the very next frame; whatever reads the history
  // takes it first.
  void Commit(const std::string& name);
  // Takes back the last step, or does the last undone one again; false when
  // there is none. Raises vcl::Exception, the form unchanged, when the text
  // of the step cannot be read back.
  bool Undo();
  bool Redo();
  const TUndoHistory& History() {
    RecordStep();
    return FHistory;
  }
  // Prints the form to a file on A4 at 600 dpi, at `size`, as the print
  // dialog's Print to File does: PostScript for a name ending in .ps, else
  // PDF; says how many rulers were printed and which reach beyond the page.
  // A failure is shown in a dialog, and raised again.
  TFormPrint PrintToFile(const std::filesystem::path& path,
                         TPrintSize size = TPrintSize::AsOnScreen);
  // Prints the form at its size on the screen through a GTK print operation
  // exported to the PDF file `path`, on A4 without margins: the path the
  // dialog takes for GTK's printers.
  TFormPrint ExportWithOperation(const std::filesystem::path& path);
  // The selected ruler as form text: a form holding it alone. Raises
  // vcl::Exception when nothing is selected.
  std::string SelectionText();
  // Copies the selection to the clipboard as form text (as text/plain and as
  // our own type); Cut removes it too, as one undo step.
  void Copy();
  void Cut();
  // Adds the rulers of the form text `text` to the form, each with a fresh
  // name and offset so that it does not cover the ruler it was copied from,
  // as one undo step, and selects the first. Raises vcl::EReadError with the
  // text's LINE:COLUMN, the form unchanged, when it is not a form.
  void Paste(const std::string& text);
  // Pastes what the clipboard holds, once it is read; a refusal is shown in
  // a dialog. `done` (if any) is told the error, empty when pasted.
  void PasteFromClipboard(std::function<void(const std::string&)> done = {});
  // As File > Print with the CUPS destination `name` chosen at its defaults
  // (built with the CUPS printer only); `sent` gets "job N on DESTINATION".
  TFormPrint PrintToDestination(const std::string& name, std::string* sent);
  // Shows File > Print's dialog, starting from `initial` (if any); returns
  // it, alive until it is answered. `finished` (if any) is told what became
  // of the print once it is reported.
  GtkPrintUnixDialog* ShowPrintDialog(GtkPrintSettings* initial = nullptr,
                                      TPrintDone finished = {});
  // Takes `ppi` (none: the monitor's own) as the screen's calibrated resolution and keeps it.
  void Calibrate(std::optional<double> ppi);
  // Asks about unsaved changes, then runs `proceed` unless the user cancels.
  void ConfirmDiscard(std::function<void()> proceed);

  TFormView& View() { return *FView; }
  TInspector& Inspector() { return *FInspector; }
  TOutline& Outline() { return *FOutline; }
  TPaletteBar& Palette() { return *FPalette; }
  GtkWindow* Window() const { return FWindow; }
  // The form's file; empty for a form never saved.
  const std::filesystem::path& File() const { return FFile; }
  vcl::TForm* Form() const { return FForm.get(); }
  bool Modified() {
    RecordStep();
    return FModified;
  }
  // Activates the action of the detailed name `name` ("win.undo",
  // "win.open-recent::FILE") with the parameter `text` (if any: a string
  // parameter's text, or another's GVariant text), as its menu item or key
  // does; returns why it cannot (unknown, disabled, a parameter missing or
  // of the wrong type), or empty when done.
  std::string ActivateAction(const std::string& name,
                             const std::optional<std::string>& text = std::nullopt);
  // Every action: NAME "MENU LABEL" ACCEL... on|off, in the rows' order.
  std::vector<std::string> DescribeActions() const;
  // The rows of every action (DesignActions.cpp).
  static const std::vector<TActionRow>& ActionRows();
  // The menu label of the row of the action `name`.
  static std::string RowLabel(std::string_view name);
  // Runs `row`'s action on this window, or the key's in a focused text field.
  void ActivateRow(const TActionRow& row, GVariant* parameter);
  // Undo, Redo, Cut, Copy and Delete are off without something to act on;
  // the Undo and Redo items name their steps (in the menu bar when this is
  // the application's current window).
  void UpdateActions();
  // Shows `title` and `text` in an error dialog on this window (a note in a test run).
  void ShowError(const std::string& title, const std::string& text);
  // Follows the grid's preferences.
  void SetGrid(const TGridPreferences& grid);
  // Shows the form left by a process that is gone, as it was: modified,
  // under its file's name, kept again for recovery at once.
  void Recover(std::unique_ptr<vcl::TForm> form, const std::filesystem::path& source);
  // Shows `text` on the status line.
  void Status(const std::string& text);
  std::string StatusText() const;
  // The resolution the screen has now, and where it came from.
  std::string ScreenText() const;

 private:
  void BuildWindow();
  // Makes the window's actions from the rows.
  void AddActions();
  GAction* FindAction(std::string_view name) const;
  void SetActionEnabled(const char* name, bool enabled);

  void SetForm(std::unique_ptr<vcl::TForm> form, std::filesystem::path file);
  void SetModified(bool modified);
  // The inspector and the outline show the view's selection (the form when
  // none) and the form's components as they are now.
  void ShowSelection();
  // Shows the form of `text` (from the history), keeping the selection by name.
  void RestoreText(const std::string& text);
  // Takes the form's text as opened, when it is not taken yet.
  void TakeFirstText();
  // Takes the form's text for the step waiting to be recorded, if any.
  void RecordStep();
  void DropPendingStep();
  // Undo (back) or Redo.
  bool Step(bool back);
  // The same, with a failure shown in a dialog.
  void StepFromMenu(bool back);
  void UpdateTitle();
  void UpdateScreen();

 public:
  // Keeps the form's text in this window's recovery file now (a few
  // seconds after a change otherwise), or removes the file when nothing is
  // unsaved.
  void Autosave();
  // Brings the selected rulers to the front of the form's order (drawn over
  // the others, last in the file) or sends them to the back, as one step.
  void Restack(bool front);
  // Shows the context menu at (x, y) on the form view; the menu while shown.
  void ShowContextMenu(double x, double y);
  // View > Zoom In (`by` 1), Zoom Out (-1), Actual Size (0): the form view's
  // zoom a step up or down, within 25 % and 400 %, or back to 100 %; the
  // status line tells it, or why the form cannot be shown at it.
  void ZoomBy(int by);
  // View > Preview: the form as `vkruler render` draws it, in a window of its
  // own, drawn again each time it is asked for.
  void ShowPreview();
  const TPreviewWindow& Preview() const { return FPreview; }
  // View > Print Preview: the page File > Print prints on A4 at the form's
  // size on the screen, at the screen's resolution.
  void ShowPrintPreview();
  const TPreviewWindow& PrintPreview() const { return FPrintPreview; }
  GtkWidget* ContextMenu() const { return FContextMenu; }
  // Shows the keyboard shortcuts window; returns how many shortcuts it lists.
  int ShowShortcuts();

 private:
  void ChooseFile(bool save, const std::string& title, const std::string& suggested,
                  std::function<void(const std::filesystem::path&)> chosen);
  void SaveAs(std::function<void()> after);
  void Save(std::function<void()> after);

  TDesignApplication& FApp;
  const int FNumber;
  GtkWindow* FWindow = nullptr;
  GtkWidget* FStatusLabel = nullptr;
  std::unique_ptr<TPaletteBar> FPalette;
  std::unique_ptr<TFormView> FView;
  std::unique_ptr<TInspector> FInspector;
  std::unique_ptr<TOutline> FOutline;

  TRecovery FRecovery;
  GtkWidget* FContextMenu = nullptr;  // a popover on the form view
  TPreviewWindow FPreview, FPrintPreview;
  guint FAutosaveSource = 0;
  void ScheduleAutosave();
  std::unique_ptr<vcl::TForm> FForm;
  std::filesystem::path FFile;
  bool FModified = false;
  TUndoHistory FHistory;
  std::optional<std::string> FPendingStep;  // a change whose text is not taken yet
  gulong FStepAfterPaint = 0;
  guint FStepSource = 0;
  std::string FSavedText;          // the form's text as last opened or saved
  bool FRestoring = false;         // the form of a step is being put in place
  bool FFirstTextPending = false;  // the opened form's text is not taken yet
  guint FFirstTextSource = 0;
  GtkWindow* FShortcuts = nullptr;  // the keyboard shortcuts window, once shown
  int FShortcutCount = 0;

  TMonitorInfo FMonitor;
  // The screen of the monitor the window is on, which the form's passes map with.
  vcl::TScreen FScreen;
  std::optional<double> FCalibrated;
  vkrulers::gtk::TScreenSource FScreenSource = vkrulers::gtk::TScreenSource::Default;
};

}  // namespace vkdesign
