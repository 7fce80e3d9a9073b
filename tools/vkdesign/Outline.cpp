#include "Outline.h"

#include "FormDrag.h"

#include <algorithm>
#include <unordered_map>

#include "vcl/Exceptions.h"

// A row of the outline: its text, which a rename changes in place, so that
// the row and its widget stay while GTK may be handling a click on them.
struct _VkOutlineRow {
  GObject Parent;
  char* Text;
};

G_DECLARE_FINAL_TYPE(VkOutlineRow, vk_outline_row, VK, OUTLINE_ROW, GObject)
G_DEFINE_TYPE(VkOutlineRow, vk_outline_row, G_TYPE_OBJECT)

static void vk_outline_row_get_property(GObject* object, guint, GValue* value, GParamSpec*) {
  g_value_set_string(value, VK_OUTLINE_ROW(object)->Text);
}

static void vk_outline_row_set_property(GObject* object, guint, const GValue* value,
                                        GParamSpec* spec) {
  VkOutlineRow* row = VK_OUTLINE_ROW(object);
  if (g_strcmp0(row->Text, g_value_get_string(value)) == 0) return;
  g_free(row->Text);
  row->Text = g_value_dup_string(value);
  g_object_notify_by_pspec(object, spec);
}

static void vk_outline_row_finalize(GObject* object) {
  g_free(VK_OUTLINE_ROW(object)->Text);
  G_OBJECT_CLASS(vk_outline_row_parent_class)->finalize(object);
}

static void vk_outline_row_class_init(VkOutlineRowClass* cls) {
  GObjectClass* object = G_OBJECT_CLASS(cls);
  object->get_property = vk_outline_row_get_property;
  object->set_property = vk_outline_row_set_property;
  object->finalize = vk_outline_row_finalize;
  GParamSpec* text =
      g_param_spec_string("text", nullptr, nullptr, "",
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY |
                                                   G_PARAM_STATIC_STRINGS));
  g_object_class_install_property(object, 1, text);
}

static void vk_outline_row_init(VkOutlineRow* row) {
  row->Text = g_strdup("");
}

namespace vkdesign {
namespace {

VkOutlineRow* NewRow(const std::string& text) {
  return VK_OUTLINE_ROW(g_object_new(vk_outline_row_get_type(), "text", text.c_str(), nullptr));
}

}  // namespace

std::string OutlineText(const vcl::TComponent& component) {
  return component.Name() + ": " + std::string(component.ClassName());
}

TOutline::TOutline() {
  FNames = g_list_store_new(vk_outline_row_get_type());
  // The selection model owns the list, and the view the selection model.
  FSelection = GTK_SELECTION_MODEL(gtk_multi_selection_new(G_LIST_MODEL(FNames)));
  GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
  g_signal_connect(factory, "setup",
                   G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
                     GtkWidget* label = gtk_label_new("");
                     gtk_label_set_xalign(GTK_LABEL(label), 0);
                     gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
                     gtk_list_item_set_child(item, label);
                   }),
                   nullptr);
  // The label follows its row's text while it shows the row.
  g_signal_connect(
      factory, "bind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
        GBinding* binding =
            g_object_bind_property(gtk_list_item_get_item(item), "text",
                                   gtk_list_item_get_child(item), "label", G_BINDING_SYNC_CREATE);
        g_object_set_data(G_OBJECT(item), "vkdesign-binding", binding);
      }),
      nullptr);
  g_signal_connect(
      factory, "unbind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
        if (auto* binding =
                static_cast<GBinding*>(g_object_steal_data(G_OBJECT(item), "vkdesign-binding"))) {
          g_binding_unbind(binding);
        }
      }),
      nullptr);
  g_object_ref(FSelection);
  FList = gtk_list_view_new(FSelection, factory);
  g_signal_connect_swapped(
      FSelection, "selection-changed",
      G_CALLBACK(+[](gpointer self) { static_cast<TOutline*>(self)->SelectionChanged(); }), this);
  FScroller = gtk_scrolled_window_new();
  g_object_ref_sink(FScroller);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(FScroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(FScroller), FList);
  gtk_widget_set_size_request(FScroller, -1, 140);
}

TOutline::~TOutline() {
  g_signal_handlers_disconnect_by_data(FSelection, this);
  g_object_unref(FSelection);
  g_object_unref(FScroller);
}

