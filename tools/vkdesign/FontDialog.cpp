/*
 * Lets the user pick an installed font family and a point size in a modal GTK window. The names go
 * through a chain of models: a sorted string list, a filter driven by the search text, and a
 * single selection that the list view shows, so positions count the rows left after filtering.
 * SearchChanged moves the selection as the text changes, and Select compares the outcome with the
 * starting values before it calls back. The object belongs to its window: destroying the window
 * deletes it, so no member may be touched after that.
 */
#include "FontDialog.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <vector>

namespace vkdesign {
namespace {

// The families of the fonts Pango finds, sorted as a reader looks them up.
GtkStringList* FamilyNames() {
  // Pango hands over the array but keeps the families in it, so the array alone is freed, once the
  // names are copied into strings.
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(pango_font_family_get_name(families[i]));
  g_free(families);
  // Names that differ in case alone are ordered by their bytes, so "Arial" comes before "arial"
  // and both stay. Equal strings end up side by side, which std::unique needs to drop the
  // duplicates.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = g_ascii_strcasecmp(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  GtkStringList* list = gtk_string_list_new(nullptr);
  for (const std::string& name : names) gtk_string_list_append(list, name.c_str());
  return list;
}

// The position of the item `name` in `model` (of strings), ignoring case.
guint PositionOf(GListModel* model, const std::string& name) {
  const guint count = g_list_model_get_n_items(model);
  for (guint i = 0; i < count; ++i) {
    auto* item = static_cast<GtkStringObject*>(g_list_model_get_item(model, i));
    const bool same = g_ascii_strcasecmp(gtk_string_object_get_string(item), name.c_str()) == 0;
    g_object_unref(item);
    if (same) return i;
  }
  // As a selected position this value means no row, so the result can go straight to
  // gtk_single_selection_set_selected.
  return GTK_INVALID_LIST_POSITION;
}

}  // namespace

TFontDialog* TFontDialog::Open(GtkWindow* parent, const std::string& family, int size,
                               TChosen chosen) {
  return new TFontDialog(parent, family, size, std::move(chosen));
}

// The clamp matches the range of the spin button below. A size of 0 opens as 1 and 2000 as 1000,
// and since FInitialSize holds the clamped number, Select on an untouched dialog still sees no
// change of size.
TFontDialog::TFontDialog(GtkWindow* parent, const std::string& family, int size, TChosen chosen)
    : FInitialFamily(family), FInitialSize(std::clamp(size, 1, 1000)), FChosen(std::move(chosen)) {
  FWindow = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(FWindow), "Choose a Font");
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(FWindow), parent);
  gtk_window_set_modal(GTK_WINDOW(FWindow), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(FWindow), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(FWindow), 360, 460);

  FSearch = gtk_search_entry_new();
  gtk_search_entry_set_key_capture_widget(GTK_SEARCH_ENTRY(FSearch), FWindow);
  FFilter =
      gtk_string_filter_new(gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string"));
  gtk_string_filter_set_ignore_case(FFilter, TRUE);
  gtk_string_filter_set_match_mode(FFilter, GTK_STRING_FILTER_MATCH_MODE_SUBSTRING);
  // The filter model takes over the reference it is given, and SearchChanged and the destructor
  // need the filter as well, so the dialog holds a second one.
  g_object_ref(FFilter);
  GtkFilterListModel* filtered =
      gtk_filter_list_model_new(G_LIST_MODEL(FamilyNames()), GTK_FILTER(FFilter));
  FSelection = gtk_single_selection_new(G_LIST_MODEL(filtered));
  // Without autoselect the selection may be empty, so a family that is not installed leaves no row
  // selected instead of the first, and Select can tell that nothing was picked.
  gtk_single_selection_set_autoselect(FSelection, FALSE);
  gtk_single_selection_set_can_unselect(FSelection, TRUE);
  // The family given, in the list's spelling; none where the machine lacks it.
  gtk_single_selection_set_selected(FSelection,
                                    PositionOf(G_LIST_MODEL(FSelection), FInitialFamily));
  // The list view takes this reference; the dialog keeps one of its own.
  g_object_ref(FSelection);

  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup",
                   G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
                     GtkWidget* label = gtk_label_new("");
                     gtk_label_set_xalign(GTK_LABEL(label), 0);
                     gtk_list_item_set_child(item, label);
                   }),
                   nullptr);
  g_signal_connect(factory, "bind",
                   G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
                     // The list view reuses a row's label for other items as it scrolls, so the
                     // text is set at each bind and not at setup.
                     auto* text = GTK_STRING_OBJECT(gtk_list_item_get_item(item));
                     gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)),
                                        gtk_string_object_get_string(text));
                   }),
                   nullptr);
  FList = gtk_list_view_new(GTK_SELECTION_MODEL(FSelection), factory);
  gtk_list_view_set_single_click_activate(GTK_LIST_VIEW(FList), FALSE);
  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), FList);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(scroller, TRUE);

  FSize = gtk_spin_button_new_with_range(1, 1000, 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(FSize), FInitialSize);
  GtkWidget* sizeLine = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_append(GTK_BOX(sizeLine), gtk_label_new("Size (points):"));
  gtk_box_append(GTK_BOX(sizeLine), FSize);

  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  GtkWidget* select = gtk_button_new_with_mnemonic("_Select");
  gtk_widget_add_css_class(select, "suggested-action");
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  gtk_box_append(GTK_BOX(buttons), cancel);
  gtk_box_append(GTK_BOX(buttons), select);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  for (auto margin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end,
                      gtk_widget_set_margin_top, gtk_widget_set_margin_bottom}) {
    margin(box, 10);
  }
  gtk_box_append(GTK_BOX(box), FSearch);
  gtk_box_append(GTK_BOX(box), scroller);
  gtk_box_append(GTK_BOX(box), sizeLine);
  gtk_box_append(GTK_BOX(box), buttons);
  gtk_window_set_child(GTK_WINDOW(FWindow), box);
  gtk_window_set_default_widget(GTK_WINDOW(FWindow), select);

  g_signal_connect_swapped(
      select, "clicked",
      G_CALLBACK(+[](gpointer self) { static_cast<TFontDialog*>(self)->Select(); }), this);
  g_signal_connect_swapped(
      cancel, "clicked",
      G_CALLBACK(+[](gpointer self) { static_cast<TFontDialog*>(self)->Cancel(); }), this);
  // Enter in the search field or on a row, or a double click on one, selects.
  g_signal_connect_swapped(
      FSearch, "activate",
      G_CALLBACK(+[](gpointer self) { static_cast<TFontDialog*>(self)->Select(); }), this);
  g_signal_connect_swapped(
      FList, "activate",
      G_CALLBACK(+[](gpointer self) { static_cast<TFontDialog*>(self)->Select(); }), this);
  g_signal_connect_swapped(
      FSearch, "search-changed",
      G_CALLBACK(+[](gpointer self) { static_cast<TFontDialog*>(self)->SearchChanged(); }), this);
  g_signal_connect_swapped(
      FSearch, "stop-search",
      G_CALLBACK(+[](gpointer self) { static_cast<TFontDialog*>(self)->Cancel(); }), this);
  g_signal_connect_swapped(
      FWindow, "destroy",
      G_CALLBACK(+[](gpointer self) { delete static_cast<TFontDialog*>(self); }), this);
  // Escape closes it as Cancel does.
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint key, guint, GdkModifierType,
                                  gpointer self) -> gboolean {
                     if (key != GDK_KEY_Escape) return FALSE;
                     static_cast<TFontDialog*>(self)->Cancel();
                     return TRUE;
                   }),
                   this);
  gtk_widget_add_controller(FWindow, keys);
  // The selected family in sight once the list has its size.
  g_signal_connect_swapped(
      FList, "map", G_CALLBACK(+[](gpointer self) {
        auto* dialog = static_cast<TFontDialog*>(self);
        const guint selected = gtk_single_selection_get_selected(dialog->FSelection);
        if (selected != GTK_INVALID_LIST_POSITION) {
          gtk_widget_activate_action(dialog->FList, "list.scroll-to-item", "u", selected);
        }
      }),
      this);
  gtk_window_present(GTK_WINDOW(FWindow));
  gtk_widget_grab_focus(FSearch);
}

