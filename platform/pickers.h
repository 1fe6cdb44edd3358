// The small handlers that every tool window repeats: moving variable names
// between lists and name boxes, and closing the window.
#pragma once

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
// PickToText, then sets the companion control so that the picked variable,
// not a constant, is used (a "use a constant" check box is unticked).
void PickToTextUncheck(ListBox& source, TextBox& nameBox, CheckBox& companion, int value = 0);
// Empties the name box.
void ClearText(TextBox& nameBox);
// A double-click on the list does what the button's click does.
void DblClickForward(ListBox& list, CommandButton& button);
// Closes the window (its files are closed as their owners unwind).
void CloseTool(Form& form);

}  // namespace tv
