/*
 * Lays out the controls of a one-file input column at fixed twip offsets. It holds references to
 * controls that the window owns. In its full layout the heading and name label must be present;
 * the compact layout puts the lists side by side and skips a missing name label.
 */
#include "platform/input_column.h"

namespace tv {

InputColumn::InputColumn(Label& heading, FileListTrio& files, Label& nameLabel, CommandButton& read, CheckBox& check100,
                         Label& progress)
    : InputColumn(&heading, files, &nameLabel, read, check100, progress) {}

InputColumn::InputColumn(Label* heading, FileListTrio& files, Label* nameLabel, CommandButton& read, CheckBox& check100,
                         Label& progress)
    : heading(heading), files(files), nameLabel(nameLabel), read(read), check100(check100), progress(progress) {}

void InputColumn::place(const std::string& headingText, const std::string& nameText, int left, int top, int width) {
    heading->setCaption(headingText);
    heading->move(left, top, width, 255);
    // Going down, each control sits just below the one above it, for example the drive list 300
    // twips below the heading top, the folder list below it at 660.
    files.drive.move(left, top + 300, width, 300);
    files.dir.move(left, top + 660, width, 1500);
    files.file.move(left, top + 2220, width, 1200);
    nameLabel->setCaption(nameText);
    nameLabel->move(left, top + 3480, width, 255);
    files.name.move(left, top + 3760, width, 300);
    read.setCaption("ファイル読込");
    read.move(left, top + 4200, width, 420);
    check100.setCaption("ベクトルのチェック省略");
    check100.move(left, top + 4700, width, 300);
    progress.move(left, top + 5100, width, 255);
}

void InputColumn::placeCompact(int left, int top, int width, int readWidth, int readGap) {
    files.drive.move(left, top, width, 300);
    // With width 2400, the folder list is 1140 wide and the file list starts at left + 1200 and is
    // 1200 wide, leaving a 60-twip gap.
    files.dir.move(left, top + 340, width / 2 - 60, 1400);
    files.file.move(left + width / 2, top + 340, width - width / 2, 1400);
    int y = top + 1800;
    if (nameLabel) {
        nameLabel->move(left, y, width, 270);
        // Without a name label, the name box moves up by 280 twips.
        y += 280;
    }
    files.name.move(left, y, width, 300);
    y += readGap;
    read.move(left, y, readWidth, 375);
    // The progress label sits 120 twips right of the read button and 60 lower. With the defaults,
    // 2400 wide and the button 1500, it is 780 wide.
    progress.move(left + readWidth + 120, y + 60, width - readWidth - 120, 270);
    check100.move(left, y + 440, width, 300);
}

}  // namespace tv
