// Previews of a form: the picture `vkruler render` makes of it, drawn by the
// same render pass, and the page as printing it gives, each shown pixel for
// pixel in a window of its own.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "vcl/WinControl.h"

namespace vkdesign {

// The picture of `form` as vcl::cairo::RenderForm draws it (the picture
// `vkruler render` writes of the form's file). Raises vcl::Exception naming
// what failed; the caller owns the texture.
GdkTexture* RenderedFormTexture(vcl::TForm& form);

// A window showing one picture at its own size (scrolled where it is larger
// than the window), above `parent` and closed with it. Showing another
// picture replaces the one shown; the window is made again once the user
// closed it.
class TPreviewWindow {
 public:
  TPreviewWindow() = default;
  ~TPreviewWindow();
  TPreviewWindow(const TPreviewWindow&) = delete;
  TPreviewWindow& operator=(const TPreviewWindow&) = delete;

  // Shows `texture` (taken over) under `title`, and the window in front.
  void Show(GtkWindow* parent, const std::string& title, GdkTexture* texture);
  // Closes the window, if it is open.
  void Close();
  bool Open() const { return FWindow != nullptr; }
  // The widget the picture is drawn in (null while closed).
  GtkWidget* Picture() const { return FPicture; }

 private:
  GtkWindow* FWindow = nullptr;
  GtkWidget* FPicture = nullptr;
};

}  // namespace vkdesign
