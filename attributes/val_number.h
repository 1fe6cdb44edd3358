// valNumber: "同一地点で重複測定したデータをリストに変換". A plain text file whose
// lines hold N fixed fields followed by a varying number of measurements
// becomes a list with one measurement per line, each line repeating the fixed
// fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

// Splits one data line (the header excluded) into its output lines: the first
// n fields joined with ", ", then ", " and one value. Fields are the texts
// between commas, kept verbatim (blanks included, quotes protect nothing); a
// last field that is empty is no value. False (nothing appended) when the line
// has fewer than n commas.
bool SplitValueRow(std::string_view line, int n, std::vector<std::string>& out);
// The same, one output line at a time: emit sees each line in turn (the text
// is reused between calls), so that a long line never holds all its output.
bool ForEachValueRow(std::string_view line, int n, const std::function<void(const std::string&)>& emit);

// The one message about the lines with too few fields, given their numbers
// in order: " 3行のデータ数が足りません" for one; the first ten and how many
// more for several.
std::string ShortLinesMessage(const std::vector<long long>& lines, long long count);

enum class ValueRowsStatus {
    Done,
    InputUnreadable,   // the input cannot be opened
    EmptyInput,        // the input has no line at all
    SameFile,          // the output names the input
    OutputUnwritable,  // the output cannot be created or written
};

// The run's result: ok only when done; `status` says how it stopped, and the
// window words the message with the file names it shows.
struct ValueRowsResult : RunStatus {
    ValueRowsStatus status = ValueRowsStatus::Done;
};

struct ValueRowsSink {
    // Each line written to the output, the header first.
    std::function<void(const std::string&)> written;
    // Line k (1 = first line after the header) has fewer than n commas and
    // gives no output.
    std::function<void(long long k)> tooShort;
};

// The run: reads inPath, writes outPath (replaced whole only when the run
// completes; nothing is created before the input is open). The progress text
// " k行" comes before line k is split.
ValueRowsResult ValueRowsToList(const std::string& inPath, const std::string& outPath, int n, const ValueRowsSink& sink,
                                const Feedback& progress = Feedback());

// The number of fixed fields typed in the box: the nearest whole number, a half
// to the even neighbour. False for a text that is not a number or a count below 1.
bool ReadFixedFieldCount(std::string_view text, int& n);

class valNumber : public Form {
public:
    valNumber();
    void Form_Load() override;

    void Command2_Click();
    void Dir1_Change();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label18, Label20)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    OutputColumn inColumn_{&Label4, in_, &Label5};
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    OutputColumn outColumn_{&Label7, out_, &Label8};
    TV_CONTROLS(CommandButton, Command2, Command5)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(ListBox, List1)

    // Lines List1 shows of a run; a last entry "以下略" stands for the rest.
    static constexpr int kListLimit = 65536;
};

}  // namespace tv
