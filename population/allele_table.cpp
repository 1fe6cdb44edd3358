/*
 * Reads the allele count table into AlleleLine records, checking the header's field count and each
 * data line's ploidy and two counts as it goes, and stops with a message on the first bad line.
 * FormLoci then groups those lines by locus name through category(), which fixes the locus order
 * and limit. It sums each locus's counts and refuses loci whose source counts are zero or too
 * large for an int. ReadAlleleTable must fill the table before FormLoci uses it.
 */
#include "population/allele_table.h"

#include <climits>
#include <unordered_map>

#include "core/category.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"

namespace tv {

namespace {

constexpr int kFields = 5;

// "ファイル name の n 行目" as the messages start.
std::string LineText(const std::string& shownName, long long line) {
    std::string m = "ファイル " + shownName + " の";
    AppendNumberText(m, static_cast<double>(line));
    return m + " 行目";
}

// A whole number from lo to hi.
bool WholeIn(const std::string& text, long long lo, long long hi, long long& v) {
    return WholeNumberText(text, v) && v >= lo && v <= hi;
}

}  // namespace

RunStatus ReadAlleleTable(const std::string& path, const std::string& shownName, AlleleTable& out) {
    out = AlleleTable{};
    NoteFileTaken(path);
    FieldReader r;
    if (!r.open(path)) return RunStatus::Stop(CannotOpenMessage(shownName));
    // One line's fields: the first kFields + 1 are kept, the rest counted.
    std::vector<std::string> f;
    // Counts every field of the line, including those beyond the kept ones, so an overlong line is
    // detected.
    int count = 0;
    auto readLine = [&] {
        f.clear();
        count = 0;
        std::string field;
        while (r.next(field)) {
            if (++count <= kFields + 1) f.push_back(field);
            if (r.endedLine()) break;
        }
    };
    // A file with no bytes at all has no header line to read.
    if (r.eof()) return RunStatus::Stop("ファイル " + shownName + " にデータがありません");
    readLine();
    if (count != kFields) return RunStatus::Stop(LineText(shownName, 1) + "（変数名）に5つの項目がありません");
    out.locusColumn = f[1];
    long long line = 1;
    while (!r.eof()) {
        ++line;
        readLine();
        // A blank line reads as a single empty field.
        if (count == 1 && f[0].empty()) return RunStatus::Stop(LineText(shownName, line) + "が空行です");
        if (count != kFields) return RunStatus::Stop(LineText(shownName, line) + "に5つの項目がありません");
        AlleleLine a;
        if (!WholeIn(f[0], 1, kMaxPloidy, a.ploidy))
            return RunStatus::Stop(LineText(shownName, line) + "の個体あたりゲノム数は1から" +
                                   PlainText(static_cast<double>(kMaxPloidy)) + "までの整数にしてください：" + f[0]);
        const char* const names[] = {"母集団発見数", "移住先発見数"};
        // Pointers let one loop check and store both counts.
        long long* counts[] = {&a.a, &a.b};
        for (int i = 0; i < 2; ++i) {
            // Fields 3 and 4 (0-based) hold the source and destination counts.
            const std::string& t = f[static_cast<std::size_t>(3 + i)];
            if (!WholeIn(t, 0, kMaxAlleleCount, *counts[i]))
                return RunStatus::Stop(LineText(shownName, line) + "の" + names[i] + "は0から" +
                                       PlainText(static_cast<double>(kMaxAlleleCount)) + "までの整数にしてください：" +
                                       t);
        }
        // Moved only after every check passed, so the kept fields are no longer needed.
        a.locus = std::move(f[1]);
        a.allele = std::move(f[2]);
        out.lines.push_back(std::move(a));
    }
    // A header with no data lines after it.
    if (out.lines.empty()) return RunStatus::Stop("ファイル " + shownName + " に遺伝子のデータがありません");
    return RunStatus::Done();
}

RunStatus FormLoci(const AlleleTable& table, std::vector<Locus>& loci, const Feedback& feedback) {
    loci.clear();
    // Kept so the feedback can show it again once category() has posted its progress texts.
    const std::string before = feedback.shown();
    Categories c;
    const CategoryResult cr = category(
        table.locusColumn, static_cast<int>(table.lines.size()),
        [&table](int i) -> std::string_view { return table.lines[static_cast<std::size_t>(i - 1)].locus; }, c, kMaxLoci,
        feedback, "");
    feedback(cr.tooMany ? "カテゴリ過多" : before);
    if (!cr) return cr;

    std::unordered_map<std::string, int> index;
    loci.resize(static_cast<std::size_t>(c.categnum));
    for (int i = 0; i < c.categnum; ++i) {
        // categtype also counts from 1.
        loci[static_cast<std::size_t>(i)].name = c.categtype(i + 1);
        index.emplace(c.categtype(i + 1), i);
    }
    for (std::size_t j = 0; j < table.lines.size(); ++j) {
        const AlleleLine& a = table.lines[j];
        Locus& l = loci[static_cast<std::size_t>(index.at(a.locus))];
        l.lines.push_back(static_cast<int>(j));
        l.n += a.a;
        l.m += a.b;
        // Overwritten on each line, so the locus keeps the ploidy of its last line.
        l.ploidy = a.ploidy;
        l.alleleNames += " " + a.allele;
    }
    for (const Locus& l : loci) {
        if (l.n == 0) return RunStatus::Stop("遺伝子座 " + l.name + " の母集団発見数がすべて0です");
        // Each line may hold up to 1e9, so the long long sums can pass INT_MAX: three lines of 1e9
        // sum to 3e9.
        if (l.n > INT_MAX || l.m > INT_MAX)
            return RunStatus::Stop("遺伝子座 " + l.name + " の発見数の合計が" + PlainText(INT_MAX) + "を超えます");
    }
    return RunStatus::Done();
}

}  // namespace tv