// Drops the two references the constructor kept for itself. OnClosed runs while the members still
// exist, and before the chosen callback, which Select calls once the window is gone.
TFontDialog::~TFontDialog() {
  g_object_unref(FSelection);
  g_object_unref(FFilter);
  if (OnClosed) OnClosed();
}

std::string TFontDialog::Family() const {
  auto* item = static_cast<GtkStringObject*>(gtk_single_selection_get_selected_item(FSelection));
  return item ? gtk_string_object_get_string(item) : "";
}

int TFontDialog::Size() const {
  return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(FSize));
}

void TFontDialog::Search(const std::string& text) {
  gtk_editable_set_text(GTK_EDITABLE(FSearch), text.c_str());
  // The entry emits search-changed after a short delay, so the filter and the selection are
  // brought up to date here for a caller that reads Family() next.
  SearchChanged();
}

void TFontDialog::SetSize(int size) {
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(FSize), size);
}

void TFontDialog::SearchChanged() {
  const char* text = gtk_editable_get_text(GTK_EDITABLE(FSearch));
  // The filter updates the model at once, so the count and the positions below belong to the new
  // rows.
  gtk_string_filter_set_search(FFilter, text);
  // A family the search hides is no longer chosen: the first one it shows
  // is, as the list then reads (the initial family again when the search
  // is cleared).
  const guint count = g_list_model_get_n_items(G_LIST_MODEL(FSelection));
  guint wanted = *text ? (count > 0 ? 0 : GTK_INVALID_LIST_POSITION)
                       : PositionOf(G_LIST_MODEL(FSelection), FInitialFamily);
  if (*text) {
    // A family whose whole name is the text wins over the first row: with "DejaVu Sans Mono" and
    // "Mono" showing, typing "mono" selects row 1, not row 0.
    const guint exact = PositionOf(G_LIST_MODEL(FSelection), text);
    if (exact != GTK_INVALID_LIST_POSITION) wanted = exact;
  }
  gtk_single_selection_set_selected(FSelection, wanted);
  if (wanted != GTK_INVALID_LIST_POSITION) {
    gtk_widget_activate_action(FList, "list.scroll-to-item", "u", wanted);
  }
}

