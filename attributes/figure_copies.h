// Shared pieces of the tools that build a new vector data set out of copies
// of an input's figures (list to table, table to list, duplication by count).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/load.h"
#include "core/vector_data.h"
#include "platform/controls.h"

namespace tv {

// The header of such a data set: the attribute names given, then the input's
// own structure and coordinate names (the header entries after its
// attributes), as many as maxline needs. Should the input's header be
// narrower, the missing coordinate columns are named as the writers name them.
std::vector<std::string> CopiedHeader(const VectorData& in, std::vector<std::string> attributes, int maxline);

// The maxline a data set of these figures needs: 2 + the widest figure, with
// 2 x nodes + 1 for a point, line or polygon and 1 + the sum of
// (2 x nodes + 2) over the parts of an area or tree.
inline int CopiesMaxline(const VectorData& d) { return d.requiredMaxline(); }

// Index (1..valn) of the attribute named exactly `name` (case counts, no
// trimming), the last one when several have that name; 0 when none has.
int AttributeIndex(const VectorData& d, std::string_view name);

// True when a data set of about `bytes` bytes may be built in memory: at most
// half of the machine's physical memory.
bool FitsInMemory(double bytes);

// Estimated bytes of one copy of figure j of d carrying `valn` attribute values.
double FigureCopyBytes(const VectorData& d, int j, int valn);

// The input side that the list-to-table, table-to-list and duplication
// windows share: a heading, the drive, folder and file lists, the file-name
// label and box, the read button ("ファイル読込"), Check100 and the read
// progress label, one under the other.
struct InputColumn {
    Label& heading;
    DriveListBox& drive;
    DirListBox& dir;
    FileListBox& file;
    Label& nameLabel;
    TextBox& name;
    CommandButton& read;
    CheckBox& check100;
    Label& progress;

    // Captions and places, from (left, top) down, 2400 twips wide.
    void place(const std::string& headingText, const std::string& nameText, int left, int top);
    // The read button: the file is read into d through the work file, its
    // attribute names go to `names` (when given) after the lists in `clear`
    // are emptied; completion text "100%　終了".
    LoadVectorSpec spec(std::vector<ListBox*> clear, ListBox* names, const std::string& workFile,
                        const std::string& missvalue) const;
};

}  // namespace tv
