// The per-user record of the work files that the program left behind when it
// ended, so that a later run knows them for its own: one line per file with
// its size, its modification time, its inode, its change time and its
// absolute path; a file is the one recorded only when all four are as they
// were. The record is read and rewritten under a lock (flock on a lock file
// beside it), so that programs ending at the same time lose none of each
// other's entries. A file of text in which no line reads as a record line
// (someone's own file that the record's name points at) is no record: it is
// never rewritten, and the program works as without a record. Every failure
// to read or write it is quiet: the files are then simply not known.
#pragma once

#include <string>
#include <vector>

namespace tv {

// Where the record lives: $TOVELARI_WORK_RECORD when that is set, otherwise
// "tovelari/work-files.txt" under $XDG_STATE_HOME, or under ~/.local/state;
// empty when there is no home to keep it in.
std::string WorkRecordPath();

// Whether the file `path` (absolute) is in the record with the size, the
// modification time, the inode and the change time it has now: a work file
// that an earlier run wrote and nobody has changed or replaced since.
bool RecordedWorkFile(const std::string& path);

// Adds the files `paths` (absolute) as they are now, each in place of an
// older line of its path; a path that is no regular file is left out. Lines
// whose file is gone or has changed since are dropped on the way. False when
// the record cannot be written or is no record.
bool RecordWorkFiles(const std::vector<std::string>& paths);

// Takes the work file that an earlier run left at `path` (absolute) for
// this program: an exclusive flock on the file itself, taken only while the
// file is the one recorded (RecordedWorkFile, checked again once the lock is
// held), so that of two programs that find it at once, through any spelling
// of its folder, one only takes it. The descriptor that holds the lock, to
// be closed when the program is done with the name; -1 when the file is not
// a recorded work file or another program holds it.
int TakeRecordedWorkFile(const std::string& path);

}  // namespace tv
