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
        Column& button(CommandButton& button, const std::string& caption, const std::string& target,
                       int height = 0);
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

    Label Label1{this, "Label1"};
    CommandButton Command1{this, "Command1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    Label Label11{this, "Label11"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command7{this, "Command7"};
    CommandButton Command4{this, "Command4"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command5{this, "Command5"};
    CommandButton Command3{this, "Command3"};
};

// Menu of data input and conversion. Command8 is its "終了".
class Form2 : public MenuForm {
public:
    Form2();

    Label Label1{this, "Label1"};
    CommandButton Command8{this, "Command8"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    CommandButton Command4{this, "Command4"};
    Label Label4{this, "Label4"};
    CommandButton Command18{this, "Command18"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    CommandButton Command5{this, "Command5"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    CommandButton Command13{this, "Command13"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    Label Label11{this, "Label11"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command10{this, "Command10"};
    CommandButton Command14{this, "Command14"};
    CommandButton Command11{this, "Command11"};
    CommandButton Command9{this, "Command9"};
    Label Label12{this, "Label12"};
    Label Label13{this, "Label13"};
    CommandButton Command22{this, "Command22"};
    Label Label14{this, "Label14"};
    CommandButton Command21{this, "Command21"};
    Label Label15{this, "Label15"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    CommandButton Command12{this, "Command12"};
    Label Label16{this, "Label16"};
    CommandButton Command7{this, "Command7"};
    Label Label17{this, "Label17"};
    CommandButton Command1{this, "Command1"};
    CommandButton Command15{this, "Command15"};
    CommandButton Command17{this, "Command17"};
    Label Label18{this, "Label18"};
    CommandButton Command16{this, "Command16"};
    Label Label19{this, "Label19"};
    CommandButton Command19{this, "Command19"};
    Label Label20{this, "Label20"};
    CommandButton Command20{this, "Command20"};
};

// Menu of applied programs. Command8 is its "終了".
class Form3 : public MenuForm {
public:
    Form3();

    Label Label1{this, "Label1"};
    CommandButton Command8{this, "Command8"};
    Label Label2{this, "Label2"};
    CommandButton Command1{this, "Command1"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    CommandButton Command10{this, "Command10"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    CommandButton Command7{this, "Command7"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    CommandButton Command2{this, "Command2"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    CommandButton Command9{this, "Command9"};
    Label Label11{this, "Label11"};
    Label Label12{this, "Label12"};
    CommandButton Command18{this, "Command18"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    CommandButton Command14{this, "Command14"};
    Label Label15{this, "Label15"};
    Label Label16{this, "Label16"};
    CommandButton Command13{this, "Command13"};
    Label Label17{this, "Label17"};
    Label Label18{this, "Label18"};
    Label Label19{this, "Label19"};
    CommandButton Command6{this, "Command6"};
    Label Label20{this, "Label20"};
    CommandButton Command15{this, "Command15"};
    Label Label21{this, "Label21"};
    Label Label22{this, "Label22"};
    Label Label23{this, "Label23"};
    CommandButton Command5{this, "Command5"};
    Label Label24{this, "Label24"};
    CommandButton Command4{this, "Command4"};
    Label Label25{this, "Label25"};
    Label Label26{this, "Label26"};
    CommandButton Command3{this, "Command3"};
    Label Label27{this, "Label27"};
    CommandButton Command11{this, "Command11"};
    Label Label28{this, "Label28"};
    CommandButton Command12{this, "Command12"};
    Label Label29{this, "Label29"};
    CommandButton Command19{this, "Command19"};
};

// Menu of attribute calculation and file integration. Command2 is its "終了".
class Form4 : public MenuForm {
public:
    Form4();

    Label Label1{this, "Label1"};
    CommandButton Command2{this, "Command2"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    CommandButton Command8{this, "Command8"};
    Label Label4{this, "Label4"};
    CommandButton Command9{this, "Command9"};
    Label Label5{this, "Label5"};
    CommandButton Command13{this, "Command13"};
    Label Label6{this, "Label6"};
    CommandButton Command1{this, "Command1"};
    Label Label7{this, "Label7"};
    CommandButton Command5{this, "Command5"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    CommandButton Command7{this, "Command7"};
    Label Label11{this, "Label11"};
    Label Label12{this, "Label12"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    CommandButton Command4{this, "Command4"};
    Label Label15{this, "Label15"};
    Label Label16{this, "Label16"};
    Label Label17{this, "Label17"};
    Label Label18{this, "Label18"};
    CommandButton Command3{this, "Command3"};
    Label Label19{this, "Label19"};
    Label Label20{this, "Label20"};
    Label Label21{this, "Label21"};
    Label Label22{this, "Label22"};
};

// Menu of shape conversion and calculation. Command2 is its "終了".
class Form5 : public MenuForm {
public:
    Form5();

    Label Label1{this, "Label1"};
    CommandButton Command2{this, "Command2"};
    Label Label2{this, "Label2"};
    CommandButton Command15{this, "Command15"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    CommandButton Command14{this, "Command14"};
    Label Label5{this, "Label5"};
    CommandButton Command12{this, "Command12"};
    Label Label6{this, "Label6"};
    CommandButton Command7{this, "Command7"};
    Label Label7{this, "Label7"};
    CommandButton Command9{this, "Command9"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    CommandButton Command3{this, "Command3"};
    Label Label11{this, "Label11"};
    Label Label12{this, "Label12"};
    CommandButton Command4{this, "Command4"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    CommandButton Command1{this, "Command1"};
    Label Label16{this, "Label16"};
    Label Label17{this, "Label17"};
    Label Label18{this, "Label18"};
    Label Label19{this, "Label19"};
    CommandButton Command8{this, "Command8"};
    Label Label20{this, "Label20"};
    Label Label21{this, "Label21"};
    Label Label22{this, "Label22"};
    Label Label23{this, "Label23"};
    CommandButton Command11{this, "Command11"};
    Label Label24{this, "Label24"};
    Label Label25{this, "Label25"};
    Label Label26{this, "Label26"};
    CommandButton Command5{this, "Command5"};
    Label Label27{this, "Label27"};
    Label Label28{this, "Label28"};
    Label Label29{this, "Label29"};
    CommandButton Command6{this, "Command6"};
    Label Label30{this, "Label30"};
    CommandButton Command10{this, "Command10"};
    Label Label31{this, "Label31"};
    Label Label32{this, "Label32"};
    Label Label33{this, "Label33"};
};

// Menu of special analyses, opened from Form3. Command6 is its "終了".
class Form9 : public MenuForm {
public:
    Form9();

    Label Label1{this, "Label1"};
    CommandButton Command6{this, "Command6"};
    Label Label2{this, "Label2"};
    CommandButton Command15{this, "Command15"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    CommandButton Command16{this, "Command16"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    CommandButton Command17{this, "Command17"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    CommandButton Command19{this, "Command19"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    CommandButton Command1{this, "Command1"};
    Label Label11{this, "Label11"};
    Label Label12{this, "Label12"};
    CommandButton Command7{this, "Command7"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    CommandButton Command2{this, "Command2"};
    Label Label16{this, "Label16"};
    CommandButton Command3{this, "Command3"};
    Label Label17{this, "Label17"};
    Label Label18{this, "Label18"};
    CommandButton Command5{this, "Command5"};
    Label Label19{this, "Label19"};
    CommandButton Command4{this, "Command4"};
    Label Label20{this, "Label20"};
    Label Label21{this, "Label21"};
    CommandButton Command8{this, "Command8"};
    Label Label22{this, "Label22"};
    CommandButton Command9{this, "Command9"};
    Label Label23{this, "Label23"};
};
}  // namespace tv
