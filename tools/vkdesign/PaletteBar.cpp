/*
 * Shows the registered component classes as toggle buttons on notebook pages and reports which one
 * is pressed. Rebuild fills the notebook and, in FPages, one TButton record per button; the
 * widgets' signal handlers hold plain pointers to those records, so a record has to live as long
 * as its handlers can run. Toggled and Release share FUpdating, which keeps the toggles they cause
 * themselves from reaching OnChoose. The lookups and Describe read FPages, so they answer for the
 * palette as last built.
 */
#include "PaletteBar.h"

#include "vcl/Palette.h"
#include "vcl/PaletteBitmap.h"

namespace vkdesign {

GdkTexture* PaletteTexture(const vcl::TComponentClass& cls, int scale) {
  if (!cls.Bitmap || scale < 1) return nullptr;
  const vcl::TPaletteBitmap& bitmap = *cls.Bitmap;
  const int width = bitmap.Width() * scale;
  const int height = bitmap.Height() * scale;
  // Rows are packed at three bytes a pixel without padding; the buffer size, the pixel offsets and
  // the stride given to GDK all rely on this one value.
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  auto* pixels = static_cast<guint8*>(g_malloc(stride * static_cast<std::size_t>(height)));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Whole-number division repeats each source pixel in a square block: at scale 2, columns 46
      // and 47 both read source column 23.
      const vcl::TColor c = bitmap.Pixel(x / scale, y / scale);
      guint8* p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
      p[0] = static_cast<guint8>(vcl::GetRValue(c));
      p[1] = static_cast<guint8>(vcl::GetGValue(c));
      p[2] = static_cast<guint8>(vcl::GetBValue(c));
    }
  }
  // The bytes object takes the buffer over and frees it with g_free, hence g_malloc above. The
  // texture holds its own reference to the bytes, so this one is dropped.
  GBytes* bytes = g_bytes_new_take(pixels, stride * static_cast<std::size_t>(height));
  GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_R8G8B8, bytes, stride);
  g_bytes_unref(bytes);
  return texture;
}

TPaletteBar::TPaletteBar() {
  FNotebook = gtk_notebook_new();
  // Sinking the floating reference makes the bar an owner, so the notebook lasts until the
  // destructor even if its container lets go of it.
  g_object_ref_sink(FNotebook);
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(FNotebook), TRUE);
}

TPaletteBar::~TPaletteBar() {
  for (auto& [name, buttons] : FPages) {
    for (TButton* button : buttons) delete button;
  }
  g_object_unref(FNotebook);
}

void TPaletteBar::Rebuild() {
  // The pages go before the records: the buttons' handlers point at the records deleted next.
  GtkNotebook* notebook = GTK_NOTEBOOK(FNotebook);
  while (gtk_notebook_get_n_pages(notebook) > 0) gtk_notebook_remove_page(notebook, -1);
  for (auto& [name, buttons] : FPages) {
    for (TButton* button : buttons) delete button;
  }
  FPages.clear();

  for (const vcl::TPalettePage& page : vcl::PalettePages()) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    gtk_widget_set_margin_start(row, 4);
    gtk_widget_set_margin_top(row, 2);
    gtk_widget_set_margin_bottom(row, 2);
    std::vector<TButton*> buttons;
    for (const vcl::TPaletteEntry& entry : page.Classes) {
      GtkWidget* widget = gtk_toggle_button_new();
      if (GdkTexture* texture = PaletteTexture(entry.Class, 1)) {
        GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
        gtk_picture_set_can_shrink(GTK_PICTURE(picture), FALSE);
        // The picture keeps its own reference to the texture.
        g_object_unref(texture);
        gtk_button_set_child(GTK_BUTTON(widget), picture);
      } else {
        gtk_button_set_label(GTK_BUTTON(widget), std::string(entry.Class.Name).c_str());
      }
      // A class THRuler from a package Rulers reads "THRuler (Rulers)"; without a package the name
      // stands alone.
      const std::string tip =
          std::string(entry.Class.Name) + (entry.Package.empty() ? "" : " (" + entry.Package + ")");
      gtk_widget_set_tooltip_text(widget, tip.c_str());
      gtk_widget_set_name(widget, std::string(entry.Class.Name).c_str());
      // FPages owns the record; both handlers below only borrow it.
      auto* button = new TButton{widget, entry.Class, this};
      g_signal_connect(widget, "toggled", G_CALLBACK(Toggled), button);
      // Dragged onto the form, the button places its class where it is dropped.
      GtkDragSource* drag = gtk_drag_source_new();
      gtk_drag_source_set_actions(drag, GDK_ACTION_COPY);
      g_signal_connect(
          drag, "prepare",
          G_CALLBACK(+[](GtkDragSource*, double, double, gpointer data) -> GdkContentProvider* {
            const auto* b = static_cast<TButton*>(data);
            // Built when a drag starts, for example "vkdesign-class:THRuler". The provider copies
            // the string, so the local one may go.
            const std::string text = kPaletteDragPrefix + std::string(b->Class.Name);
            return gdk_content_provider_new_typed(G_TYPE_STRING, text.c_str());
          }),
          button);
      // The button takes the drag source over, so it is not unreferenced here.
      gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(drag));
      gtk_box_append(GTK_BOX(row), widget);
      buttons.push_back(button);
    }
    gtk_notebook_append_page(notebook, row, gtk_label_new(page.Name.c_str()));
    FPages.emplace_back(page.Name, std::move(buttons));
  }
  // This page is not entered in FPages, so Describe returns no lines for an empty palette.
  if (FPages.empty()) {
    gtk_notebook_append_page(notebook, gtk_label_new("No component package is loaded."),
                             gtk_label_new("Palette"));
  }
}

