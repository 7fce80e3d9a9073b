#include "Outline.h"

#include "FormDrag.h"

#include <algorithm>
#include <unordered_map>

#include "vcl/Exceptions.h"
#include "vkrulers-gtk/IdleOnce.h"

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

// A row's own widgets: a box holding the label and the name's entry; the
// box knows its list item.
GtkWidget* RowLabel(GtkWidget* box) {
  return gtk_widget_get_first_child(box);
}
// The row's entry, or null while it was never renamed.
GtkWidget* RowEntry(GtkWidget* box) {
  GtkWidget* last = gtk_widget_get_last_child(box);
  return last != RowLabel(box) ? last : nullptr;
}
GtkListItem* RowItem(GtkWidget* box) {
  return static_cast<GtkListItem*>(g_object_get_data(G_OBJECT(box), "vkdesign-item"));
}

// Of rows added at once, those past this many are added once the frame that
// shows the first is drawn (a row is 20 pixels high: a window as tall as a
// 1080-pixel screen shows about 45).
constexpr std::size_t kRowsAtOnce = 48;

bool IsTab(guint keyval) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_KP_Tab || keyval == GDK_KEY_ISO_Left_Tab;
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
  // Each row: its text, and beside it an entry for its name, shown while the
  // row is renamed in place (F2).
  g_signal_connect(factory, "setup",
                   G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer self) {
                     static_cast<TOutline*>(self)->SetUpRow(item);
                   }),
                   this);
  // The label follows its row's text while it shows the row.
  g_signal_connect(
      factory, "bind", G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
        GBinding* binding = g_object_bind_property(gtk_list_item_get_item(item), "text",
                                                   RowLabel(gtk_list_item_get_child(item)), "label",
                                                   G_BINDING_SYNC_CREATE);
        g_object_set_data(G_OBJECT(item), "vkdesign-binding", binding);
      }),
      nullptr);
  g_signal_connect(factory, "unbind",
                   G_CALLBACK(+[](GtkSignalListItemFactory*, GtkListItem* item, gpointer self) {
                     if (auto* binding = static_cast<GBinding*>(
                             g_object_steal_data(G_OBJECT(item), "vkdesign-binding"))) {
                       g_binding_unbind(binding);
                     }
                     // A row given to another item is renamed no more.
                     auto* outline = static_cast<TOutline*>(self);
                     if (outline->FEditing == gtk_list_item_get_child(item)) outline->EndRename();
                   }),
                   this);
  g_object_ref(FSelection);
  FList = gtk_list_view_new(FSelection, factory);
  // Before the list's own keys: F2 renames the row with the focus, and Tab
  // leaves the list for the next part of the window rather than going from
  // row to row.
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint,
                                  GdkModifierType state, gpointer self) -> gboolean {
                     return static_cast<TOutline*>(self)->KeyPressed(keyval, state);
                   }),
                   this);
  gtk_widget_add_controller(FList, keys);
  g_signal_connect_swapped(
      FSelection, "selection-changed",
      G_CALLBACK(+[](gpointer self) { static_cast<TOutline*>(self)->SelectionChanged(); }), this);
  FScroller = gtk_scrolled_window_new();
  g_object_ref_sink(FScroller);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(FScroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(FScroller), FList);
  // A pane of the window: it grows with it, and its divider is the user's.
  gtk_widget_set_size_request(FScroller, -1, 80);
  gtk_widget_set_vexpand(FScroller, TRUE);
}

TOutline::~TOutline() {
  if (FRestTick) gtk_widget_remove_tick_callback(FList, FRestTick);
  if (FRestSource) g_source_remove(FRestSource);
  g_signal_handlers_disconnect_by_data(FSelection, this);
  g_object_unref(FSelection);
  g_object_unref(FScroller);
}

void TOutline::SetUpRow(GtkListItem* item) {
  // A row is its label; the entry for its name is made when it is first
  // renamed (a long form's outline makes a row for each of two hundred).
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  g_object_set_data(G_OBJECT(box), "vkdesign-item", item);
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_widget_set_hexpand(label, TRUE);
  gtk_box_append(GTK_BOX(box), label);
  gtk_list_item_set_child(item, box);
}

GtkWidget* TOutline::EnsureEntry(GtkWidget* box) {
  if (GtkWidget* entry = RowEntry(box)) return entry;
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_widget_set_visible(entry, FALSE);
  gtk_box_append(GTK_BOX(box), entry);
  g_signal_connect_swapped(
      entry, "activate",
      G_CALLBACK(+[](gpointer self) { static_cast<TOutline*>(self)->CommitRename(); }), this);
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                                  gpointer self) -> gboolean {
                     if (keyval != GDK_KEY_Escape) return FALSE;
                     static_cast<TOutline*>(self)->EndRename();
                     return TRUE;
                   }),
                   this);
  gtk_widget_add_controller(entry, keys);
  // Leaving the entry otherwise (a click elsewhere) takes nothing.
  GtkEventController* focus = gtk_event_controller_focus_new();
  g_signal_connect_swapped(focus, "leave", G_CALLBACK(+[](gpointer self) {
                             auto* outline = static_cast<TOutline*>(self);
                             if (outline->FEditing && !outline->FEnding) outline->EndRename();
                           }),
                           this);
  gtk_widget_add_controller(entry, focus);
  return entry;
}

