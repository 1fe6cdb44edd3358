// ListToTable: "リストを表に". A long list (one figure per observation with a
// row key, a column key and a value) becomes a wide table: one figure per row
// key, one new variable per column key.
#pragma once

#include <string>

#include "core/figure_copies.h"
#include "core/not_finite.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/input_column.h"
#include "platform/output_column.h"
#include "core/feedback.h"

namespace tv {

enum class ReshapeStatus {
    Done,
    Abandoned,  // a shared routine (category) stopped it
    TooLarge,   // the result would not fit in memory
    Empty,      // the result would hold no figure
};

struct ReshapeResult {
    ReshapeStatus status = ReshapeStatus::Done;
    std::string message;             // what the window shows when it stopped
    bool tooManyCategories = false;  // category found more keys than figures
    // With Done: where in the list value k (0: the coordinates) of figure j
    // of the table was taken, for the writers' refusals to name: the row's
    // copied attributes and geometry at its first figure, a cell at the
    // element of the figure that filled it (no figure for an empty cell).
    // The list must outlive it.
    FigurePlaces places = nullptr;
};

// What the user asked for, as read from the window's controls.
struct ListToTableSettings {
    int rowK = 0;   // Text1: the row variable (attribute index 1..valn)
    int colK = 0;   // Text2: the column variable
    int elemK = 0;  // Text3: the element variable
    std::string missvalue = "null";
};

// Builds the table of the list `in`. Row and column keys are ordered by
// category (its progress texts go to `progress`). Figure r of the result is
// a copy of the first figure in file order whose row value is key r; cell
// (r, c) holds the element of the earliest figure of that row and column
// whose element is not missing ("null" in any letter case), else "null".
ReshapeResult ListToTableData(const VectorData& in, const ListToTableSettings& s, VectorData& out,
                              const Feedback& progress);

class ListToTable : public Form {
public:
    ListToTable();
    void Form_Load() override;

    void Command1_Click();
    void Command4_Click();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label18)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9)
    TV_CONTROLS(TextBox, Text1, Text2, Text3)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1)

private:
    InputColumn input_{Label3, in_, Label4, Command1, Check100, Label18};
    OutputColumn outColumn_{&Label9, out_, &Label10};
    VectorData data_;
};

}  // namespace tv
