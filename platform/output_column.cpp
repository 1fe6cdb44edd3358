#include "platform/output_column.h"

namespace tv {

OutputColumn::OutputColumn(Label* heading, FileListTrio& files, Label* nameLabel)
    : heading(heading), files(files), nameLabel(nameLabel) {}

int OutputColumn::placeLists(int left, int top, int width, int listHeight) {
    files.drive.move(left, top, width, 300);
    files.dir.move(left, top + 340, width / 2 - 60, listHeight);
    files.file.move(left + width / 2, top + 340, width - width / 2, listHeight);
    return top + 340 + listHeight;
}

int OutputColumn::place(int left, int top, int width, int listHeight) {
    int y = placeLists(left, top, width, listHeight) + 60;
    if (nameLabel) {
        nameLabel->move(left, y, 1500, 270);
        y += 300;
    }
    files.name.move(left, y, width, 300);
    return y + 300;
}

int OutputColumn::placeStacked(int left, int top, int width) {
    files.drive.move(left, top, width, 300);
    files.dir.move(left, top + 360, width, 1400);
    files.file.move(left, top + 1820, width, 1100);
    if (nameLabel) nameLabel->move(left, top + 2980, width, 270);
    files.name.move(left, top + 3260, width, 300);
    return top + 3560;
}

}  // namespace tv
