// The refusals of a value that stands for no finite number, which the writers
// do not write (their readers would refuse it): where the figure stands in the
// file it was read from, what the user can do, and the message texts. The
// checks that find such values are in core/vector_write.h (figures) and
// core/raster_write.h (cells).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class VectorData;

// Where a figure stands in a file read: its number and its name there, and
// how the message names that file ("" names none: the figure of the data
// set written, or of the one file read where the two match one for one).
// `variable` names the variable of the file read that holds the value where
// the window names the result's variable after something else (a table's
// column after a key): the message names that one instead, and asks only to
// correct the value, as no name the user gives makes the result's variable
// one of texts.
struct FigurePlace {
    int figure = 0;
    std::string name = {};
    std::string file = {};
    std::string variable = {};
};

// The place in a file read of value k (an attribute 1..valn; 0 for the
// coordinates) of figure j of a result: the figure the value was copied from.
// A figure number of 0 (or an empty function) names figure j of the result
// itself. Windows whose result figures are not the figures read, one for one
// and in order, give one, so that a refusal points where the user can correct
// the value.
using FigurePlaces = std::function<FigurePlace(int j, int k)>;

// How a message names the one file a window read.
inline constexpr const char* kFileRead = "読み込んだファイル";

// The places of a result each of whose values comes from figure
// source(j, k) of `read` (0: none of its figures), named as `file`. `read`
// must outlive the places.
FigurePlaces PlacesIn(const VectorData& read, std::function<int(int j, int k)> source, std::string file = kFileRead);
// The same where every value of result figure j comes from figure
// from[j - 1] of `read`.
FigurePlaces PlacesIn(const VectorData& read, std::vector<int> from, std::string file = kFileRead);

// The place of value k of figure j of d: places(j, k) when it names a
// figure, else figure j of d itself.
FigurePlace PlaceOf(const VectorData& d, int j, int k, const FigurePlaces& places);

// What a refusal asks of the user.
enum class NotFiniteRemedy {
    Correct,        // "値を直してください": a coordinate, or a value whose variable the user cannot rename
    CorrectOrText,  // the value of a numeric variable: correct it, or end the name with "$" to keep it as text
};

// The remedy and the end of every such refusal: "<remedy>．ファイルは書き出していません".
std::string NotFiniteTail(NotFiniteRemedy remedy);

// "[<file>の]図形 j（name）の<what>が数値になりません：<text>　<remedy>．ファイルは書き出していません":
// the refusal of a figure whose coordinate or value is no finite number.
std::string FigureNotFiniteMessage(const FigurePlace& at, std::string_view what, std::string_view text,
                                   NotFiniteRemedy remedy);

// "変数 v（name）　行 r　列 c の値が数値になりません：<text>　<remedy>．ファイルは書き出していません":
// the refusal of a raster cell of a numeric variable (a name not ending in
// "$") whose text stands for a number that is not finite. Rows count from the
// south, as in the data set. The remedy offers the "$" only to a variable
// whose name does not end in one already.
std::string CellNotFiniteMessage(int v, std::string_view name, long long row, long long column, std::string_view text);

}  // namespace tv
