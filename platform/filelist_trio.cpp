/*
 * Ties a drive list, folder list, file list and name box together through their change and click
 * events. It also remembers the last file clicked, so that a read can find that file even after
 * the folder list has moved on.
 */
#include "platform/filelist_trio.h"

#include "platform/textfile.h"

namespace tv {

FileListTrio::FileListTrio(DriveListBox& d, DirListBox& f, FileListBox& l, TextBox& n)
    : drive(d), dir(f), file(l), name(n) {
    drive.Change = [this] { Drive_Change(); };
    dir.Change = [this] { Dir_Change(); };
    file.Click = [this] { File_Click(); };
}

std::string FileListTrio::path() const { return JoinPath(dir.path(), name.text()); }

void FileListTrio::Drive_Change() {
    dir.setPath(drive.currentFolder());
    file.setPath(dir.path());
}

void FileListTrio::Dir_Change() { file.setPath(dir.path()); }

std::string FileListTrio::pickedOrTyped() const {
    // Typing over the picked name, or never picking, falls back to the box's text exactly as
    // typed.
    if (!pickedName_.empty() && name.text() == pickedName_) return JoinPath(pickedFolder_, pickedName_);
    return name.text();
}

void FileListTrio::File_Click() {
    std::string n = file.fileName();
    // A click that yields no file name leaves the remembered pick and the box unchanged.
    if (n.empty()) return;
    pickedFolder_ = file.path();
    pickedName_ = n;
    name.setText(n);
}

}  // namespace tv
