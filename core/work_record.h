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

// Claims the work file `path` (absolute) for this program until it ends: a
// lock on one byte of the lock file beside the record, the byte chosen by the
// path, so that two programs working in one folder at the same time never
// take one work name both. False while another program holds the claim; true
// also where there is no record to keep the lock file beside (the program
// then works as without claims). A second claim of one path by this program
// holds as the first.
bool ClaimWorkFile(const std::string& path);
// Gives a claim back: the name is a user's file, which the program leaves.
void ReleaseWorkFile(const std::string& path);

}  // namespace tv