// With A down, pressing B releases A; that release enters here again and returns at FUpdating, so
// OnChoose runs once, with B. Pressing B a second time gives none.
void TPaletteBar::Toggled(GtkToggleButton* widget, gpointer data) {
  auto* button = static_cast<TButton*>(data);
  TPaletteBar& bar = *button->Owner;
  if (bar.FUpdating) return;
  const bool active = gtk_toggle_button_get_active(widget);
  bar.FUpdating = true;
  // One class at a time.
  for (auto& [name, buttons] : bar.FPages) {
    for (TButton* other : buttons) {
      if (other != button) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(other->Widget), FALSE);
    }
  }
  bar.FUpdating = false;
  if (bar.OnChoose) bar.OnChoose(active ? std::optional(button->Class) : std::nullopt);
}

// OnChoose is not called for these releases, so a caller has to drop its own note of the chosen
// class.
void TPaletteBar::Release() {
  FUpdating = true;
  for (auto& [name, buttons] : FPages) {
    for (TButton* button : buttons) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button->Widget), FALSE);
    }
  }
  FUpdating = false;
}

std::vector<std::string> TPaletteBar::Describe() const {
  std::vector<std::string> lines;
  for (const auto& [name, buttons] : FPages) {
    std::string line = name + ":";
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // A line reads like "Rulers: THRuler (bitmap 24x24), TVRuler (no bitmap)"; a page without
      // classes is just "Rulers:".
      line += (i ? ", " : " ") + std::string(buttons[i]->Class.Name);
      line += buttons[i]->Class.Bitmap
                  ? " (bitmap " + std::to_string(buttons[i]->Class.Bitmap->Width()) + "x" +
                        std::to_string(buttons[i]->Class.Bitmap->Height()) + ")"
                  : " (no bitmap)";
    }
    lines.push_back(line);
  }
  return lines;
}

// The match is exact, case included, and the first page holding the name wins. The result is a
// copy, so it does not depend on the record that a later Rebuild deletes.
std::optional<vcl::TComponentClass> TPaletteBar::FindClass(std::string_view name) const {
  for (const auto& [page, buttons] : FPages) {
    for (const TButton* button : buttons) {
      if (button->Class.Name == name) return button->Class;
    }
  }
  return std::nullopt;
}

GtkWidget* TPaletteBar::ButtonOf(std::string_view name) const {
  for (const auto& [page, buttons] : FPages) {
    for (const TButton* button : buttons) {
      if (button->Class.Name == name) return button->Widget;
    }
  }
  return nullptr;
}

}  // namespace vkdesign
