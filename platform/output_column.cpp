/*
 * Places the drive, folder and file lists of a FileListTrio, and the optional name label and name
 * box, in twips in one of several arrangements. Each method moves its controls and returns the y
 * just below the lowest one, so a caller can start its next row there. The composite methods first
 * place the lists with placeLists, placeStackedLists or placeListsBeside, then the name with
 * placeName or their own code. The heading pointer is stored but never moved here, and a null
 * nameLabel only drops its row.
 */
#include "platform/output_column.h"

namespace tv {

OutputColumn::OutputColumn(Label* heading, FileListTrio& files, Label* nameLabel)
    : heading(heading), files(files), nameLabel(nameLabel) {}

// Example: width 3700 gives a folder list 1790 wide and a file list 1850 wide starting at left +
// 1850, so there is a 60-twip gap between them and the file list ends at left + width.
int OutputColumn::placeLists(int left, int top, int width, int listHeight) {
    files.drive.move(left, top, width, 300);
    files.dir.move(left, top + 340, width / 2 - 60, listHeight);
    files.file.move(left + width / 2, top + 340, width - width / 2, listHeight);
    return top + 340 + listHeight;
}

int OutputColumn::place(int left, int top, int width, int listHeight) {
    // Example from place(9200, 1300, 3700, 1500): the lists end at 3140, so the label sits at
    // 3200, the box at 3500, and 3800 is returned.
    int y = placeLists(left, top, width, listHeight) + 60;
    if (nameLabel) {
        // The label width here is a fixed 1500 and does not follow `width`.
        nameLabel->move(left, y, 1500, 270);
        y += 300;
    }
    files.name.move(left, y, width, 300);
    return y + 300;
}

int OutputColumn::placeNameBeside(int left, int top, int width, int labelWidth, int listHeight) {
    // The name row starts 40 below the lists and spans the same `width`, so the box ends where the
    // file list ends.
    return placeName(left, placeLists(left, top, width, listHeight) + 40, width, labelWidth);
}

int OutputColumn::placeStackedLists(int left, int top, int width, int dirHeight, int fileHeight) {
    files.drive.move(left, top, width, 300);
    files.dir.move(left, top + 360, width, dirHeight);
    // The 60 gap is added after the folder list's height, so fileTop moves with dirHeight.
    const int fileTop = top + 360 + dirHeight + 60;
    files.file.move(left, fileTop, width, fileHeight);
    return fileTop + fileHeight;
}

int OutputColumn::placeStacked(int left, int top, int width, int dirHeight, int fileHeight) {
    int y = placeStackedLists(left, top, width, dirHeight, fileHeight) + 60;
    if (nameLabel) {
        nameLabel->move(left, y, width, 270);
        y += 280;
    }
    files.name.move(left, y, width, 300);
    return y + 300;
}

int OutputColumn::placeListsBeside(int left, int top, int width, int dirHeight, int fileWidth) {
    files.drive.move(left, top, width, 300);
    files.dir.move(left, top + 340, width, dirHeight);
    // The file list starts at the drive list's top and is dirHeight + 340 high, so its bottom
    // lines up with the folder list's.
    files.file.move(left + width + 120, top, fileWidth, dirHeight + 340);
    return top + 340 + dirHeight;
}

int OutputColumn::placeBeside(int left, int top, int width, int dirHeight, int fileWidth, int labelWidth) {
    // The name row is given width + 120 + fileWidth so that the box reaches the file list's right
    // edge.
    return placeName(left, placeListsBeside(left, top, width, dirHeight, fileWidth) + 80, width + 120 + fileWidth,
                     labelWidth);
}

int OutputColumn::placeName(int left, int top, int width, int labelWidth) {
    // The 270-high label is dropped 30 so that its bottom meets the 300-high box's bottom.
    if (nameLabel) nameLabel->move(left, top + 30, labelWidth, 270);
    // The box starts 60 right of the label and is narrowed by the same amount, so its right edge
    // stays at left + width.
    files.name.move(left + labelWidth + 60, top, width - labelWidth - 60, 300);
    return top + 300;
}

int OutputColumn::placeStackedLabelled(Label* folderLabel, int left, int top, int width, int dirHeight,
                                       int fileHeight) {
    files.drive.move(left, top, width, 300);
    if (folderLabel) folderLabel->move(left, top + 340, width, 270);
    // The folder list starts at 620 even with a null folderLabel, so the row is kept free.
    files.dir.move(left, top + 620, width, dirHeight);
    const int fileTop = top + 620 + dirHeight + 60;
    files.file.move(left, fileTop, width, fileHeight);
    int y = fileTop + fileHeight + 60;
    if (nameLabel) {
        nameLabel->move(left, y, width, 270);
        y += 280;
    }
    files.name.move(left, y, width, 300);
    return y + 300;
}

int OutputColumn::placeListsInRow(int left, int top, int width, int height) {
    const int gap = 80;
    // Example: width 3700 gives third = (3700 - 160) / 3 = 1180. The file list gets the remainder,
    // 3700 - 2 * 1260 = 1180; with width 3701 it would get 1181.
    const int third = (width - 2 * gap) / 3;
    files.drive.move(left, top, third, 300);
    files.dir.move(left + third + gap, top, third, height);
    files.file.move(left + 2 * (third + gap), top, width - 2 * (third + gap), height);
    return top + height;
}

int OutputColumn::placeNameAbove(int left, int top, int width) {
    if (nameLabel) {
        nameLabel->move(left, top, width, 270);
        top += 280;
    }
    files.name.move(left, top, width, 300);
    return top + 300;
}

}  // namespace tv