bool TOutline::KeyPressed(guint keyval, GdkModifierType state) {
  // An entry being typed into keeps its keys.
  if (FEditing) return false;
  if (keyval == GDK_KEY_F2 && !(state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SHIFT_MASK))) {
    const std::optional<std::size_t> row = FocusedRow();
    if (!row) return false;
    try {
      BeginRename(*row);
    } catch (const std::exception&) {
      // A row out of sight is scrolled to; F2 again opens it.
    }
    return true;
  }
  if (IsTab(keyval) && !(state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) && OnLeave) {
    OnLeave(!(state & GDK_SHIFT_MASK) && keyval != GDK_KEY_ISO_Left_Tab);
    return true;
  }
  return false;
}

GtkWidget* TOutline::RowBox(std::size_t index) const {
  // The list view's rows are its children named "row"; each holds a box of
  // ours, which knows its item. Rows kept for items out of sight are not
  // drawn, and a row made since the last frame has no place yet.
  for (GtkWidget* child = gtk_widget_get_first_child(FList); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (std::string_view(gtk_widget_get_css_name(child)) != "row" ||
        !gtk_widget_get_mapped(child) || !gtk_widget_get_child_visible(child) ||
        gtk_widget_get_width(child) <= 0) {
      continue;
    }
    GtkWidget* box = gtk_widget_get_first_child(child);
    GtkListItem* item = box ? RowItem(box) : nullptr;
    if (item && gtk_list_item_get_position(item) == index) return box;
  }
  return nullptr;
}

std::optional<std::size_t> TOutline::FocusedRow() const {
  // The row selected alone (what the inspector shows too) ...
  GtkBitset* selection = gtk_selection_model_get_selection(FSelection);
  const bool alone = gtk_bitset_get_size(selection) == 1;
  const guint selected = alone ? gtk_bitset_get_minimum(selection) : 0;
  gtk_bitset_unref(selection);
  if (alone && selected < FTexts.size()) return selected;
  // ... else, of several, the one with the keyboard focus (the row widget
  // itself, or inside it).
  GtkRoot* root = gtk_widget_get_root(FList);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  for (GtkWidget* w = focus; w && w != FList; w = gtk_widget_get_parent(w)) {
    if (gtk_widget_get_parent(w) != FList) continue;
    GtkWidget* box = gtk_widget_get_first_child(w);
    GtkListItem* item = box ? RowItem(box) : nullptr;
    const guint position = item ? gtk_list_item_get_position(item) : GTK_INVALID_LIST_POSITION;
    if (position != GTK_INVALID_LIST_POSITION && position < FTexts.size()) return position;
  }
  return std::nullopt;
}

