/*
 * Turns three static tables into one text set per language and formats messages from them.
 * MakeTexts walks the caption, text and line tables, takes the Japanese or the English column of
 * each row into a PatternTexts, and sets the few language-tied behaviours. TextsOf builds both
 * sets once and hands out references that live until the program exits, which matters because each
 * window keeps only a reference to its set. Fill puts names into the "%1", "%2", ... placeholders.
 * SaveFailedText and SearchFileFailedText first choose a refusal text by what stands at the path,
 * then fill in the path.
 */
#include "invasion/pattern_texts.h"

#include "core/file_common.h"
#include "core/read_file.h"
#include "core/variables.h"

namespace tv {

namespace {

using T = PatternTexts;

// The Japanese refusals of a species choice, in the words every window uses
// for its variable boxes.
const std::string kNoSpecies = ChooseVariableMessage("解析外来種", "解析外来種（変数）");
// "%1" is passed in place of a species name, so the message keeps a placeholder that is filled
// only when a particular species is refused.
const std::string kSpeciesNotRead = VariableNotReadMessage("解析外来種", "%1");
const std::string kTargetNotRead = VariableNotReadMessage("予測対象種", "%1");
// Each save refusal is a shared prefix followed by "%1", so Fill appends the log file's path at
// the end. These strings are defined above kTexts, and namespace-scope objects in one file are
// initialized in order of definition, so their c_str() pointers are ready when kTexts is built.
const std::string kSaveFailed = std::string(kCannotWriteText) + "%1";
const std::string kSaveHeld = std::string(kFolderHeldText) + "%1";
const std::string kSaveNotMade = std::string(kCannotMakeText) + "%1";
const std::string kSaveNoFolder = std::string(kNoFolderText) + "%1";

// Each row is a control name, then its Japanese and English caption. The "" row captions the
// window itself. A null column adds no pair for that language, so the window's constructor sets no
// caption on that control. Here English leaves Command9 alone, and that window hides the button
// anyway because its otherWindow is empty.
const std::vector<PatternCaptionRow> kCaptions = {
    {"", "外来生物侵入順序解析", "Predicting future from past expansions"},
    {"Label1", "外来生物の分布拡大パターン解析",
     "Supervised forecasting of the range expansion of alien species by early-late relationship"},
    {"Label15", "侵入順序の一対比較による", "File: species as variable in vector file format"},
    {"Label16",
     "多種の外来生物の侵入順序を，地域間の全ての組み合わせのなかでどちらが早いか，の１対比較表をもとに解析します．",
     "Power in weight calculation:"},
    {"Label5", "データ：初記録の年，または 未分布，分布（時期不明），不明",
     "Data for regions: numerical first observation date, or key-words as Arrived, NotYetArrived, Unknown"},
    {"Label9", "ステップ１：ファイル読み込み", "Step1: Read file"},
    {"Label6", "データファイル（ベクトル・ファイル）　", "Data file name (vector format)"},
    {"Label2", "ファイル名", "File name"},
    {"Command1", "ファイル読込", "Read"},
    {"Check100", "ベクトルファイルのチェックを省略", "skip vector file format chek"},
    {"Label10", "ステップ２：変数を選択", "Step2: Variables and options"},
    {"Label3", "変数", "Variables"},
    {"Command2", "→", "-->"},
    {"Command3", "←", "<--"},
    {"Label4", "解析外来種（変数）", "Training and target species"},
    {"Frame4", "予測対象種（解析種にも入れる）", "Target species (whole list too)"},
    {"Command7", "↓", "select target species"},
    {"Check2", "予測対象種がないときにデータ再現性をweightとする",
     "Automatic weight for the case without target species"},
    {"Label12", "Weight指数：当たり比率", "Similarity"},
    {"Label13", "サンプル数", "N of samples"},
    {"Check4", "探索", "examine weight"},
    {"Label20", "学習地域/全地域比(1-0)", "Training regions / all (1-0)"},
    {"Check5", "信頼性評価", "Reliability"},
    {"Label19", "繰り返し数", "iteration"},
    {"Check1", "有効地域ペア数の種合計が少ない地域は固有ベクトル計算から除外",
     "Exclude regions with limited number of vaiable species"},
    {"Label8", "以下は除く", "excluding limit "},
    {"Frame1", "類似度・距離の出力", "Output similarity dissimilarity matrix"},
    {"Option1", "なし", "none"},
    {"Option2", "距離", "distance"},
    {"Option3", "類似度", "similarity"},
    {"Frame2", "欠損する組合せの扱い", "Missing value in early-late matrix"},
    {"Option5", "全体の平均", "average in matrix"},
    {"Option4", "行ごとに補正", "average in row"},
    {"Frame3", "１対比較表の出力", "Output early-late matrix"},
    {"Option7", "なし", "none"},
    {"Option6", "詳細", "detailed"},
    {"Check3", "ベクトルファイルへの出力", "Add prediction to source file"},
    {"Command4", "実　行", "G  O"},
    {"Label17", "保存ファイル名", "File name to save log"},
    {"Command8", "消去", "Clear"},
    {"Command6", "計算ログ保存", "Save log"},
    {"Command5", "終了", "Exit"},
    {"Command9", "English version", nullptr},
};

// Each row names a PatternTexts field through a pointer to member. Both columns must be non-null:
// MakeTexts assigns them straight to a std::string, unlike the caption and line rows. An empty
// column is still valid. For example, English otherWindow "" hides the other-language button, and
// Japanese noTrialValue "" leaves the trial columns empty where English writes "null".
const std::vector<PatternTextRow> kTexts = {
    {&T::logFileDefault, "計算記録.csv", "log.csv"},
    {&T::otherWindow, "PatternCastE", ""},

    {&T::readBusy, "読込中", "Reading"},
    {&T::readIdle, "ファイル読込", "Read"},
    {&T::readDone, "100 % 完了", "100 % complete"},

    {&T::runBusy, "実行中", "Running"},
    {&T::runIdle, "実行", "G  O"},
    {&T::runDone, "100% 終了", "100% complete"},
    {&T::weightProgress, "Weight計算", "Weight"},
    {&T::weightDone, "Weight計算終了", "Weight calculation end"},
    {&T::reliabilityTrial, "信頼性試行", "reliability trial"},
    {&T::connectivity, "連結性", "Connectivity"},

    {&T::missingValue, "Missing value is considered to be Unknown", "Missing value is considered to be Unknown"},
    {&T::connectivityFailed, "共通種のない地域の対があります", "There are less-connective regions"},
    {&T::connectivityTitle, "  ", "Tovelari"},
    {&T::badValue, "地域 %1 の種 %2 の値「%3」は年でもキーワード（未分布，分布，不明）でもありません",
     "The value \"%3\" of species %2 in region %1 is neither a year nor a keyword (Arrived, NotYetArrived, Unknown)"},
    {&T::badNumberBox, "「%1」には半角の数値を入れてください", "Enter a half-width number in \"%1\""},
    {&T::badTrials, "「繰り返し数」は1以上にしてください", "\"iteration\" must be a whole number of 1 or more"},
    {&T::allExcluded, "除外の条件ですべての地域が除かれました", "The exclusion leaves no region"},
    {&T::noRegions, "ファイルに地域（図形）がありません", "The file holds no region (figure)"},
    {&T::readFirst, kReadFirstMessage, "Read a data file first"},
    {&T::noSpecies, kNoSpecies.c_str(),
     "Choose the training and target species (select each in \"Variables\" and press the \"-->\" of \"Training "
     "and target species\")"},
    {&T::speciesNotRead, kSpeciesNotRead.c_str(),
     "Training and target species %1 is not a variable of the file read. Choose it again from \"Variables\""},
    {&T::targetNotRead, kTargetNotRead.c_str(),
     "Target species %1 is not a variable of the file read. Choose it again from \"Variables\""},
    {&T::targetNotChosen,
     "予測対象種 %1 を解析外来種にも入れてください（変数リストで選んで「解析外来種（変数）」の「→」を押します）",
     "Put target species %1 into \"Training and target species\" too (select it in \"Variables\" and press the "
     "\"-->\" of \"Training and target species\")"},
    {&T::infiniteWeight, "「%1」が負のとき，予測対象種と同順序の地域ペアがない種 %2 のweightは無限大になります",
     "With a negative \"%1\", species %2, which agrees with the target species on no pair of regions, weighs "
     "infinitely"},
    {&T::badSearchName, "探索結果のファイル名 %1 にはフォルダが含まれています",
     "The weight-search file name %1 holds a folder"},
    {&T::searchFileFailed,
     "ファイルに書き込めません．ファイルは元のままです．このファイルと，起動したフォルダを書き込めるようにしてください："
     "%1",
     "Cannot write the file %1; it is as it was. Make it and the folder the program was started from writable"},
    {&T::searchFileHeld, "ファイルを作れません．その名前のフォルダがあります．そのフォルダを移してください：%1",
     "Cannot make the file %1: a folder holds that name. Move the folder"},
    {&T::searchFileNotMade, "ファイルを作れません．起動したフォルダを書き込めるようにしてください：%1",
     "Cannot make the file %1. Make the folder the program was started from writable"},
    {&T::saveFailed, kSaveFailed.c_str(),
     "Cannot write the log file %1; it is as it was. Make the file and its folder writable, or choose another name "
     "or folder"},
    {&T::saveHeld, kSaveHeld.c_str(),
     "Cannot make the log file %1: a folder holds that name. Choose another name or folder, or move that folder"},
    {&T::saveNotMade, kSaveNotMade.c_str(),
     "Cannot make the log file %1. Make its folder writable, or choose another name or folder"},
    {&T::saveNoFolder, kSaveNoFolder.c_str(),
     "Cannot make the log file %1: its folder does not exist. Make the folder, or choose another folder"},
    {&T::boxHitRatio, "Weight指数：当たり比率", "Similarity"},
    {&T::boxSamples, "サンプル数", "N of samples"},
    {&T::boxTraining, "学習地域/全地域比(1-0)", "Training regions / all (1-0)"},
    {&T::boxThreshold, "以下は除く", "excluding limit"},
    {&T::boxTrials, "繰り返し数", "iteration"},

    {&T::title, "外来生物の侵入順序解析",
     "Supervised forecasting of the range expansion of alien species by early-late relationship"},
    {&T::fileLine, "ファイル名： ", "File name: "},
    {&T::dateLine, "計算年月日： ", "Date of calculation: "},
    {&T::speciesHeading, "解析に使った種 ", "Species analyzed (training and target)"},
    {&T::targetLine, "予測対象種：", "Target species:"},
    {&T::reproducibilityLine, "データ再現性をweightに", "Automatic weight for the case without target species"},
    {&T::exponentsX, "weight指数：当たり比：", "Power in weight calculation for similarity:"},
    {&T::exponentsY, "　　サンプル数：", "   number of samples:"},
    {&T::targetWeightHeading, "予測対象種 ", "Target species "},
    {&T::targetWeightColumns, "種,予測weight・類似度 ", "Species, weight by similarity"},
    {&T::relativeWeights, "weightは最大値を1とした相対値（最大値の常用対数：%1）",
     "Weights relative to the largest (log10 of the largest: %1)"},
    {&T::reproducibilityColumns, "種, 　データ再現性 log(同一データが繰り返し得られる確率)",
     "Species, log(probability to obtain same data by resumpling)"},
    {&T::distanceHeading, "距離行列　 １－同順序地域ペア数／有効地域ペア数　（有効地域ペア数ゼロのとき－１）",
     "Dissimilarity:  1-similarity(number of same value/number of all elements)"},
    {&T::similarityHeading, "類似度行列　　同順序地域ペア数／有効地域ペア数　（有効地域ペア数ゼロのとき－１）",
     "Similarity: number of same value/number of all elements"},
    {&T::validPairsHeading, "類似度・距離計算の　有効地域ペア数（先／後の関係が確実なもの）",
     "Number of viable pairs in early-late relation）"},
    {&T::regionsBefore, "当初対象地域数：", "Number of regions:"},
    {&T::regionsKept, "条件合致地域数：", "Number of regions finally used:"},
    {&T::scoreHeading, "地域のスコア：　値が大きいほど侵入が遅い",
     "Score for region (large value means late infestation)"},
    {&T::scoreColumns, "地域名,固有ベクトル,多項ゆらぎ試行平均,試行標準偏差",
     "Region, Eigenvector, Average in fluctuation trials, Std in trials"},
    {&T::forecastHeading, "種ごとの相関係数と侵入予測", "Correlation coefficient and predicted infestation date"},
    {&T::speciesName, "種名：　", "Species: "},
    {&T::meanSpread, "試行標準偏差の地域平均: ", "Average in STD of fluctuation tryal: "},
    {&T::trainingR, "相関係数（training地域のみ）:", "Correlation coefficient of infestation date (training region):"},
    {&T::validationR,
     "相関係数（validation予測地域のみ）:", "Correlation coefficient of infestation date (validation region):"},
    {&T::combinedR, "相関係数（training地域とvalidation予測地域）:",
     "Correlation coefficient of infestation date (training & validation region):"},
    {&T::regionCount, "  地域数：", "   Number of regions:"},
    {&T::lineStart, "推定侵入年＝", "Predicted infestation date ="},
    {&T::lineScore, "×地域スコア", " x region score"},
    {&T::linePlus, " +", " +"},
    {&T::targetColumnsFitted, "地域名, 教師データ侵入状況, 推定侵入年, 実侵入状況,  試行ゆらぎSD",
     "Region, Training data, Estimated infestation date, Actual infestation date, SD of fluctuation trial"},
    {&T::targetColumnsUnfitted, "地域名, 教師データ侵入状況, 侵入時期の相対値, 実侵入状況,  試行ゆらぎ",
     "Region, Training data, Relative infestation date, Actual infestation date, SD of fluctuation trial"},
    {&T::otherColumns, "地域名, 侵入状況, 推定侵入年", "Region, Infestation date, Predicted infestation date"},
    {&T::closingRemark, "気候などによる制限は考慮していません．", "Climatic limit was not considered"},
    {&T::noTrialValue, "", "null"},
    {&T::matrixHeading, "計算に使う行列（欠損値を補間済み）：", "Matrix for calculation (adjusted):"},
    {&T::matrixCorner, "地域", "地域"},

    {&T::unpredictable, "推定不能", "Unpredictable"},
    {&T::countVariable, "星取行列の非欠損値数", "Number of viable pairs of early-late relation"},
    {&T::scoreVariable, "侵入時期の相対スコア", "Relative infestation date"},
    {&T::forecastPrefix, "予測年_", "Predicted_"},
    {&T::searchFileLine, "ファイル名： ", "File name: "},
    {&T::searchDateLine, "　　計算年月日： ", "  Date of calculation: "},
    {&T::searchRecordLabel, "種名，当たり比weight，サンプル数weight，training相関係数，validation相関係数，全相関係数",
     "Species, power for similarity,  power for number of sanples, correlation coefficient for training region, "
     "those in validation region, those in whole data (training & validation)"},
    {&T::searchStatusLabel, "種名，当たり比weight，サンプル数weight，全相関係数",
     "Species, power for similarity,  power for number of sanples,correlation coefficient for training & "
     "validation regions"},
    {&T::searchSuffix, "WeightTest.csv", "WeightTest.csv"},
};

// Lines that one language writes and the other leaves out.
const std::vector<PatternLineRow> kLines = {
    {&T::noWeightLine, "予測対象種やweightなし", nullptr},
    {&T::notEstimableLine, "侵入年は推定不能でした", nullptr},
};

// Copies every text, so the result owns its strings and does not depend on the tables' pointers
// after it returns.
PatternTexts MakeTexts(PatternLanguage language) {
    const bool english = language == PatternLanguage::English;
    // Returns the chosen column's pointer unchanged, which can be null for caption and line rows.
    auto pick = [&](const char* ja, const char* en) { return english ? en : ja; };
    PatternTexts t;
    for (const PatternCaptionRow& row : kCaptions)
        if (const char* c = pick(row.japanese, row.english)) t.captions.emplace_back(row.control, c);
    // Assigns through the row's member pointer; a null column here would be passed to a
    // std::string assignment.
    for (const PatternTextRow& row : kTexts) t.*row.field = pick(row.japanese, row.english);
    // A null column leaves the optional empty, and that language writes no such line. English has
    // neither noWeightLine nor notEstimableLine, while Japanese has both.
    for (const PatternLineRow& row : kLines)
        if (const char* c = pick(row.japanese, row.english)) t.*row.field = c;
    // These behaviours follow the language, not a table row. English, for instance, starts each
    // run without the earlier run's trial values, because Command4 passes the previous trials only
    // when keepsEarlierTrials is set.
    t.combinedNeedsValidation = english;
    t.keepsEarlierTrials = !english;
    // The vector-file checker and reader speak the same language as the window that reads.
    t.fileTexts = english ? &EnglishVectorTexts() : &JapaneseVectorTexts();
    return t;
}

}  // namespace

// The tables themselves, unformatted, as namespace-scope objects valid for the whole run.
const std::vector<PatternCaptionRow>& PatternCaptionRows() { return kCaptions; }
const std::vector<PatternTextRow>& PatternTextRows() { return kTexts; }
const std::vector<PatternLineRow>& PatternLineRows() { return kLines; }

// Function-local statics are built on the first call, and C++ makes that initialization happen
// once even with concurrent callers. The first call of either language builds both sets, and the
// references returned stay valid until exit.
const PatternTexts& TextsOf(PatternLanguage language) {
    static const PatternTexts japanese = MakeTexts(PatternLanguage::Japanese);
    static const PatternTexts english = MakeTexts(PatternLanguage::English);
    // Any value other than English yields the Japanese set.
    return language == PatternLanguage::English ? english : japanese;
}

// Used as the default window's texts. PatternCastE's constructor uses EnglishTexts.
const PatternTexts& JapaneseTexts() { return TextsOf(PatternLanguage::Japanese); }
const PatternTexts& EnglishTexts() { return TextsOf(PatternLanguage::English); }

// ByWriteTarget picks one of the four texts in the order file there, folder holding the name, none
// made, folder missing. Fill then puts the path in place of "%1".
std::string SaveFailedText(const PatternTexts& t, const std::string& path) {
    return Fill(std::string(ByWriteTarget(path, t.saveFailed, t.saveHeld, t.saveNotMade, t.saveNoFolder)), {path});
}

// The search table has no text for a missing folder, so the fourth case reuses searchFileNotMade.
// Command4 refuses a search name holding '/' before this text is needed.
std::string SearchFileFailedText(const PatternTexts& t, const std::string& path) {
    return Fill(std::string(ByWriteTarget(path, t.searchFileFailed, t.searchFileHeld, t.searchFileNotMade,
                                          t.searchFileNotMade)),
                {path});
}

// Scans the pattern once, copying each byte unless it is '%' followed by a digit 1 to 9 whose
// argument exists. For example, Fill("地域 %1 の種 %2", {"A", "B"}) gives "地域 A の種 B". Fill("%3",
// {"A"}) keeps "%3" as written, and "%10" becomes the first argument followed by "0". Inserted
// text is not scanned again, so a path containing "%1" comes out unchanged.
std::string Fill(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    // The result is at least as long as the pattern, less two bytes per placeholder replaced by a
    // shorter argument, so the pattern's size is a fair first capacity.
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            // Converts "%1" to index 0, so k ranges from 0 to 8 and placeholders beyond the ninth
            // cannot be expressed.
            const std::size_t k = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (k < args.size()) {
                out += *(args.begin() + k);
                // Skips the digit; the loop's own increment then moves past it.
                ++i;
                continue;
            }
        }
        // Japanese patterns pass through byte by byte. In UTF-8, no byte of a multi-byte character
        // equals '%', so such text never looks like a placeholder.
        out += c;
    }
    return out;
}

}  // namespace tv
