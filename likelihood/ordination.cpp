#include "likelihood/ordination.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/category.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "likelihood/likelihood_files.h"
#include "platform/textfile.h"

namespace tv {

ComparisonSize ComparisonTableSize(const std::string& file, const Feedback& feedback) {
    ComparisonSize out;
    std::vector<std::string>& log = out.log;
    log.push_back("Filename: " + file);
    FieldReader r;
    std::string header;
    if (r.open(file) && r.restOfLine(header)) {
        header = AsciiLower(header);
        PassThroughHeaderWork(header);
        const std::vector<std::string> names = SplitLine(header);
        for (std::size_t i = 0; i < names.size(); ++i)
            log.push_back(NumberPrint(static_cast<double>(i + 1)) + "番目の変数名：　" + names[i]);
        out.valn = static_cast<int>(names.size());
    }
    log.push_back("属性変数の数：　" + NumberPrint(out.valn));
    if (out.valn == 0) {
        out.ok = false;
        out.message = "変数が最低１個は必要です";
        log.push_back(out.message);
        TextWriter w;
        if (w.open(WorkPath(kVectorLog))) {
            for (const std::string& l : log) w.writeLine(l);
            w.commit();
        }
        return out;
    }
    long long fields = 0;
    std::string_view raw;
    while (r.nextRaw(raw)) {
        if (fields++ % out.valn == 0) {
            ++out.objn;
            if ((out.objn & 1023) == 0) feedback.yield();
        }
    }
    log.push_back("データ数" + NumberPrint(static_cast<double>(out.objn)));
    RemoveWorkFile(kVectorLog);
    return out;
}

void ComparisonTableRead(const std::string& file, int valn, long long objn, ComparisonTable& t,
                         const Feedback& feedback) {
    t = ComparisonTable{};
    t.objn = objn;
    FieldReader r;
    r.open(file);
    std::string f;
    for (int c = 0; c < valn; ++c) {
        r.next(f);
        t.names.push_back(f);
    }
    t.cells.reserve(static_cast<std::size_t>(objn) * static_cast<std::size_t>(valn));
    ProgressTicker ticker(feedback, "", " %", static_cast<double>(objn));
    for (long long rec = 1; rec <= objn; ++rec) {
        ticker.at(static_cast<double>(rec));
        for (int c = 0; c < valn; ++c) {
            r.next(f);
            t.cells.push_back(f.empty() ? std::string("null") : f);
        }
    }
}

namespace {

// The comparison lines of "temp5.tmp", gathered into large writes.
class ComparisonFile {
public:
    explicit ComparisonFile(bool on) : on_(on && w_.open(kComparisonWork)) {}
    bool on() const { return on_; }
    void add(std::string_view group, std::string_view a, std::string_view b, std::string_view code) {
        if (!on_) return;
        buf_.append(group).append(1, ',').append(a).append(1, ',').append(b).append(1, ',').append(code).append("\r\n");
        if (buf_.size() >= (1u << 20)) {
            w_.writeRaw(buf_);
            buf_.clear();
        }
    }
    void finish() {
        if (!on_) return;
        w_.writeRaw(buf_);
        buf_.clear();
        w_.commit();
    }

private:
    TextWriter w_;
    bool on_;
    std::string buf_;
};

// steps(h) of the linking: the iteration in which the items within that
// many links of h are all the items (at least 1), 1001 when 1000 do not
// reach them all. adj holds one bit row per item, symmetric, the diagonal
// set.
int LinkSteps(const std::vector<std::uint64_t>& adj, int n, int h) {
    const std::size_t words = static_cast<std::size_t>((n + 63) / 64);
    std::vector<std::uint64_t> reached(words, 0), frontier(words, 0), next(words);
    reached[static_cast<std::size_t>(h) / 64] |= std::uint64_t{1} << (h % 64);
    frontier = reached;
    long long count = 1;
    for (int t = 1; t <= 1000; ++t) {
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t w = 0; w < words; ++w)
            for (std::uint64_t bits = frontier[w]; bits; bits &= bits - 1) {
                const std::size_t v = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                const std::uint64_t* row = adj.data() + v * words;
                for (std::size_t k = 0; k < words; ++k) next[k] |= row[k];
            }
        for (std::size_t w = 0; w < words; ++w) {
            next[w] &= ~reached[w];
            reached[w] |= next[w];
            count += std::popcount(next[w]);
        }
        if (count == n) return t;
        frontier.swap(next);
    }
    return 1001;
}

// Each record's group, item and strength.
struct RecordItems {
    std::vector<int> group, item;
    std::vector<double> strength;
};

// The items kept for the ordination: name(a) and cell(m, a, b) of the a-th
// and b-th kept item in an item-by-item table.
struct KeptItems {
    const Categories& items;
    const std::vector<int>& kept;
    int n;  // all items, the side of the tables

