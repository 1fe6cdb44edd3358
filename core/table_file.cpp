/*
 * Reads and writes plain comma-separated tables as vector data sets of point figures. TableImport
 * opens the file three times: once for the header line, split into names, once to count the
 * records and check that each fits the header, and once to fill the data set sized from that
 * count. TableMissing decides both which read values become "null" and what TableExport writes for
 * "null". TableExport buffers rows and writes them in chunks before committing the file.
 */
#include "core/table_file.h"

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

std::string TableMissing::code() const {
    switch (kind) {
        case Empty: return "";
        case Period: return ".";
        case Other: return other;
    }
    // Reached only for a kind value outside the enumerators.
    return "";
}

bool TableMissing::isMissing(std::string_view value) const {
    switch (kind) {
        case Empty: return value.empty();
        case Period: return value == ".";
        case Other: return value == other;
    }
    return false;
}

namespace {

// Line ends inside a quoted field (CR LF, LF or a lone CR each count once).
long long LineEndsIn(std::string_view raw) {
    long long n = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Example: "a\r\nb\rc\n" counts 3: the CR before an LF is not counted, the lone CR and
        // both LFs are.
        if (raw[i] == '\n') ++n;
        else if (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] != '\n')) ++n;
    }
    return n;
}

std::string RecordLineMessage(long long line) {
    std::string m = "テーブルファイルの";
    AppendNumberText(m, static_cast<double>(line));
    m += "行目の項目数が先頭行の変数名の数より多くなっています";
    return m;
}

// Positions the reader after the header: its first line, or its first j
// fields.
void SkipHeader(FieldReader& r, int j, bool byLine) {
    // By line, the whole first line is dropped whatever its field count; by fields, exactly j
    // fields are skipped.
    if (byLine) {
        std::string header;
        r.restOfLine(header);
        return;
    }
    for (int i = 0; i < j; ++i) r.skip();
}

}  // namespace

RunStatus TableImport(const std::string& filename, VectorData& d, const TableMissing& miss, const Feedback& progress,
                      const std::string& shownName) {
    TableReadOptions o;
    o.missing = miss;
    return TableImport(filename, d, o, progress, shownName);
}

