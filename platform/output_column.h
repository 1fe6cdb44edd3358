// The output side of a tool window (or an input the run reads itself): a
// heading, the drive, folder and file lists, the file-name label and box. The
// window declares the controls (the lists and the box as a file slot); the
// column places them. Heading and name label may be null.
//
//   TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
//   OutputColumn output_{nullptr, out_, &Label7};
//   ...
//   output_.place(9200, 1300, 3700, 1500);
//   ... out_.path() is the file to write.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

struct OutputColumn {
    OutputColumn(Label* heading, FileListTrio& files, Label* nameLabel);

    // The drive list at (left, top), `width` twips wide, the folder and file
    // lists side by side under it, `listHeight` high; the window places the
    // heading and the name itself. Returns the y under the lists.
    int placeLists(int left, int top, int width, int listHeight = 1400);
    // The lists as placeLists, then the name label and the box under them.
    // Returns the y under the box.
    int place(int left, int top, int width, int listHeight = 1400);
    // The lists as placeLists, then the name label at the left of the box,
    // `labelWidth` wide, the box running to the lists' right edge. Returns
    // the y under the box.
    int placeNameBeside(int left, int top, int width, int labelWidth, int listHeight = 1400);
    // The drive, folder and file lists under one another, `width` twips wide,
    // the folder and file lists `dirHeight` and `fileHeight` high. Returns the
    // y under the file list.
    int placeStackedLists(int left, int top, int width, int dirHeight = 1400, int fileHeight = 1100);
    // The stacked lists, then the name label (where the column has one) and
    // the box under them. Returns the y under the box.
    int placeStacked(int left, int top, int width, int dirHeight = 1400, int fileHeight = 1100);
    // The drive list at (left, top), `width` twips wide, the folder list under
    // it, `dirHeight` high, and the file list beside both, `fileWidth` wide.
    // Returns the y under the folder list.
    int placeListsBeside(int left, int top, int width, int dirHeight, int fileWidth);
    // The lists as placeListsBeside, then the name row (placeName) under
    // them across both columns. Returns the y under the box.
    int placeBeside(int left, int top, int width, int dirHeight, int fileWidth, int labelWidth);
    // The stacked lists with a row for `folderLabel` between the drive and
    // the folder list, then the name label (where the column has one) and the
    // box. A null `folderLabel` leaves its row free, so that the column lines
    // up with a neighbour that has one. Returns the y under the box.
    int placeStackedLabelled(Label* folderLabel, int left, int top, int width, int dirHeight = 1400,
                             int fileHeight = 1100);
    // The drive, folder and file lists side by side in one row, each a third
    // of `width` and `height` high (the drive list keeps one line). Returns
    // the y under the folder and file lists.
    int placeListsInRow(int left, int top, int width, int height);
    // The name label at (left, top), `labelWidth` wide, and the box beside
    // it up to left + width. Returns the y under the box.
    int placeName(int left, int top, int width, int labelWidth);
    // The name label (where the column has one) at (left, top) and the box
    // under it, both `width` wide. Returns the y under the box.
    int placeNameAbove(int left, int top, int width);

    // The file the boxes name: the folder list's path, "/", the name box.
    std::string path() const { return files.path(); }

    Label* heading;
    FileListTrio& files;
    Label* nameLabel;
};

}  // namespace tv