    int size() const { return static_cast<int>(kept.size()); }
    const std::string& name(int a) const { return items.categtype(kept[static_cast<std::size_t>(a)] + 1); }
    double cell(const std::vector<double>& m, int a, int b) const {
        return m[static_cast<std::size_t>(kept[static_cast<std::size_t>(a)]) * n + kept[static_cast<std::size_t>(b)]];
    }
};

// The cross table of records per group and item with the number of groups
// of each item, as lines of the list.
void ListCrossTable(const Categories& groups, const Categories& items, const std::vector<int>& cnt,
                    const std::vector<int>& occ, std::vector<std::string>& list) {
    const int G = groups.categnum, n = items.categnum;
    list.push_back(" ");
    {
        std::string head = " Item";
        for (int g = 0; g < G; ++g) head += ", " + groups.categtype(g + 1);
        list.push_back(head + ", 出現回数");
    }
    for (int i = 0; i < n; ++i) {
        std::string l = items.categtype(i + 1);
        for (int g = 0; g < G; ++g) {
            l += ", ";
            AppendNumberText(l, cnt[static_cast<std::size_t>(i) * G + g]);
        }
        l += ", ";
        AppendNumberText(l, occ[static_cast<std::size_t>(i)]);
        list.push_back(std::move(l));
    }
}

// Comparisons of every ordered pair of records within each group, into
// "temp5.tmp" and, as they are written, into S (the codes summed) and N (the
// comparisons counted). True where the work file was written.
bool CompareWithinGroups(const RecordItems& rec, const Categories& groups, const Categories& items,
                         std::vector<double>& S, std::vector<double>& N, const Feedback& feedback) {
    const int G = groups.categnum, n = items.categnum;
    const long long objn = static_cast<long long>(rec.group.size());
    std::vector<std::vector<int>> members(static_cast<std::size_t>(G));
    for (long long r = 0; r < objn; ++r)
        members[static_cast<std::size_t>(rec.group[static_cast<std::size_t>(r)])].push_back(static_cast<int>(r));
    std::vector<std::string> itemField(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) itemField[static_cast<std::size_t>(i)] = Utf8ToSjis(FieldText(items.categtype(i + 1)));
    static const std::string code[4] = {"", NumberPrint(1), NumberPrint(2), NumberPrint(3)};
    // Local pointers, that the calls of the work file do not make the inner
    // loop fetch them again.
    const int* item = rec.item.data();
    const double* strength = rec.strength.data();
    ComparisonFile work(OwnWorkFile(kComparisonWork));
    const bool wroteWork = work.on();
    feedback("行列作成中");
    long long lines = 0, nextYield = 1 << 16;
    for (int g = 0; g < G; ++g) {
        const std::vector<int>& m = members[static_cast<std::size_t>(g)];
        const std::string groupField = Utf8ToSjis(FieldText(groups.categtype(g + 1)));
        for (int a : m) {
            const int ia = item[a];
            const double sa = strength[a];
            double* srow = S.data() + static_cast<std::size_t>(ia) * n;
            double* nrow = N.data() + static_cast<std::size_t>(ia) * n;
            for (int b : m) {
                const int ib = item[b];
                const double sb = strength[b];
                const int c = sa > sb ? 3 : sa == sb ? 2 : 1;
                work.add(groupField, itemField[static_cast<std::size_t>(ia)], itemField[static_cast<std::size_t>(ib)],
                         code[c]);
                srow[ib] += c;
                nrow[ib] += 1;
            }
            lines += static_cast<long long>(m.size());
            if (lines >= nextYield) {
                feedback.yield();
                nextYield = lines + (1 << 16);
                // The window closed: the caller asks the feedback again.
                if (feedback.stopRequested()) {
                    work.finish();
                    return wroteWork;
                }
            }
        }
    }
    work.finish();
    return wroteWork;
}

// The least link steps of each kept item through shared groups, into the
// log; false where some item does not reach them all.
bool LogLinkSteps(const KeptItems& kept, const std::vector<double>& N, TextWriter& log, const Feedback& feedback) {
    const int k = kept.size();
    log.writeLine("");
    log.writeLine("最小連結ステップ数（大きいと調査グループ間の共通種が少ない）");
    const std::size_t words = static_cast<std::size_t>((k + 63) / 64);
    std::vector<std::uint64_t> adj(static_cast<std::size_t>(k) * words, 0);
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            if (kept.cell(N, a, b) > 0)
                adj[static_cast<std::size_t>(a) * words + static_cast<std::size_t>(b) / 64] |= std::uint64_t{1}
                                                                                               << (b % 64);
    for (int h = 0; h < k; ++h) {
        feedback(NumberText(h + 1) + "連結性");
        // The window closed: the caller asks the feedback again.
        if (feedback.stopRequested()) return true;
        const int steps = LinkSteps(adj, k, h);
        if (steps >= 1000) return false;
        log.writeLine(kept.name(h) + NumberPrint(steps));
    }
    return true;
}

// Mean codes of the compared cells (k by k, 0 elsewhere); the others get
// the mean of those in the log only.
std::vector<double> MeanCodes(const KeptItems& kept, const std::vector<double>& S, const std::vector<double>& N,
                              TextWriter& log) {
    const int k = kept.size();
    std::vector<double> mean(static_cast<std::size_t>(k) * k, 0.0);
    long long c = 0;
    double total = 0;
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b) {
            const double nab = kept.cell(N, a, b);
            if (nab > 0) {
                const double v = kept.cell(S, a, b) / nab;
                mean[static_cast<std::size_t>(a) * k + b] = v;
                ++c;
                total += v;
            }
        }
    std::vector<double> shown = mean;
    if (c > 0)
        for (int a = 0; a < k; ++a)
            for (int b = 0; b < k; ++b)
                if (!(kept.cell(N, a, b) > 0))
                    shown[static_cast<std::size_t>(a) * k + b] = total / static_cast<double>(c);
    log.writeLine("");
    std::string head = "アイテム";
    for (int a = 0; a < k; ++a) head += "," + kept.name(a);
    log.writeLine(head + " ");
    for (int a = 0; a < k; ++a) {
        std::string l = kept.name(a);
        for (int b = 0; b < k; ++b) {
            l += ',';
            AppendNumberPrint(l, shown[static_cast<std::size_t>(a) * k + b]);
        }
        log.writeLine(l + " ");
    }
    return mean;
}

