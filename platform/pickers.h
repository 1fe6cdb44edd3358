// The small handlers that every tool window repeats: moving variable names
// between lists and name boxes, and closing the window.
#pragma once

#include <initializer_list>

#include "platform/controls.h"

namespace tv {

class Form;

// The selected name of the source list is appended to the picked list unless
// the picked list already holds that exact text.
void PickToListUnique(ListBox& source, ListBox& picked);
// Removes the selected item of the picked list; nothing without a selection.
void RemoveFromList(ListBox& picked);
// The name box gets the selected name of the source list (empty without one).
void PickToText(ListBox& source, TextBox& nameBox);
// The name box gets the selected name of the source list; without a
// selection the box keeps its text.
void PickToTextGuarded(ListBox& source, TextBox& nameBox);
// PickToText, then sets the companion control so that the picked variable,
// not a constant, is used (a "use a constant" check box is unticked).
void PickToTextUncheck(ListBox& source, TextBox& nameBox, CheckBox& companion, int value = 0);
// "→": the selected name, unless it ends in "$", leaves the attribute-name
// list for the end of the chosen list.
void MoveNumericToList(ListBox& names, ListBox& chosen);
// "←": the selected chosen name goes back to the end of the attribute-name list.
void MoveBack(ListBox& chosen, ListBox& names);
// "→" to a list that holds one name: the selected name, unless it ends in
// "$", leaves the attribute-name list for the slot; a name the slot held goes
// back to the end of the attribute-name list first.
void MoveNumericToSlot(ListBox& names, ListBox& slot);
// "←" of such a slot: its name, if any, goes back to the end of the
// attribute-name list (no selection needed).
void MoveSlotBack(ListBox& slot, ListBox& names);
// The selected name, unless it ends in "$", replaces the box's text.
void PickNumericToText(ListBox& names, TextBox& box);
// "→" to a box that holds one name taken out of the list: the selected name,
// unless it ends in "$", leaves the attribute-name list for the box, whose
// earlier name is replaced (it does not go back to the list).
void MoveNumericToText(ListBox& names, TextBox& box);
// "←" of such a box: a name in the box goes back to the end of the list and
// the box is emptied.
void MoveTextBack(TextBox& box, ListBox& names);
// The selected name, unless it ends in "$", is added to the end of the chosen
// list (again if it is there already).
void PickNumericToList(ListBox& names, ListBox& chosen);
// The name box has just been given a name of the list (its present text).
void NoteChoice(ListBox& list, TextBox& nameBox);
// After the list has been filled with the names of a newly read file: every
// name box that still holds a name it was given from this list, and that name
// is not in the list now, is emptied, so that no run uses a variable of the
// file read before.
void DropStaleChoices(ListBox& list);
// Empties the name box.
void ClearText(TextBox& nameBox);
// A double-click on the list does what the button's click does.
void DblClickForward(ListBox& list, CommandButton& button);
// Closes the window (its files are closed as their owners unwind).
void CloseTool(Form& form);

// A picker row: `pick` puts the selected name of the list into `box`
// (PickToText), `clear` ("←") empties the box (ClearText).
struct PickerRow {
    CommandButton& pick;
    TextBox& box;
    CommandButton& clear;
    const char* caption = nullptr;  // of the pick button, when PickerRows places it
};
void BindPickerRow(ListBox& list, const PickerRow& row);

// Rows placed under one another: the pick button, the box and the clear
// button side by side, in twips.
struct PickerRowsPlace {
    int left = 0, top = 0;
    int pickWidth = 1100, boxWidth = 1700, clearWidth = 400;
    int gap = 100;  // between the three controls of a row
    int height = 330;
    int step = 390;  // from one row to the next
};
// Binds each row to the list, gives the pick buttons their captions and the
// clear buttons "←", and places the rows.
void PickerRows(ListBox& list, const PickerRowsPlace& at, std::initializer_list<PickerRow> rows);

}  // namespace tv
