// VectorIn1: "ベクトル図形のマウス入力", the settings window of mouse
// digitising: the vector file to create or extend, the background raster,
// the attribute names and the three size limits that the editor VectorIn
// reads when it loads.
#pragma once

#include <string>

#include "core/run_status.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

// The memory estimate of the limits, in MB: Int(a) × Int(b) × Int(c) × 32 /
// 10^6 cut to one decimal, in single precision. Texts are read by their
// leading number, so a text that is not a number counts as 0.
float MemoryEstimateMB(const std::string& objects, const std::string& nodes, const std::string& parts);
// " 1" plus the number of commas, as the name count shows it.
std::string NameCountText(const std::string& names);

// The header rules of this window's check of an existing file: a header
// record written inside double quotes without them (a header whose first
// name alone is quoted, as a name holding a comma is written, is split as
// it stands), fields in lower case; the
// first field containing "type$" ends the attribute names, and the field
// after it must contain "name$". Gives the attribute count, or 0 with the
// message for a header that does not pass.
int ConfirmHeaderValn(const std::string& headerLine, std::string& message);

// This window's check of an existing (trailing-comma free) vector file: the
// header rules above, the figures sized without testing their types (a type
// other than "area" and "tree" takes its count as its node count), no log,
// the header width taken as it stands. Stops with the message of a file that
// does not pass.
RunStatus ConfirmFileSize(const std::string& filename, VectorSize& size);

class VectorIn1 : public Form {
public:
    VectorIn1();
    void Form_Load() override;

    void Command2_Click();  // "ファイル名確定"
    void Text2_Change();
    void MemoryEstimate();
    void Command1_Click();  // "マウス入力へ"
    void Command5_Click();  // "終了"
    // The editor has saved its figures into `path`: where that is the file
    // confirmed last and still named, Label18 shows what the confirmation of
    // an existing file shows.
    void FileSaved(const std::string& path);

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label11, Label12,
                Label13, Label14, Label15, Label16, Label20, Label10, Label17, Label18, Label19)
    TV_FILE_SLOT(vector_, Drive1, Dir1, File1, Text7)
    OutputColumn vectorColumn_{&Label3, vector_, &Label4};
    TV_FILE_SLOT(background_, Drive2, Dir2, File2, Text11)
    OutputColumn backgroundColumn_{&Label5, background_, &Label6};
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(TextBox, Text2, Text1, Text3, Text4)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(CommandButton, Command1, Command5)

    // The vector file chosen (Dir1, "/", Text7) and the background raster
    // (Dir2, "/", Text11; empty when Text11 is empty).
    std::string VectorPath() const;
    std::string BackgroundPath() const;

    int erf = 0;

private:
    void layout();
    // The vector file confirmed last, whose attribute names Text2 holds.
    std::string confirmed_;
};

}  // namespace tv