// The principal eigenvector by power iteration, each item's row averaged
// over its compared cells; of length 1.
std::vector<double> PrincipalVector(const std::vector<std::vector<std::pair<int, double>>>& rows,
                                    const Feedback& feedback) {
    const int k = static_cast<int>(rows.size());
    std::vector<double> x(static_cast<std::size_t>(k), 0.0), y(static_cast<std::size_t>(k));
    x[0] = 1;
    double d = 0;
    for (long long it = 1; it <= 1000000; ++it) {
        feedback.yield();
        // The window closed: the caller asks the feedback again.
        if (feedback.stopRequested()) return x;
        if (it % 100 == 0) {
            feedback(NumberText(static_cast<double>(it / 100)) + "固有ベクトル");
            feedback.on(1, NumberText(Int(d * 1000000) / 1000000));
        }
        for (int a = 0; a < k; ++a) {
            double sum = 0;
            for (const auto& [b, v] : rows[static_cast<std::size_t>(a)]) sum += v * x[static_cast<std::size_t>(b)];
            y[static_cast<std::size_t>(a)] = k * sum / static_cast<double>(rows[static_cast<std::size_t>(a)].size());
        }
        double len = 0;
        for (double v : y) len += v * v;
        len = std::sqrt(len);
        for (double& v : y) v /= len;
        d = 0;
        for (int a = 0; a < k; ++a) d += std::fabs(y[static_cast<std::size_t>(a)] - x[static_cast<std::size_t>(a)]);
        d /= k;
        x.swap(y);
        if (d < 0.0000001) break;
    }
    double len = 0;
    for (double v : x) len += v * v;
    len = std::sqrt(len);
    for (double& v : x) v /= len;
    return x;
}

}  // namespace

