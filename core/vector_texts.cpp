/*
 * Builds the two tables of vector-file words, Japanese and English, from the one row table below.
 * Each row names the VectorFileTexts member it fills and gives that member's text in both
 * languages. Make copies one column into a fresh VectorFileTexts. Each accessor builds its table
 * on its first call and keeps it for the rest of the run.
 */
#include "core/vector_texts.h"

namespace tv {

namespace {

using T = VectorFileTexts;

// One word of the tables: a pointer to the member it fills, then that member's Japanese and
// English text.
struct Row {
    std::string T::*field;
    const char* japanese;
    const char* english;
};

// One table, a column per language.
const Row kRows[] = {
    {&T::badType, "ファイルのタイプが正しくありません", "Invalid file type"},
    {&T::badNames, "ベクトルファイルの変数名が正しくありません", "Bad variable name"},
    {&T::noAttribute, "属性変数が最低１個は必要です", "Require at least one variable"},
    {&T::figureBefore, "ベクトルファイルの", "Bad in the "},
    {&T::figureAfter, "番目のデータが正しくありません．", "th data of vector file. "},
    {&T::whatType, "図形タイプ", "Type:"},
    {&T::whatNodes, "ノード数", "Number of nodes:"},
    {&T::cutBefore, "ベクトルファイルの", "The "},
    {&T::cutAfter, "番目のデータが途中で終わっています", "th data of vector file ends before its last field"},
    {&T::coordBefore, "ベクトルファイルの", "Bad coordinate in the "},
    {&T::coordName, "番目のデータ（", "th data ("},
    {&T::coordAfter, "）の座標が正しくありません：", ") of vector file: "},
    {&T::headerCount, "ヘッダ中の全変数の数が正しくありません（属性＋図形構造＋座標）．",
     "Incorrect total number of variables (ordinal, structural and coordinate)"},
    {&T::headerNeed, "個必要です", "個必要です"},
    {&T::duplicateOf, "番目の ", "th "},
    {&T::duplicated, " の図形名が重複しています", " object name is duplicated"},
    {&T::crossing, " の辺が交叉しています", " inter-nodes are crossing"},
    {&T::checking, "Checking ", "Checking "},

    {&T::logFile, "Filename: ", "Filename: "},
    {&T::logType, "File type: ", "File type: "},
    {&T::logComment, "Comment: ", "Comment: "},
    {&T::logName, "番目の変数名：　", "th valiable: "},
    {&T::logStructural, "図形構造関係の変数名：　", "Structural variable name: "},
    {&T::logBadNames, "図形構造関係の変数名が不正です", "Bad structural variable name"},
    {&T::logAttributes, "属性変数の数：　", "Number of variables: "},
    {&T::logFigureType, "番目の図形　タイプ：", "th object Type:"},
    {&T::logFigureName, "  固有名：", "  Name:"},
    {&T::logFigureNodes, "  ノード数：", " Number of nodes:"},
    {&T::logFigureBad, "番目のデータが正しくありません", "th data was bad"},
    {&T::logCutShort, "番目のデータが途中で終わっています", "th data ended before its last field"},
    {&T::logTotal, "ヘッダ中の全変数の数（属性＋図形構造＋座標）：　",
     "Total number of variables (ordinal, structural and coordinate): "},
    {&T::logRequired, "必要な全変数の数（属性＋図形構造＋座標）：　",
     "Required number of variables (ordinal, structural and coordinate): "},
};

// Sets each member named in kRows from the chosen column; a member that has no row would stay an
// empty string, so a new member of VectorFileTexts needs its row here.
VectorFileTexts Make(bool english) {
    VectorFileTexts t;
    for (const Row& row : kRows) t.*row.field = english ? row.english : row.japanese;
    return t;
}

}  // namespace

// A function-local static: built once on the first call (thread-safe under C++11), so the returned
// reference stays valid until the program ends.
const VectorFileTexts& JapaneseVectorTexts() {
    static const VectorFileTexts t = Make(false);
    return t;
}

const VectorFileTexts& EnglishVectorTexts() {
    static const VectorFileTexts t = Make(true);
    return t;
}

}  // namespace tv
