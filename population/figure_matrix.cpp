/*
 * Reads a figure-matrix text file into a square table over the figures of a vector data set,
 * copying its heading line to a work file on the way. Each column heading is mapped once to a
 * figure number through a name lookup where the first figure of a name wins. Each data row then
 * costs one lookup of its row heading and a pass over the mapped columns.
 */
#include "population/figure_matrix.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/variables.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// An empty line counts as blank too. Only spaces and tabs are blank, so a line holding any other
// character, a carriage return among them, is read as a row.
bool BlankLine(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

std::string LineCountMessage(const std::string& path, long long line, std::size_t values, int g) {
    std::string m = "図形行列ファイル " + path + " の";
    AppendNumberText(m, static_cast<double>(line));
    m += "行目の値の数が";
    AppendNumberText(m, static_cast<double>(values));
    m += "個です．列見出しの図形の数（";
    AppendNumberText(m, g);
    m += "個）と同じ数の値が必要です";
    return m;
}

std::string ValueMessage(const std::string& path, long long line, const std::string& heading, const std::string& text) {
    std::string m = "図形行列ファイル " + path + " の";
    AppendNumberText(m, static_cast<double>(line));
    m += "行目，列 " + heading + " の値が数値ではありません：" + text;
    return m;
}

}  // namespace

RunStatus ReadFigureMatrix(const std::string& path, const VectorData& figures, double fill, SquareTable& t,
                           const std::string& headWork) {
    t = SquareTable();
    // A work file, headWork among them, is refused as input before the heading is copied, since
    // the copy is written to headWork.
    if (SameFile(path, headWork) || IsWorkFile(path)) return RunStatus::Stop(WorkFileInputMessage(path, headWork));
    NoteFileTaken(path);
    // Messages name the file as the user chose it in its folder.
    const std::string shown = std::filesystem::path(path).filename().string();
    TextReader in;
    if (!in.open(path)) return RunStatus::Stop(CannotOpenMessage(shown));
    std::string line;
    if (!in.readLine(line)) return RunStatus::Stop("図形行列ファイル " + shown + " に見出しの行がありません");
    {
        // The heading copy is committed before any row is read; a failed commit stops with t still
        // empty.
        TextWriter head(WorkPath(headWork));
        head.writeLine(line);
        if (!head.commit()) return RunStatus::Stop(CannotWriteMessage(headWork));
    }

    const int n = figures.objn();
    if (std::string m = TableSizeMessage(n); !m.empty()) return RunStatus::Stop(m);
    // Figure of each name: the first of that name.
    NameLookup figureOf(NameLookup::Keep::First, static_cast<std::size_t>(n));
    for (int j = 1; j <= n; ++j) figureOf.add(figures.objname(j), j);

    const std::vector<std::string> headings = SplitLine(line);
    // g counts the column headings after the corner field. column[0] is unused, and a 0 entry
    // marks a heading that names no figure.
    const int g = static_cast<int>(headings.size()) - 1;
    std::vector<int> column(headings.size(), 0);
    for (int c = 1; c <= g; ++c) column[static_cast<std::size_t>(c)] = figureOf(headings[static_cast<std::size_t>(c)]);

    SquareTable read(n, fill);
    long long number = 1;
    while (in.readLine(line)) {
        ++number;
        if (BlankLine(line)) continue;
        const std::vector<std::string> fields = SplitLine(line);
        if (static_cast<int>(fields.size()) != g + 1)
            return RunStatus::Stop(LineCountMessage(shown, number, fields.size() - 1, g));
        // The field count was already checked even for a row whose heading names no figure; that
        // row is then passed over.
        const int r = figureOf(fields[0]);
        if (r == 0) continue;
        double* row = read.row(r);
        for (int c = 1; c <= g; ++c) {
            const int k = column[static_cast<std::size_t>(c)];
            if (k == 0) continue;
            const std::string& text = fields[static_cast<std::size_t>(c)];
            double v = 0;
            if (!text.empty() && !StrictNumber(text, v))
                return RunStatus::Stop(ValueMessage(shown, number, headings[static_cast<std::size_t>(c)], text));
            // Figures are numbered from 1 and row slots from 0. A later row or column of the same
            // figure overwrites the earlier value.
            row[k - 1] = v;
        }
    }
    // t receives the table only here, so every stop above leaves it empty.
    t = std::move(read);
    return RunStatus::Done();
}

}  // namespace tv
