// The component palette: one tab per palette page, one toggle button per
// class with its palette bitmap, in registration order. Choosing a button
// arms the form view to place that class with the next click on the form.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/ClassRegistry.h"

namespace vkdesign {

// What a palette button dragged away carries: this, then its class's name.
inline constexpr const char* kPaletteDragPrefix = "vkdesign-class:";

class TPaletteBar {
 public:
  TPaletteBar();
  ~TPaletteBar();
  TPaletteBar(const TPaletteBar&) = delete;
  TPaletteBar& operator=(const TPaletteBar&) = delete;

  GtkWidget* Widget() const { return FNotebook; }

  // Builds the tabs and buttons from the palette as it is now.
  void Rebuild();
  // Releases the chosen button.
  void Release();
  // The palette as shown, one line a page: "PAGE: Class1, Class2".
  std::vector<std::string> Describe() const;
  // The class called `name` on the palette, if any.
  std::optional<vcl::TComponentClass> FindClass(std::string_view name) const;

  // The button of the class called `name`, or null.
  GtkWidget* ButtonOf(std::string_view name) const;

  // The chosen class, or none when the button was released.
  std::function<void(std::optional<vcl::TComponentClass>)> OnChoose;

 private:
  struct TButton {
    GtkWidget* Widget;
    vcl::TComponentClass Class;
    TPaletteBar* Owner;
  };
  static void Toggled(GtkToggleButton* button, gpointer data);

  GtkWidget* FNotebook = nullptr;
  std::vector<std::pair<std::string, std::vector<TButton*>>> FPages;
  bool FUpdating = false;
};

// The palette bitmap as a texture, scaled by `scale` whole times; null for none.
GdkTexture* PaletteTexture(const vcl::TComponentClass& cls, int scale);

}  // namespace vkdesign