RunStatus TableImport(const std::string& filename, VectorData& d, const TableReadOptions& options,
                      const Feedback& progress, const std::string& shownName) {
    // Messages name shown, but filename is the file opened.
    const std::string& shown = shownName.empty() ? filename : shownName;
    auto fail = [](std::string m) { return RunStatus::Stop(std::move(m)); };
    const bool byLine = options.recordPerLine;
    // The header: the first line, split through the work file.
    std::string header;
    {
        FieldReader r;
        if (!r.open(filename)) return fail(CannotOpenMessage(shown));
        if (!r.restOfLine(header)) return fail("テーブルファイルが空です：" + shown);
    }
    PassThroughHeaderWork(header);
    const std::vector<std::string> names = SplitLine(header);
    const int j = static_cast<int>(names.size());
    int c = 0;
    for (int i = 0; i < j; ++i) {
        const std::string low = AsciiLower(names[static_cast<std::size_t>(i)]);
        // Every match overwrites c, so the last name column wins; c is 1-based and 0 means none.
        if (low == "name$" || low == "name") c = i + 1;
    }
    // Example: header "x,y,name$" gives j = 3, c = 3, valn = 2; a header holding only "name" gives
    // valn 0 and is refused.
    const int valn = c > 0 ? j - 1 : j;
    if (valn == 0) return fail("テーブルファイルには名前の列のほかに変数が必要です");

    // Count the records: groups of j fields, or lines, after the header.
    long long n = 0;
    {
        FieldReader r;
        if (!r.open(filename)) return fail(CannotOpenMessage(shown));
        SkipHeader(r, j, byLine);
        long long line = 1;  // of the last line end passed
        std::string_view raw;
        while (!r.eof()) {
            if (byLine) {
                const long long first = line + 1;
                int fields = 0;
                do {
                    r.nextRaw(raw);
                    ++fields;
                    // Quoted fields may span lines, so the line ends inside each raw field advance
                    // the count too.
                    line += LineEndsIn(raw);
                } while (!r.endedLine());
                ++line;
                // A line of a single empty field is blank: neither counted nor checked.
                if (fields == 1 && raw.empty()) continue;  // a blank line
                // Lines with fewer than j fields are allowed and get empty fields when filled.
                if (fields > j) return fail(RecordLineMessage(first));
            } else {
                for (int i = 0; i < j; ++i)
                    if (!r.skip()) {
                        std::string m = "テーブルファイルの";
                        AppendNumberText(m, static_cast<double>(n + 1));
                        m += "番目のレコードの項目数が足りません";
                        return fail(m);
                    }
            }
            ++n;
            progress.yield();
        }
    }
    if (n == 0) return fail("テーブルファイルにレコードがありません：" + shown);
    // Figure numbers are int, so more than 2147483647 records cannot be held.
    if (n > 0x7fffffff) return fail("テーブルファイルのレコードが多すぎます");

    std::vector<std::string> attrs;
    for (int i = 0; i < j; ++i)
        if (i + 1 != c) attrs.push_back(names[static_cast<std::size_t>(i)]);
    VectorSize size;
    size.valn = valn;
    size.objn = static_cast<int>(n);
    // Every figure is one point with one part and one node, so parts and nodes both total n.
    size.maxline = 5;
    size.maxpolygon = 1;
    size.maxnode = 1;
    size.totalParts = n;
    size.totalNodes = n;
    d.dimension(size);
    d.setHeader(VectorData::StandardHeader(attrs, 5), valn);
    d.filetype = "vector";
    d.comment = "外部ファイル";

    FieldReader r;
    if (!r.open(filename)) return fail(CannotOpenMessage(shown));
    SkipHeader(r, j, byLine);
    // Missing codes apply only with a name column and a code given; otherwise every field is
    // stored as read.
    const bool toNull = c > 0 && options.missing.has_value();
    std::string field;
    ProgressTicker ticker(progress, "", " %");
    for (long long rec = 1; rec <= n; ++rec) {
        const int fig = static_cast<int>(rec);
        std::string name;
        // Without a name column no per-cent figure is shown, only yields.
        if (c == 0) {
            name = "dummy" + std::to_string(rec);
            progress.yield();
        } else {
            ticker.tick(Percent(static_cast<double>(rec), static_cast<double>(n)));
        }
        d.addFigure("point", {});
        int k = 0;
        bool lineDone = false;
        for (int i = 1; i <= j; ++i) {
            if (lineDone) {
                // A short line: the rest of its fields are empty.
                field.clear();
            } else {
                bool more = r.next(field);
                // Blank lines hold no record.
                while (more && byLine && i == 1 && field.empty() && r.endedLine()) more = r.next(field);
                if (!more) {
                    // The file changed since it was counted.
                    d.clear();
                    return fail("テーブルファイルが途中で終わっています：" + shown);
                }
                // Once the line has ended after field i, the later fields of this record are
                // empty.
                if (byLine) lineDone = r.endedLine();
            }
            // The name column is not an attribute, so k runs only over the other columns, 1..valn.
            if (i == c) {
                name = field;
                continue;
            }
            ++k;
            if (toNull && options.missing->isMissing(field)) d.setVal(fig, k, "null");
            else d.setVal(fig, k, field);
        }
        if (byLine && !lineDone) {
            // The file changed since it was counted: the line grew.
            d.clear();
            return fail("テーブルファイルが途中で変わりました：" + shown);
        }
        // Each figure gets one empty part holding a single node at (0, 0).
        d.setObjname(fig, name);
        d.addPart("");
        d.addNode(0, 0);
    }
    return RunStatus::Done();
}

RunStatus TableExport(const std::string& filename, const VectorData& d, const TableMissing& miss,
                      const Feedback& progress, const FigurePlaces& places) {
    // Both checks run before the writer is opened.
    if (RunStatus refused = OutputOverInput(filename); !refused) return refused;
    if (std::string fault = AttributeValuesFault(d, places); !fault.empty()) return RunStatus::Stop(std::move(fault));
    const int valn = d.valn(), objn = d.objn();
    TextWriter w;
    if (!w.open(filename)) return RunStatus::Stop(CannotWriteMessage(filename));
    const std::string code = miss.code();
    std::string out;
    for (int k = 1; k <= valn; ++k) {
        if (k > 1) out.push_back(',');
        AppendFieldText(out, OneLine(d.valname(k)));
    }
    // The name column comes last as "name$", so TableImport takes the names back from it; lines
    // end in CR LF.
    out += ",name$\r\n";
    ProgressTicker ticker(progress, "書込中", "%");
    for (int j = 1; j <= objn; ++j) {
        for (int k = 1; k <= valn; ++k) {
            if (k > 1) out.push_back(',');
            std::string_view v = d.val(j, k);
            // Only the exact text "null" is replaced; with Period, for example, it is written as
            // ".".
            AppendFieldText(out, v == "null" ? std::string_view(code) : v);
        }
        out.push_back(',');
        AppendFieldText(out, d.objname(j));
        out += "\r\n";
        // The buffer is written out once it reaches 1 << 20 bytes.
        if (out.size() >= (1 << 20)) {
            w.write(out);
            out.clear();
        }
        ticker.tick(Percent(j, objn));
    }
    w.write(out);
    // The window was closed during the write: the target stays as it was.
    if (progress.stopRequested()) return RunStatus::Stop({});
    // A failed commit reports the file as not writable.
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(filename));
    return RunStatus::Done();
}

}  // namespace tv
