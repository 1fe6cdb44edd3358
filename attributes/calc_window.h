// The run and delete buttons that the vector and raster calculators share.
// Each window passes what differs (its data set, its checks, its passes, its
// writer, its re-read) as steps; the order of the checks, the busy button, the
// texts of Label11 and the end of a stopped run are the same in both.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "core/feedback.h"

namespace tv {

// The controls the two handlers use.
struct CalcButtons {
    CommandButton& run;    // Command4 "演算実行"
    CommandButton& erase;  // Command13 "削除実行"
    Label& status;         // Label11
    ListBox& deleteList;   // List5
};

struct CalcRunSteps {
    std::function<bool()> ready;                          // the result file is read
    std::function<std::string()> check;                   // "" or the message
    std::function<bool()> samePath;                       // the boxes still name the file read
    std::function<std::string(const Feedback&)> compute;  // "" or the message; the data set holds the result
    std::function<int(const Feedback&)> write;            // erf of the write (and the data set put in step)
    std::function<void()> afterRun;                       // the re-read after a successful write
};

// Command4: the checks, then the passes and the write with the button busy
// ("実行中"); "処理中止" after a stop, "100% 完了" at the end.
void CalcRunClick(Form& window, const CalcButtons& b, const CalcRunSteps& steps);

struct CalcDeleteSteps {
    std::function<int()> variables;     // of the data set read
    bool emptyListDoesNothing = false;  // else an empty list rewrites the file
    std::function<bool()> ready;
    std::function<bool()> samePath;
    std::function<std::string(const std::vector<std::string>&)> erase;  // "" or the message
    std::function<int(const Feedback&)> write;
    std::function<void()> afterDelete;  // the re-read after the deletion, before " 100% 削除完了"
};

// Command13: deletes the variables of List5 and writes the file.
void CalcDeleteClick(Form& window, const CalcButtons& b, const CalcDeleteSteps& steps);

// Option<code> of the window holds the operation of that code.
OptionButton* CalcOption(const Form& window, int code);

// The code of the first selected option among `codes`; 1 where none is.
int CalcSelectedCode(const Form& window, std::span<const int> codes);

// Places the options of `codes` in their frame, column after column of
// `perColumn`, each `width` wide, from (left, 260).
void PlaceCalcOptions(const Form& window, std::span<const int> codes, int left, int columnStep, int perColumn,
                      int rowStep, int width);

// The message of a run or deletion asked for after the boxes were changed.
inline constexpr const char* kCalcPathChanged = "ファイル名が読込時と異なります．ファイルを読み込んでおいてください";

}  // namespace tv