ComparisonResult OrdinationRun(const ComparisonTable& t, const ComparisonSettings& s, const Feedback& feedback) {
    ComparisonResult res;
    auto fail = [&res](std::string m) { return Stopped(res, std::move(m)); };
    if (s.logFile.empty()) return fail("ログ保存のファイル名を指定してください");
    // A run without one of its three variables, or with a name the table
    // read lacks, says which box, before its log replaces an earlier one.
    int gcol = 0, icol = 0, scol = 0;
    for (auto [box, slot, col] :
         {std::tuple{&s.group, "調査グループ（地域）", &gcol}, std::tuple{&s.item, "対象アイテム（エサ名）", &icol},
          std::tuple{&s.strength, "嗜好強度", &scol}}) {
        const std::string what = std::string(slot) + "の変数";
        if (BlankOnly(*box)) return fail(ChooseVariableMessage(what, slot));
        *col = LastIndexOf(t.names, t.valn(), *box);
        if (*col == 0) return fail(VariableNotReadMessage(what, *box));
    }
    if (RunStatus refused = OutputTargetCheck(s.logFile, {t.source}, kComparisonWork); !refused)
        return fail(refused.message);
    // The settings and the strengths are checked before the log is begun.
    double threshold = 0;
    if (s.exclude && !StrictNumber(s.threshold, threshold))
        return fail("除外するアイテムの出現グループ数を半角の数値で指定してください");
    const long long objn = t.objn;
    if (objn < 1) return fail("比較するデータがありません");
    RecordItems rec;
    rec.strength.resize(static_cast<std::size_t>(objn));
    for (long long r = 1; r <= objn; ++r) {
        const std::string& v = t.at(r, scol);
        if (!StrictNumber(v, rec.strength[static_cast<std::size_t>(r - 1)]))
            return fail("嗜好強度が数値ではありません：" + v + "（" + PlainText(static_cast<double>(r)) +
                        "番目のデータ）");
    }
    // The log replaces an earlier one only when the run ends well: a run
    // that stops on its data, or is stopped, leaves that file as it was.
    TextWriter log;
    if (!log.open(s.logFile)) return fail(CannotWriteMessage(s.logFile));
    feedback(" 0 %");

    // A stop the feedback asks for (the window closed): no log and no list.
    bool wroteWork = false;
    const auto stopped = [&] {
        if (wroteWork) RemoveWorkPath(kComparisonWork);
        res.list.clear();
        return fail({});
    };
    // Groups and items in order of first appearance.
    const int nrec = static_cast<int>(std::min<long long>(objn, 0x7fffffff));
    Categories groups, items;
    for (auto [col, out] : {std::pair{gcol, &groups}, std::pair{icol, &items}}) {
        const int c = col;
        const CategoryResult cr = category(
            "$", nrec, [&t, c](int r) { return std::string_view(t.at(r, c)); }, *out, nrec, feedback);
        if (feedback.stopRequested()) return stopped();
        if (!cr) return fail(cr.message);
    }
    const int G = groups.categnum, n = items.categnum;
    const NameLookup groupOf(groups.types, G), itemOf(items.types, n);
    rec.group.resize(static_cast<std::size_t>(objn));
    rec.item.resize(static_cast<std::size_t>(objn));
    for (long long r = 1; r <= objn; ++r) {
        rec.group[static_cast<std::size_t>(r - 1)] = groupOf(t.at(r, gcol)) - 1;
        rec.item[static_cast<std::size_t>(r - 1)] = itemOf(t.at(r, icol)) - 1;
    }
    const double bytes = 4.0 * G * n + 16.0 * n * n + 24.0 * static_cast<double>(objn);
    if (s.memoryLimit > 0 ? bytes > s.memoryLimit : !FitsInMemory(bytes))
        return fail(TooLargeTableMessage("アイテムと調査グループ", bytes));

    // Cross table of records per group and item, and the groups of each item.
    std::vector<int> cnt(static_cast<std::size_t>(G) * n, 0);
    for (long long r = 0; r < objn; ++r)
        ++cnt[static_cast<std::size_t>(rec.item[static_cast<std::size_t>(r)]) * G +
              rec.group[static_cast<std::size_t>(r)]];
    std::vector<int> occ(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int g = 0; g < G; ++g) occ[static_cast<std::size_t>(i)] += cnt[static_cast<std::size_t>(i) * G + g] >= 1;
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (!s.exclude || occ[static_cast<std::size_t>(i)] > threshold) kept.push_back(i);
    if (kept.empty()) return fail("除外の条件に合うアイテムがありません．出現グループ数の条件を小さくしてください");
    ListCrossTable(groups, items, cnt, occ, res.list);
    std::vector<int>().swap(cnt);

    std::vector<double> S(static_cast<std::size_t>(n) * n, 0.0), N(static_cast<std::size_t>(n) * n, 0.0);
    wroteWork = CompareWithinGroups(rec, groups, items, S, N, feedback);
    if (feedback.stopRequested()) return stopped();

    // Exclusion of items found in few groups.
    if (s.exclude) {
        for (int i = 0; i < n; ++i) {
            feedback.yield();
            if (!(occ[static_cast<std::size_t>(i)] > threshold)) log.writeLine(items.categtype(i + 1) + "削除");
        }
        log.writeLine("");
        log.writeLine("当初対象アイテム数：" + NumberPrint(n));
        log.writeLine("条件合致アイテム数：" + NumberPrint(static_cast<double>(kept.size())));
    }
    const KeptItems keptItems{items, kept, n};
    const int k = keptItems.size();

    const bool linked = LogLinkSteps(keptItems, N, log, feedback);
    if (feedback.stopRequested()) return stopped();
    if (!linked) {
        res.title = "  ";
        return fail("調査グループ間に共通種がありません");
    }
    const std::vector<double> mean = MeanCodes(keptItems, S, N, log);

    std::vector<std::vector<std::pair<int, double>>> rows(static_cast<std::size_t>(k));
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            if (keptItems.cell(N, a, b) != 0)
                rows[static_cast<std::size_t>(a)].push_back({b, mean[static_cast<std::size_t>(a) * k + b]});
    std::vector<double>().swap(S);
    std::vector<double>().swap(N);
    const std::vector<double> x = PrincipalVector(rows, feedback);
    if (feedback.stopRequested()) return stopped();

    // Ranking, the larger first, the earlier of equal values first.
    res.list.push_back(" ");
    res.list.push_back("アイテムの固有ベクトル");
    std::vector<int> rank(static_cast<std::size_t>(k));
    for (int a = 0; a < k; ++a) rank[static_cast<std::size_t>(a)] = a;
    std::stable_sort(rank.begin(), rank.end(),
                     [&x](int a, int b) { return x[static_cast<std::size_t>(a)] > x[static_cast<std::size_t>(b)]; });
    for (int a : rank) res.list.push_back(keptItems.name(a) + ", " + NumberText(x[static_cast<std::size_t>(a)]));
    if (wroteWork) RemoveWorkPath(kComparisonWork);
    if (log.failed() || !log.commit()) {
        res.list.clear();
        return fail(CannotWriteMessage(s.logFile));
    }
    return res;
}

}  // namespace tv
