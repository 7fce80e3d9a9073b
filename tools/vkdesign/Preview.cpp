/*
 * Renders a form to a texture and shows textures in a window that is reused between calls.
 * RenderedFormTexture hands its caller a reference and Show takes one over, so the result of the
 * first can go straight to the second. FWindow and FPicture are set together and cleared together,
 * and a null FWindow tells Show to build the window anew.
 */
#include "Preview.h"

#include <algorithm>
#include <filesystem>

#include "vcl/Exceptions.h"
#include "vcl/backends/CairoRender.h"

namespace vkdesign {

GdkTexture* RenderedFormTexture(vcl::TForm& form) {
  // The render pass writes files only, whole or not at all: the picture goes
  // through a file of our own in the temporary folder.
  GError* error = nullptr;
  char* folder = g_dir_make_tmp("vkdesign-preview-XXXXXX", &error);
  if (!folder) {
    const std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw vcl::Exception("cannot make a folder for the preview: " + why);
  }
  const std::filesystem::path dir = folder;
  g_free(folder);
  const std::filesystem::path picture = dir / "form.png";
  // Deletes the folder on every way out, including a throw from RenderForm. It refers to dir, so
  // it must be declared after it; the error code keeps the destructor from throwing.
  struct TRemove {
    const std::filesystem::path& Dir;
    ~TRemove() {
      std::error_code ignored;
      std::filesystem::remove_all(Dir, ignored);
    }
  } remove{dir};
  vcl::cairo::RenderForm(form, picture);
  GdkTexture* texture = gdk_texture_new_from_filename(picture.c_str(), &error);
  if (!texture) {
    const std::string why = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    throw vcl::Exception("cannot read the preview's picture: " + why);
  }
  return texture;
}

TPreviewWindow::~TPreviewWindow() {
  // The destroy handler holds a pointer to this object, so the window has to go first.
  Close();
}

void TPreviewWindow::Show(GtkWindow* parent, const std::string& title, GdkTexture* texture) {
  if (!FWindow) {
    FWindow = GTK_WINDOW(gtk_window_new());
    gtk_window_set_transient_for(FWindow, parent);
    gtk_window_set_destroy_with_parent(FWindow, TRUE);
    GtkWidget* scrolled = gtk_scrolled_window_new();
    FPicture = gtk_picture_new();
    // One pixel of the picture is one of the screen's: never scaled to fit.
    gtk_picture_set_can_shrink(GTK_PICTURE(FPicture), FALSE);
    gtk_widget_set_halign(FPicture, GTK_ALIGN_START);
    gtk_widget_set_valign(FPicture, GTK_ALIGN_START);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), FPicture);
    gtk_window_set_child(FWindow, scrolled);
    // The window can also go by the user's hand or with its parent, without Close; clearing the
    // pointers here keeps Open right and lets the next Show start afresh.
    g_signal_connect(FWindow, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       auto* self = static_cast<TPreviewWindow*>(data);
                       self->FWindow = nullptr;
                       self->FPicture = nullptr;
                     }),
                     this);
  }
  gtk_window_set_title(FWindow, title.c_str());
  gtk_picture_set_paintable(GTK_PICTURE(FPicture), GDK_PAINTABLE(texture));
  // As large as the picture, within what the screen leaves.
  const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
  // A picture of 1600 by 700 opens at 1200 by 700 and scrolls sideways.
  gtk_window_set_default_size(FWindow, std::min(width, 1200), std::min(height, 900));
  // The picture widget has its own reference by now, so the one handed over is released.
  g_object_unref(texture);
  gtk_window_present(FWindow);
}

void TPreviewWindow::Close() {
  if (FWindow) gtk_window_destroy(FWindow);
  FWindow = nullptr;
  FPicture = nullptr;
}

}  // namespace vkdesign
