/*
 * Handlers that copy or move variable names between list boxes, text boxes and one-name slot
 * lists, plus helpers that wire and lay out pick/clear button rows. Each handler reads the
 * selected index itself and does nothing, or writes an empty text, when no valid item is selected.
 * The "numeric" variants go through SelectedNumeric, which rejects names ending in '$'.
 */
#include "platform/pickers.h"

#include "platform/form.h"

namespace tv {

void PickToListUnique(ListBox& source, ListBox& picked) {
    int i = source.listIndex();
    if (i < 0 || i >= source.listCount()) return;
    const std::string name = source.list(i);
    // find gives a negative index when the exact text is absent, so only a new name is appended.
    if (picked.find(name) >= 0) return;
    picked.addItem(name);
}

void RemoveFromList(ListBox& picked) {
    int i = picked.listIndex();
    if (i < 0 || i >= picked.listCount()) return;
    picked.removeItem(i);
}

void PickToText(ListBox& source, TextBox& nameBox) {
    int i = source.listIndex();
    // An out-of-range index clears the box rather than leaving its old text.
    nameBox.setText(i >= 0 && i < source.listCount() ? source.list(i) : std::string());
}

void PickToTextGuarded(ListBox& source, TextBox& nameBox) {
    int i = source.listIndex();
    if (i >= 0 && i < source.listCount()) nameBox.setText(source.list(i));
}

void PickToTextUncheck(ListBox& source, TextBox& nameBox, CheckBox& companion, int value) {
    PickToText(source, nameBox);
    companion.setValue(value);
}

void ClearText(TextBox& nameBox) { nameBox.setText(""); }

void DblClickForward(ListBox& list, CommandButton& button) {
    // The button is captured by reference, so it must outlive the list's DblClick handler.
    list.DblClick = [&button] { button.press(); };
}

void CloseTool(Form& form) { form.unload(); }

void BindPickerRow(ListBox& list, const PickerRow& row) {
    TextBox* box = &row.box;
    // The list and box are captured by reference and by pointer, so both must outlive the row's
    // buttons.
    row.pick.Click = [&list, box] { PickToText(list, *box); };
    row.clear.Click = [box] { ClearText(*box); };
}

void PickerRows(ListBox& list, const PickerRowsPlace& at, std::initializer_list<PickerRow> rows) {
    int top = at.top;
    for (const PickerRow& r : rows) {
        BindPickerRow(list, r);
        if (r.caption) r.pick.setCaption(r.caption);
        // Only the pick caption is optional; every clear button is relabelled.
        r.clear.setCaption("←");
        int x = at.left;
        r.pick.move(x, top, at.pickWidth, at.height);
        x += at.pickWidth + at.gap;
        r.box.move(x, top, at.boxWidth, at.height);
        x += at.boxWidth + at.gap;
        r.clear.move(x, top, at.clearWidth, at.height);
        // step runs from one row's top to the next, so it should be at least height.
        top += at.step;
    }
}

namespace {

bool SelectedNumeric(const ListBox& names, std::string& name) {
    int i = names.listIndex();
    if (i < 0 || i >= names.listCount()) return false;
    name = names.list(i);
    // An empty name counts as numeric; only a trailing '$' refuses the move.
    return name.empty() || name.back() != '$';
}

}  // namespace

void MoveNumericToList(ListBox& names, ListBox& chosen) {
    std::string name;
    if (!SelectedNumeric(names, name)) return;
    int i = names.listIndex();
    chosen.addItem(name);
    names.removeItem(i);
}

void MoveBack(ListBox& chosen, ListBox& names) {
    int i = chosen.listIndex();
    if (i < 0 || i >= chosen.listCount()) return;
    names.addItem(chosen.list(i));
    chosen.removeItem(i);
}

void MoveNumericToSlot(ListBox& names, ListBox& slot) {
    std::string name;
    if (!SelectedNumeric(names, name)) return;
    const int i = names.listIndex();
    // The slot's old name is appended to the end of names, so index i still points at the selected
    // item when it is removed next.
    MoveSlotBack(slot, names);
    // The name is removed before being put into the slot, which MoveSlotBack has just emptied.
    names.removeItem(i);
    slot.addItem(name);
}

void MoveSlotBack(ListBox& slot, ListBox& names) {
    if (slot.listCount() == 0) return;
    names.addItem(slot.list(0));
    slot.clear();
}

void PickNumericToText(ListBox& names, TextBox& box) {
    std::string name;
    if (SelectedNumeric(names, name)) box.setText(name);
}

void MoveNumericToText(ListBox& names, TextBox& box) {
    std::string name;
    if (!SelectedNumeric(names, name)) return;
    const int i = names.listIndex();
    box.setText(name);
    names.removeItem(i);
}

void MoveTextBack(TextBox& box, ListBox& names) {
    // An empty box adds nothing to the list.
    if (box.text().empty()) return;
    names.addItem(box.text());
    box.setText("");
}

void PickNumericToList(ListBox& names, ListBox& chosen) {
    std::string name;
    // No duplicate check, unlike PickToListUnique.
    if (SelectedNumeric(names, name)) chosen.addItem(name);
}

}  // namespace tv
