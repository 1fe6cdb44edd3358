// File picking: a drive list, a folder list, a file list and a file-name box
// per file slot of a window. Changing the drive sets the folder list and the
// file list, changing the folder sets the file list, clicking a file puts its
// name into the box. The path used is the folder list's path, "/" and the box.
#pragma once

#include <string>

#include "platform/controls.h"

namespace tv {

class FileListTrio {
public:
    // Binds Drive_Change, Dir_Change and File_Click of the slot and starts the
    // lists at the process's current folder.
    FileListTrio(DriveListBox& drive, DirListBox& dir, FileListBox& file, TextBox& name);

    // Folder list's path, "/", the box's text.
    std::string path() const;
    // For a window that opens the box's name as typed: the file picked in the
    // file list while the box still holds its name, from the folder it was
    // picked in (whatever the folder list shows now); otherwise the box's
    // text, as typed. Only for a file read: a result goes into the folder
    // its list shows (path()).
    std::string pickedOrTyped() const;

    DriveListBox& drive;
    DirListBox& dir;
    FileListBox& file;
    TextBox& name;

    // The handlers, for windows that extend them.
    void Drive_Change();
    void Dir_Change();
    void File_Click();

private:
    std::string pickedFolder_, pickedName_;  // the last file picked
};

}  // namespace tv
