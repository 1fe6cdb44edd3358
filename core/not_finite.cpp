/*
 * Finds where a refused value stands in a file read and builds the Japanese refusal messages for
 * values that are no finite number. PlacesIn wraps a mapping from a result figure to a figure of
 * `read` into a FigurePlaces function, and PlaceOf falls back to the result's own figure when that
 * mapping names none. Both message builders end with NotFiniteTail.
 */
#include "core/not_finite.h"

#include <memory>
#include <utility>

#include "core/numform.h"
#include "core/vector_data.h"

namespace tv {

FigurePlaces PlacesIn(const VectorData& read, std::function<int(int j, int k)> source, std::string file) {
    // `read` is captured by reference, so it must outlive every copy of the returned function.
    return [&read, source = std::move(source), file = std::move(file)](int j, int k) {
        FigurePlace at;
        const int f = source(j, k);
        // A source number outside 1..objn leaves figure 0, which PlaceOf takes as naming no
        // figure.
        if (f < 1 || f > read.objn()) return at;
        at.figure = f;
        at.name = read.objname(f);
        at.file = file;
        return at;
    };
}

FigurePlaces PlacesIn(const VectorData& read, std::vector<int> from, std::string file) {
    // Shared, so that copies of the places do not copy the list.
    auto list = std::make_shared<const std::vector<int>>(std::move(from));
    return PlacesIn(
        read,
        [list](int j, int) {
            // j counts from 1: with the list {4, 7}, j = 2 gives 7, and j = 3 or j = 0 gives 0.
            return j >= 1 && static_cast<std::size_t>(j) <= list->size() ? (*list)[static_cast<std::size_t>(j - 1)] : 0;
        },
        std::move(file));
}

FigurePlace PlaceOf(const VectorData& d, int j, int k, const FigurePlaces& places) {
    if (places) {
        FigurePlace at = places(j, k);
        if (at.figure > 0) return at;
    }
    return FigurePlace{j, std::string(d.objname(j))};
}

std::string NotFiniteTail(NotFiniteRemedy remedy) {
    std::string m = remedy == NotFiniteRemedy::CorrectOrText
                        ? "値を直すか，文字として残すには変数名の末尾を $ にしてください"
                        : "値を直してください";
    m += "．ファイルは書き出していません";
    return m;
}

std::string FigureNotFiniteMessage(const FigurePlace& at, std::string_view what, std::string_view text,
                                   NotFiniteRemedy remedy) {
    std::string m = at.file;
    // "の" joins only a named file; with an empty file the message begins with "図形".
    if (!m.empty()) m += "の";
    m += "図形";
    AppendNumberText(m, at.figure);
    m += "（";
    m += at.name;
    m += "）の";
    m += what;
    m += "が数値になりません：";
    m += text;
    m += "　";
    m += NotFiniteTail(remedy);
    return m;
}

std::string CellNotFiniteMessage(int v, std::string_view name, long long row, long long column, std::string_view text) {
    std::string m = "変数";
    AppendNumberText(m, v);
    m += "（";
    m += name;
    m += "）　行";
    AppendNumberText(m, static_cast<double>(row));
    m += "　列";
    AppendNumberText(m, static_cast<double>(column));
    m += " の値が数値になりません：";
    m += text;
    m += "　";
    // A name that already ends in "$" is asked only to correct the value.
    m += NotFiniteTail(IsTextVariable(name) ? NotFiniteRemedy::Correct : NotFiniteRemedy::CorrectOrText);
    return m;
}

}  // namespace tv
