// Declaring a window's controls: each control's name is written once, and the
// member and the name the system knows it by cannot differ.
//
//   class ListToTable : public Form {
//   public:
//       TV_CONTROLS(Label, Label1, Label2, Label3)
//       TV_CONTROLS(DriveListBox, Drive1)
//       TV_CONTROLS(Frame, Frame1)
//       TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
//   };
//
// declares `Label Label1{this, "Label1"};` and so on, in the order written
// (the order in which the desktop program builds the widgets and moves the
// focus with Tab). TV_CONTROLS_IN puts the controls inside a frame or picture
// box declared above it. Any number of names may follow the kind.
//
//       TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
//
// declares a file slot: the drive, folder and file lists and the file-name
// box, and the FileListTrio `in_` that binds them (in_.path() is the file).
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"

#define TV_PARENS_ ()

// Rescans its argument enough times for lists of a few hundred names.
#define TV_EXPAND_(...) TV_EXPAND4_(TV_EXPAND4_(TV_EXPAND4_(TV_EXPAND4_(__VA_ARGS__))))
#define TV_EXPAND4_(...) TV_EXPAND3_(TV_EXPAND3_(TV_EXPAND3_(TV_EXPAND3_(__VA_ARGS__))))
#define TV_EXPAND3_(...) TV_EXPAND2_(TV_EXPAND2_(TV_EXPAND2_(TV_EXPAND2_(__VA_ARGS__))))
#define TV_EXPAND2_(...) TV_EXPAND1_(TV_EXPAND1_(TV_EXPAND1_(TV_EXPAND1_(__VA_ARGS__))))
#define TV_EXPAND1_(...) __VA_ARGS__

#define TV_CONTROL_EACH_(Kind, Box, name, ...) \
    Kind name{this, #name, Box};               \
    __VA_OPT__(TV_CONTROL_AGAIN_ TV_PARENS_(Kind, Box, __VA_ARGS__))
#define TV_CONTROL_AGAIN_() TV_CONTROL_EACH_

#define TV_CONTROLS(Kind, ...) TV_EXPAND_(TV_CONTROL_EACH_(Kind, nullptr, __VA_ARGS__))
#define TV_CONTROLS_IN(Box, Kind, ...) TV_EXPAND_(TV_CONTROL_EACH_(Kind, &Box, __VA_ARGS__))

// Binds each named button's Click to the window's handler of the same name,
// written once in the window's constructor:
//
//       TV_CLICKS(Command1, Command4)
//
// is `Command1.Click = [this] { Command1_Click(); };` and the same for Command4.
#define TV_CLICK_EACH_(name, ...)            \
    name.Click = [this] { name##_Click(); }; \
    __VA_OPT__(TV_CLICK_AGAIN_ TV_PARENS_(__VA_ARGS__))
#define TV_CLICK_AGAIN_() TV_CLICK_EACH_
#define TV_CLICKS(...) TV_EXPAND_(TV_CLICK_EACH_(__VA_ARGS__))

// The controls of a block: a group of controls that several windows carry
// (a coordinate-system block, a condition block), a member of each window.
// The block's first members are the window it belongs to and the box it sits
// in (null for the window itself), under these names:
//
//   class GpsFrame {
//       Form* form_;
//       Control* box_;
//   public:
//       explicit GpsFrame(Form* form) : form_(form), box_(nullptr) {}
//       TV_BLOCK_CONTROLS(Frame, Frame4)
//       TV_BLOCK_CONTROLS_IN(Frame4, Label, Label145, Label146)
//   };
//
// declares `Frame Frame4{form_, "Frame4", box_};` and the labels inside it,
// each name written once, as TV_CONTROLS does for a window.
#define TV_BLOCK_EACH_(Kind, Box, name, ...) \
    Kind name{form_, #name, Box};            \
    __VA_OPT__(TV_BLOCK_AGAIN_ TV_PARENS_(Kind, Box, __VA_ARGS__))
#define TV_BLOCK_AGAIN_() TV_BLOCK_EACH_

#define TV_BLOCK_CONTROLS(Kind, ...) TV_EXPAND_(TV_BLOCK_EACH_(Kind, box_, __VA_ARGS__))
#define TV_BLOCK_CONTROLS_IN(Box, Kind, ...) TV_EXPAND_(TV_BLOCK_EACH_(Kind, &Box, __VA_ARGS__))

#define TV_FILE_SLOT(slot, drive, dir, file, name) \
    DriveListBox drive{this, #drive};              \
    DirListBox dir{this, #dir};                    \
    FileListBox file{this, #file};                 \
    TextBox name{this, #name};                     \
    FileListTrio slot{drive, dir, file, name};