void TFontDialog::Select() {
  // Takes in a number typed into the field but not yet committed; without it Size() would give the
  // old value.
  gtk_spin_button_update(GTK_SPIN_BUTTON(FSize));
  // The search field tells of its text a moment after the typing: Enter
  // right after it chooses from what it reads.
  const char* search = gtk_string_filter_get_search(FFilter);
  // Run only when the filter lags behind: a needless SearchChanged would put the selection back on
  // the first match and lose a row picked by hand. The filter's text may be null before the first
  // search, which counts as empty.
  if (g_strcmp0(search ? search : "", gtk_editable_get_text(GTK_EDITABLE(FSearch))) != 0) {
    SearchChanged();
  }
  // No family selected (a search that shows none, or a family the machine
  // lacks) keeps the family as it was.
  const std::string family = Family();
  std::optional<std::string> chosenFamily;
  // Case is ignored, as it was when the initial family was looked up: opening on "arial" and
  // selecting the row "Arial" is no change.
  if (!family.empty() && g_ascii_strcasecmp(family.c_str(), FInitialFamily.c_str()) != 0) {
    chosenFamily = family;
  }
  std::optional<int> chosenSize;
  if (Size() != FInitialSize) chosenSize = Size();
  // The callback and its arguments are in locals before the window is destroyed, because that
  // deletes this object and FChosen with it.
  TChosen chosen = std::move(FChosen);
  gtk_window_destroy(GTK_WINDOW(FWindow));
  if (chosen) chosen(chosenFamily, chosenSize);
}

void TFontDialog::Cancel() {
  // Deletes this object through the destroy handler; the chosen callback is dropped without a
  // call.
  gtk_window_destroy(GTK_WINDOW(FWindow));
}

}  // namespace vkdesign