void TOutline::BeginRename(std::size_t index) {
  AddRestOfRows();
  if (index >= FTexts.size()) {
    throw vcl::Exception("the outline has no row " + std::to_string(index) + ": it has " +
                         std::to_string(FTexts.size()));
  }
  EndRename();
  // What is renamed is what is selected: the row alone.
  const auto position = static_cast<guint>(index);
  GtkBitset* selection = gtk_selection_model_get_selection(FSelection);
  const bool alone =
      gtk_bitset_get_size(selection) == 1 && gtk_bitset_contains(selection, position);
  gtk_bitset_unref(selection);
  if (!alone) gtk_selection_model_select_item(FSelection, position, TRUE);
  GtkWidget* box = RowBox(index);
  if (!box) {
    gtk_widget_activate_action(FList, "list.scroll-to-item", "u", position);
    throw vcl::Exception("the outline does not show row " + std::to_string(index) + " yet");
  }
  GtkWidget* entry = EnsureEntry(box);
  FEditing = box;
  FEditedRow = index;
  gtk_editable_set_text(GTK_EDITABLE(entry), FRowNames[index].c_str());
  gtk_widget_remove_css_class(entry, "error");
  gtk_widget_set_tooltip_text(entry, nullptr);
  gtk_widget_set_visible(RowLabel(box), FALSE);
  gtk_widget_set_visible(entry, TRUE);
  gtk_widget_grab_focus(entry);
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

void TOutline::CommitRename() {
  if (!FEditing) return;
  const std::string name = gtk_editable_get_text(GTK_EDITABLE(RowEntry(FEditing)));
  if (FEditedRow >= FRowNames.size() || name == FRowNames[FEditedRow] || !OnRename) {
    EndRename();
    return;
  }
  const std::string error = OnRename(FEditedRow, name);
  if (!FEditing) return;
  if (error.empty()) {
    EndRename();
    return;
  }
  // Refused: the name stays to be mended, with the reason.
  GtkWidget* entry = RowEntry(FEditing);
  gtk_widget_add_css_class(entry, "error");
  gtk_widget_set_tooltip_text(entry, error.c_str());
}

void TOutline::EndRename() {
  if (!FEditing || FEnding) return;
  ++FEnding;
  GtkWidget* box = FEditing;
  GtkWidget* entry = RowEntry(box);
  GtkRoot* root = gtk_widget_get_root(box);
  GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
  const bool focused = focus && (focus == entry || gtk_widget_is_ancestor(focus, entry));
  FEditing = nullptr;
  gtk_widget_set_visible(RowLabel(box), TRUE);
  gtk_widget_set_visible(entry, FALSE);
  // The keys go back to the row.
  if (focused) gtk_widget_grab_focus(gtk_widget_get_parent(box));
  --FEnding;
}

bool TOutline::HoldsTyping(GtkWidget* widget) const {
  if (!FEditing || !widget) return false;
  GtkWidget* entry = RowEntry(FEditing);
  return widget == entry || gtk_widget_is_ancestor(widget, entry);
}

std::optional<std::size_t> TOutline::RenamedRow() const {
  if (!FEditing) return std::nullopt;
  return FEditedRow;
}

void TOutline::Update(const vcl::TForm* form) {
  std::vector<std::string> texts;
  FControls.clear();
  FRowNames.clear();
  if (form) {
    texts.push_back(OutlineText(*form));
    FRowNames.push_back(form->Name());
    for (vcl::TControl* control : form->Controls()) {
      FRowNames.push_back(control->Name());
      // A control the form cannot show is found here, and brought back from
      // the Arrange menu.
      texts.push_back(OutlineText(*control) + (SeenOnForm(*control, form->Width(), form->Height())
                                                   ? ""
                                                   : " (off the form)"));
      FControls.push_back(control);
    }
  }
  if (texts == FTexts) return;
  // The list holds every row of FTexts while it is changed.
  AddRestOfRows();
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
  FStored = texts.size();
  if (texts.size() != FTexts.size()) {
    // A row being renamed may go or move: its renaming ends.
    EndRename();
    // The list view makes and measures a row widget for each of up to two
    // hundred rows it is given: many rows added at once wait for the frame
    // that shows the first.
    FStored = std::min(texts.size(), kept + kRowsAtOnce);
    SpliceRows(texts, kept, FTexts.size() - kept, FStored);
    if (FStored < texts.size()) {
      vkrulers::gtk::IdleAfterFrame<&TOutline::FRestTick, &TOutline::FRestSource,
                                    &TOutline::AddRestOfRows, G_PRIORITY_DEFAULT_IDLE>(*this,
                                                                                       FList);
    }
  }
  --FUpdating;
  FTexts = std::move(texts);
}

void TOutline::SpliceRows(const std::vector<std::string>& texts, std::size_t at,
                          std::size_t removed, std::size_t end) {
  std::vector<gpointer> added;
  for (std::size_t i = at; i < end; ++i) added.push_back(NewRow(texts[i]));
  g_list_store_splice(FNames, static_cast<guint>(at), static_cast<guint>(removed), added.data(),
                      static_cast<guint>(added.size()));
  for (gpointer row : added) g_object_unref(row);
}

void TOutline::AddRestOfRows() {
  if (FStored >= FTexts.size()) return;
  const std::size_t from = FStored;
  FStored = FTexts.size();
  ++FUpdating;
  SpliceRows(FTexts, from, 0, FTexts.size());
  --FUpdating;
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
  // A row to select that waits is added now.
  if (gtk_bitset_get_maximum(wanted) >= FStored) AddRestOfRows();
  GtkBitset* current = gtk_selection_model_get_selection(FSelection);
  if (!gtk_bitset_equals(current, wanted)) {
    GtkBitset* all = gtk_bitset_new_range(0, static_cast<guint>(FStored));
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
  GtkWidget* box = index < FTexts.size() ? RowBox(index) : nullptr;
  return box ? gtk_widget_get_parent(box) : nullptr;
}

void TOutline::Click(std::size_t index, bool extend) {
  AddRestOfRows();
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
  // Row 0 is not looked at: rows 0 and 2 together give just the second control, and row 0 alone
  // gives an empty list.
  GtkBitset* selection = gtk_selection_model_get_selection(FSelection);
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    if (gtk_bitset_contains(selection, static_cast<guint>(i + 1))) chosen.push_back(FControls[i]);
  }
  gtk_bitset_unref(selection);
  OnSelect(chosen);
}

}  // namespace vkdesign
