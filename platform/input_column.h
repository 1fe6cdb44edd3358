// The input side of a tool window that reads one file: a heading, the drive,
// folder and file lists, the file-name label and box, the read button
// ("ファイル読込"), Check100 (skip the figure checks) and the read progress
// label, one under the other. The window declares the controls; the column
// binds the lists (a FileListTrio) and places them.
//
//   InputColumn input_{Label3, Drive1, Dir1, File1, Label4, Text7, Command1, Check100, Label18};
//   ...
//   input_.place("もとのデータファイル", "ファイル名", 240, 1200);
//   LoadVectorFile(data_, ColumnReadSpec(input_, {&List1}, &List1, "temp1.tmp", missvalue));
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

struct InputColumn {
    InputColumn(Label& heading, DriveListBox& drive, DirListBox& dir, FileListBox& file, Label& nameLabel,
                TextBox& name, CommandButton& read, CheckBox& check100, Label& progress);

    // Captions and places, from (left, top) down, `width` twips wide.
    void place(const std::string& headingText, const std::string& nameText, int left, int top,
               int width = 2400);
    // The file the boxes name: the folder list's path, "/", the name box.
    std::string path() const { return trio.path(); }

    Label& heading;
    DriveListBox& drive;
    DirListBox& dir;
    FileListBox& file;
    Label& nameLabel;
    TextBox& name;
    CommandButton& read;
    CheckBox& check100;
    Label& progress;
    FileListTrio trio;
};

}  // namespace tv
