// The input side of a tool window that reads one file: a heading, the drive,
// folder and file lists, the file-name label and box, the read button
// ("ファイル読込"), Check100 (skip the figure checks) and the read progress
// label. The window declares the controls (the lists and the box as a file
// slot); the column places them.
//
//   TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
//   InputColumn input_{Label3, in_, Label4, Command1, Check100, Label18};
//   ...
//   input_.place("もとのデータファイル", "ファイル名", 240, 1200);
//   ReadButton(data_, ColumnLoadRequest(input_, {&List1}, &List1, "temp1.tmp", missvalue));  // kit/load.h
//
// A narrower window uses the compact form (placeCompact): folder and file
// lists side by side, the progress label beside the read button. A window
// whose column has no heading or no name label builds it with null for them.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

struct InputColumn {
    InputColumn(Label& heading, FileListTrio& files, Label& nameLabel, CommandButton& read, CheckBox& check100,
                Label& progress);
    InputColumn(Label* heading, FileListTrio& files, Label* nameLabel, CommandButton& read, CheckBox& check100,
                Label& progress);

    // Captions and places, from (left, top) down, `width` twips wide. The
    // column needs its heading and name label.
    void place(const std::string& headingText, const std::string& nameText, int left, int top, int width = 2400);

    // Places only, captions stay the window's own; the heading is placed by
    // the window. From the drive list at (left, top) down, `width` twips wide:
    // the folder and file lists side by side, the name label (where the
    // column has one) and box, then, `readGap` twips below the box (room for
    // a line of the window's own), the read button `readWidth` wide with the
    // progress label beside it, and Check100 under them.
    void placeCompact(int left, int top, int width, int readWidth = 1500, int readGap = 400);

    // The file the boxes name: the folder list's path, "/", the name box.
    std::string path() const { return files.path(); }

    Label* heading;
    FileListTrio& files;
    Label* nameLabel;
    CommandButton& read;
    CheckBox& check100;
    Label& progress;
};

}  // namespace tv