void TOutline::Update(const vcl::TForm* form) {
  std::vector<std::string> texts;
  FControls.clear();
  if (form) {
    texts.push_back(OutlineText(*form));
    for (vcl::TControl* control : form->Controls()) {
      // A control the form cannot show is found here, and brought back from
      // the Arrange menu.
      texts.push_back(OutlineText(*control) + (SeenOnForm(*control, form->Width(), form->Height())
                                                   ? ""
                                                   : " (off the form)"));
      FControls.push_back(control);
    }
  }
  if (texts == FTexts) return;
  // The rows kept are changed in place (a rename, an undo of one); only
  // the rows between the first and the last that differ are replaced, and
  // only when rows come or go. A commit on leaving an inspector's field runs
  // while GTK handles the click on a row that took the focus: replacing that
  // row would pull it from under the click.
  const std::size_t kept = std::min(texts.size(), FTexts.size());
  ++FUpdating;
  for (std::size_t i = 0; i < kept; ++i) {
    if (texts[i] == FTexts[i]) continue;
    auto* row =
        static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(FNames), static_cast<guint>(i)));
    g_object_set(row, "text", texts[i].c_str(), nullptr);
    g_object_unref(row);
  }
  if (texts.size() != FTexts.size()) {
    std::vector<gpointer> added;
    for (std::size_t i = kept; i < texts.size(); ++i) added.push_back(NewRow(texts[i]));
    g_list_store_splice(FNames, static_cast<guint>(kept), static_cast<guint>(FTexts.size() - kept),
                        added.data(), static_cast<guint>(added.size()));
    for (gpointer row : added) g_object_unref(row);
  }
  --FUpdating;
  FTexts = std::move(texts);
}

void TOutline::ShowSelection(const std::vector<vcl::TControl*>& selected) {
  if (FTexts.empty()) return;
  std::unordered_map<const vcl::TControl*, guint> rows;
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    rows.emplace(FControls[i], static_cast<guint>(i + 1));
  }
  GtkBitset* wanted = gtk_bitset_new_empty();
  for (const vcl::TControl* control : selected) {
    if (const auto row = rows.find(control); row != rows.end()) gtk_bitset_add(wanted, row->second);
  }
  if (gtk_bitset_is_empty(wanted)) gtk_bitset_add(wanted, 0);
  GtkBitset* current = gtk_selection_model_get_selection(FSelection);
  if (!gtk_bitset_equals(current, wanted)) {
    GtkBitset* all = gtk_bitset_new_range(0, static_cast<guint>(FTexts.size()));
    ++FUpdating;
    gtk_selection_model_set_selection(FSelection, wanted, all);
    --FUpdating;
    gtk_bitset_unref(all);
    // The primary's row comes into sight in a long list.
    const auto primary = selected.empty() ? rows.end() : rows.find(selected.front());
    const guint row = primary == rows.end() ? 0 : primary->second;
    gtk_widget_activate_action(FList, "list.scroll-to-item", "u", row);
  }
  gtk_bitset_unref(current);
  gtk_bitset_unref(wanted);
}

std::vector<std::string> TOutline::Rows() const {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < FTexts.size(); ++i) {
    const bool selected = gtk_selection_model_is_selected(FSelection, static_cast<guint>(i));
    rows.push_back((selected ? "*" : "") + FTexts[i]);
  }
  return rows;
}

GtkWidget* TOutline::RowWidget(std::size_t index) const {
  // The list view's rows are its children named "row", in the list's order;
  // each holds the label of its item.
  for (GtkWidget* child = gtk_widget_get_first_child(FList); child;
       child = gtk_widget_get_next_sibling(child)) {
    GtkWidget* label = gtk_widget_get_first_child(child);
    // Rows kept for items out of sight are not drawn.
    if (std::string_view(gtk_widget_get_css_name(child)) != "row" || !GTK_IS_LABEL(label) ||
        !gtk_widget_get_mapped(child) || !gtk_widget_get_child_visible(child)) {
      continue;
    }
    if (index < FTexts.size() && gtk_label_get_text(GTK_LABEL(label)) == FTexts[index]) {
      return child;
    }
  }
  return nullptr;
}

void TOutline::Click(std::size_t index, bool extend) {
  if (index >= FTexts.size()) {
    throw vcl::Exception("the outline has no row " + std::to_string(index) + ": it has " +
                         std::to_string(FTexts.size()));
  }
  const auto position = static_cast<guint>(index);
  // As the list view does with a click: the row alone, or with Ctrl the row
  // added to the selection or taken from it.
  if (extend && gtk_selection_model_is_selected(FSelection, position)) {
    gtk_selection_model_unselect_item(FSelection, position);
  } else {
    gtk_selection_model_select_item(FSelection, position, !extend);
  }
}

void TOutline::SelectionChanged() {
  if (FUpdating || !OnSelect) return;
  // The form's row stands for an empty selection; rulers chosen with it are
  // what is selected.
  std::vector<vcl::TControl*> chosen;
  GtkBitset* selection = gtk_selection_model_get_selection(FSelection);
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    if (gtk_bitset_contains(selection, static_cast<guint>(i + 1))) chosen.push_back(FControls[i]);
  }
  gtk_bitset_unref(selection);
  OnSelect(chosen);
}

}  // namespace vkdesign
