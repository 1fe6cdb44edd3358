// The main window and the menu windows. A menu is a list of buttons, each of
// which shows one tool window, with short texts on what the tool does; the
// menus hold no data and do no work of their own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"

namespace tv {

// Shows the window class modeless and returns at once; the menu stays open.
// An open window comes forward unchanged.
void MenuShow(const std::string& className);

// Estimated extents of text in the default proportional Japanese font, in
// twips, with some room to spare; `points` 0 stands for the default 9 pt.
// Full-width characters count twice as wide as ASCII and half-width kana.
int TextWidthTwips(const std::string& text, double points = 0);
int LineHeightTwips(double points = 0);
// Height of a label `width` twips wide that wraps the text onto as many lines
// as it needs.
int WrappedHeightTwips(const std::string& text, int width, double points = 0);

// A window of menu buttons. Each button shows one window class; a button whose
// class is not built into the program is disabled when the window loads and
// does nothing else.
class MenuForm : public Form {
public:
    void Form_Load() override;

protected:
    explicit MenuForm(std::string className);

    // The button shows `target` by MenuShow.
    void menuButton(CommandButton& button, const std::string& caption, const std::string& target);
    // The menu's "終了": unloads this menu alone; the windows opened from it stay.
    void CloseMenu();

    // Stacks headings, buttons and their texts top-down in one column.
    class Column {
    public:
        Column(MenuForm& form, int left, int top, int width);
        // Buttons start this far in, leaving room for category texts.
        void setButtonIndent(int twips) { buttonIndent_ = twips; }
        // A bold group heading across the column.
        Column& heading(Label& label, const std::string& text);
        // A line of text across the column (under a heading, or a feature line).
        Column& text(Label& label, const std::string& text);
        // A menu button across the column (after the indent).
        Column& button(CommandButton& button, const std::string& caption, const std::string& target, int height = 0);
        // A text about the button above it, indented.
        Column& note(Label& label, const std::string& text);
        // A category text at the left of the next button.
        Column& category(Label& label, const std::string& text);
        Column& moveDownTo(int top);
        int bottom() const { return y_; }
        int right() const { return left_ + width_; }

    private:
        void place(Control& c, int left, int width, int height, int gapAfter);
        MenuForm& form_;
        int left_, y_, width_;
        int top_;
        int buttonIndent_ = 0;
        int categoryBottom_ = 0;
        bool afterNote_ = false;
    };

    // Title at the top left.
    void placeTitle(Label& title, const std::string& text, double points = 0);
    // Puts the end button at the top right of what the columns fill and sizes
    // the window around its controls.
    void finishLayout(CommandButton& endButton);

private:
    std::vector<std::pair<CommandButton*, std::string>> menuButtons_;
};

// The main window: what the system is, requests to its users, the menus, the
// image output window, the latitude/longitude calculator and the end of the
// program.
class Form1 : public MenuForm {
public:
    Form1();
    void Form_Load() override;
    // "終了": ends the program at once.
    void Command1_Click();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7)
};

// Menu of data input and conversion. Command8 is its "終了".
class Form2 : public MenuForm {
public:
    Form2();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10, Command11, Command12, Command13, Command14, Command15, Command16, Command17, Command18,
                Command19, Command20, Command21, Command22)
};

// Menu of applied programs. Command8 is its "終了".
class Form3 : public MenuForm {
public:
    Form3();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23, Label24, Label25, Label26, Label27, Label28, Label29)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10, Command11, Command12, Command13, Command14, Command15, Command18, Command19)
};

// Menu of attribute calculation and file integration. Command2 is its "終了".
class Form4 : public MenuForm {
public:
    Form4();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command7, Command8, Command9,
                Command13)
};

// Menu of shape conversion and calculation. Command2 is its "終了".
class Form5 : public MenuForm {
public:
    Form5();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23, Label24, Label25, Label26, Label27, Label28, Label29, Label30, Label31, Label32, Label33)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10, Command11, Command12, Command14, Command15)
};

// Menu of special analyses, opened from Form3. Command6 is its "終了".
class Form9 : public MenuForm {
public:
    Form9();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command15, Command16, Command17, Command19)
};
}  // namespace tv
