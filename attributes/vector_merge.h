// Merging two vector files or plain tables: the merged structure (which
// variables and figures the result has and where each comes from) and the
// merge run (values, geometry, selection, deletion), as plain functions over
// data sets. The window VectorMerge calls them.
#pragma once

#include <string>
#include <vector>

#include "core/attribute_condition.h"
#include "core/not_finite.h"
#include "core/table_file.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// "変数重複のとき": Option4, Option5, Option6.
enum class MergePriority { File1, File2, Separate };
// "図形レコード": Option7 (by figure name), Option11 (attributes only, by a key
// variable), Option8 (every figure on its own).
enum class MergeFigures { ByName, ByKey, Separate };

struct MergedStructure {
    std::vector<std::string> newvalname;  // merged variable names
    std::vector<std::string> newobjname;  // merged figure names
    // Merged index (1-based) of each input variable and figure, by the input's
    // 0-based position; 0 for none (objmap2 in key mode).
    std::vector<int> valmap1, valmap2, objmap1, objmap2;
    int newvaln() const { return static_cast<int>(newvalname.size()); }
    int newobjn() const { return static_cast<int>(newobjname.size()); }
};

// The "i" suffix that makes a clashing name new: before a final "$" (x$ gives
// xi$), else at the end (x gives xi).
std::string WithNameSuffix(const std::string& name);

// Builds the merged structure of the data sets present (null: absent).
// File 1's variables and figures come first, unchanged. File 2's variables
// join the first merged variable of their name under File1/File2 priority, or
// get a new name with the "i" suffix under Separate. File 2's figures join the
// first merged figure of their name (ByName), are appended (Separate; with
// renamed duplicates unless skipNameCheck), or add nothing (ByKey).
// Feedback: "変数名チェック n%" and "図形名チェック n%" over file 2.
MergedStructure NewStructure(const VectorData* d1, const VectorData* d2, MergePriority priority, MergeFigures figures,
                             bool skipNameCheck, const Feedback& progress = {});

struct MergeRunSettings {
    MergePriority priority = MergePriority::File1;
    MergeFigures figures = MergeFigures::Separate;
    bool fillMissing = false;                  // Check1 "欠損値はあるほうで充当"
    std::string keyName;                       // Text13
    std::vector<std::string> deleteVariables;  // List7
    std::vector<std::string> deleteFigures;    // List8
    bool useRange = false;                     // Option10
    std::string x1, x2, y1, y2;                // Text2, Text3, Text4, Text8
    ConditionSettings condition;               // selector Text9, Check3
    std::string outputName;                    // Text10 (only tested for emptiness)
    std::string name1, name2;                  // Text7, Text11 (for the comment)
};

// The checks made before anything changes, in their order. Empty when they
// pass; otherwise the message to show. `nothing` is set when the structure
// holds no variable or no figure (the run ends without a message).
std::string MergeRunCheck(const MergedStructure& s, const MergeRunSettings& settings, bool& nothing);

struct MergeRunResult {
    enum Status {
        Done,     // out holds the result
        Stopped,  // message: the run ends, nothing written (key variable missing,
                  // a value that is not a number, a figure the geometry cannot judge)
        NoneKept,  // every figure dropped: "すべての図形が削除対象になっています．処理は中止します"
    };
    Status status = Done;
    std::string message;  // why the run stopped, for the window to show
    VectorData out;
    // With Done: where each value of `out` was taken, for the writers'
    // refusals to name ("ファイル２の図形 3（b）"): the figure of file 1 or 2
    // whose value it is, its geometry's (k 0) the figure it was copied from.
    // The data sets merged must outlive it.
    FigurePlaces places;
};

// The run over the data sets present and a structure built from them; the
// settings have passed MergeRunCheck. Neither the inputs nor the structure
// change, so the same structure serves any further run. Feedback in the step
// words of the run ("変数3 40%").
MergeRunResult VectorMergeRun(const VectorData* d1, const VectorData* d2, const MergedStructure& s,
                              const MergeRunSettings& settings, const Feedback& progress = {});

namespace merge_text {
inline constexpr const char* kNoOutputName = "書き出すファイル名がありません";
inline constexpr const char* kRangeMissing = "座標範囲を指定してください";
inline constexpr const char* kRangeNotNumber = "座標範囲は半角の数値で指定してください";
inline constexpr const char* kRangeFlat = "座標範囲の最小値と最大値が同じです";
inline constexpr const char* kKeyMissing = "マージのキー変数を指定してください";
inline constexpr const char* kNoKey2 = "ファイル２にキー変数がありません";
inline constexpr const char* kNoKey1 = "ファイル１にキー変数がありません";
inline constexpr const char* kKeyNeedsFile1 =
    "キー変数で属性のみマージするときの図形はファイル１の図形です．ファイル１を読み込んでください";
inline constexpr const char* kNoneKept = "すべての図形が削除対象になっています．処理は中止します";
// How the refusals name the two files.
inline constexpr const char* kFile1 = "ファイル１";
inline constexpr const char* kFile2 = "ファイル２";
}  // namespace merge_text

}  // namespace tv
