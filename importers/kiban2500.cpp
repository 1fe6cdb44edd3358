/*
 * Converts a folder of 1:2500 base-map data into CSV vector files. For each attribute file (.ATR)
 * listed, LayerTable names the arc, point or polygon file that holds its geometry; LayerRun joins
 * attribute records to figures by identifier and writes one layer file per attribute file, plus
 * one map-frame file. Every input is a header followed by counted records, read through
 * RecordReader and ReadHeader, with coordinates shifted by the sheet's first corner. All writers
 * stay open and are committed together only after every layer and the frame succeed. The Kiban2500
 * form lists a folder, takes sheet and layer names from its path, shows the expected output names
 * and starts the run from Command1.
 */
#include "importers/kiban2500.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "importers/land_use_tiles.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// The most attributes a record holds; more are read past and told.
constexpr long long kMaxAttributes = 11;

// Uppercases ASCII letters only; other bytes pass unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The last four characters, uppercased, serve as the file kind: "road.atr" gives ".ATR". A name
// shorter than four characters gives an empty kind.
std::string Kind(const std::string& name) {
    return name.size() >= 4 ? Upper(name.substr(name.size() - 4)) : std::string();
}

// What a layer folder yields for the form's announcement. Where there are several outputs,
// separators has one entry fewer than prefixes.
struct FolderRow {
    const char* folder;
    const char* layer;
    std::vector<const char*> prefixes;
    std::vector<const char*> separators;  // after each output name but the last
};

const std::vector<FolderRow>& FolderTable() {
    static const std::vector<FolderRow> rows = {
        {"ROAD", "道路", {"道路_"}, {}},
        {"GYOUSEI", "行政界", {"市町村_", "町丁目_"}, {".csv,　"}},
        {"GAIKU", "街区", {"街区_"}, {}},
        {"TATEMONO", "公共建物", {"公共建物_"}, {}},
        {"MIZU", "河川・湖沼", {"水域_"}, {}},
        {"KIJUNTEN", "三角点", {"三角点_"}, {}},
        {"OTHERS", "鉄道・駅，公園・社寺・墓地", {"鉄道_", "駅_", "場地_"}, {".csv,　", ".csv　　"}},
    };
    return rows;
}

enum class Figures { Points, Lines, Polygons };

// One row per known attribute file, giving where its geometry comes from, its figure type, the
// output prefix and the header columns. The size of columns also fixes how many attribute values
// each figure line carries.
struct LayerRow {
    const char* attribute;
    const char* arcFile;    // empty for point layers
    const char* otherFile;  // point or polygon file; empty for lines
    Figures figures;
    const char* prefix;
    std::vector<const char*> columns;
};

const std::vector<LayerRow>& LayerTable() {
    static const std::vector<LayerRow> rows = {
        {"ROAD.ATR",
         "roadntwk.arc",
         "",
         Figures::Lines,
         "道路_",
         {",道路名称$", ",別名称１$", ",別名称２$", ",別名称３$", ",別名称４$"}},
        {"SI_TYO.ATR",
         "gyousei.arc",
         "si_tyo.pgn",
         Figures::Polygons,
         "市町村_",
         {",JIS都道府県・市区町村コード", ",市区町村名$"}},
        {"TYOME.ATR",
         "gyousei.arc",
         "tyome.pgn",
         Figures::Polygons,
         "町丁目_",
         {",JIS都道府県・市区町村コード", ",町丁目コード$", ",大字・町丁目名$"}},
        {"GAIKU.ATR",
         "gaiku.arc",
         "gaiku.pgn",
         Figures::Polygons,
         "街区_",
         {",JIS都道府県・市区町村コード", ",町丁目コード$", ",大字・町丁目名$", ",街区符号$", ",街区符号２$"}},
        {"TATEMONO.ATR",
         "tatemono.arc",
         "tatemono.pgn",
         Figures::Polygons,
         "公共建物_",
         {",公共建物コード$", ",名称$", ",公共建物コード$", ",名称$", ",公共建物コード$"}},
        {"MIZU.ATR", "mizu.arc", "mizu.pgn", Figures::Polygons, "水域_", {",名称$"}},
        {"SANKAKU.ATR",
         "",
         "sankaku.pnt",
         Figures::Points,
         "三角点_",
         {",３次メッシュ", ",点コード$", ",点名$", ",地図コード$", ",緯度$", ",経度$", ",種別$", ",座標系$", ",y", ",x",
          ",標高"}},
        {"TETUDOU.ATR", "others.arc", "", Figures::Lines, "鉄道_", {",路線名$"}},
        {"EKI.ATR", "", "eki.pnt", Figures::Points, "駅_", {",駅名$"}},
        {"ZYOUTI.ATR", "others.arc", "zyouti.pgn", Figures::Polygons, "場地_", {",名称$"}},
    };
    return rows;
}

// The file name is uppercased before the comparison, so a match ignores case; the table's names
// are already upper case.
const LayerRow* FindLayer(const std::string& fileName) {
    const std::string up = Upper(fileName);
    for (const LayerRow& r : LayerTable())
        if (up == r.attribute) return &r;
    return nullptr;
}

// Fields read by count, as the records of the four file kinds are.
class RecordReader {
public:
    bool open(const std::string& path) { return r_.open(path); }
    bool text(std::string& v) { return r_.next(v); }
    // Reads a field as a number rounded to the nearest whole and clamped to the int range: "12.6"
    // gives 13.
    bool integer(long long& v) {
        std::string_view raw;
        if (!r_.nextRaw(raw)) return false;
        double d = std::nearbyint(FieldNumber(raw));
        v = d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : static_cast<long long>(d);
        return true;
    }
    bool real(double& v) { return r_.nextNumber(v); }
    bool skip(int n) {
        for (int i = 0; i < n; ++i)
            if (!r_.skip()) return false;
        return true;
    }

private:
    FieldReader r_;
};

// corner[0] is the offset added to every coordinate read; X points north and Y points east.
struct SheetHeader {
    std::string mapName;
    long long count = 0;
    long long system = 0, source = 0;
    double corner[4][2] = {};  // X (north), Y (east) of corners 1 to 4
};

// Every header has the same field order: a skipped field, the map name, another skipped field, an
// unused integer, the record count, another unused integer, the system, the source, then four
// corners as X, Y pairs. Any missing field fails the whole header.
bool ReadHeader(RecordReader& r, SheetHeader& h) {
    std::string skip;
    long long dummy = 0;
    if (!r.text(skip) || !r.text(h.mapName) || !r.text(skip) || !r.integer(dummy) || !r.integer(h.count) ||
        !r.integer(dummy) || !r.integer(h.system) || !r.integer(h.source))
        return false;
    for (auto& c : h.corner)
        if (!r.real(c[0]) || !r.real(c[1])) return false;
    return true;
}

std::string Short(const std::string& file) { return "ファイルが途中で終わっています：" + file; }

// idNumber is the identifier text rounded to a whole number, so it can be matched against the
// integer ids of the geometry files.
struct AttributeRecord {
    std::string code, id;
    long long idNumber = 0;
    std::vector<std::string> values;
};

// Arcs are stored flat: arc a's points run from xy[start[a]] to xy[start[a+1]], two values per
// point, so start holds one entry more than there are arcs. countText keeps each point count as it
// was written in the file.
struct Arcs {
    std::vector<long long> kind, id;
    std::vector<std::string> countText;
    std::vector<std::size_t> start;  // into xy, 2 values a point; start.back() = end
    std::vector<double> xy;          // plane x, y
    std::unordered_map<long long, std::size_t> byId;
    std::size_t points(std::size_t a) const { return (start[a + 1] - start[a]) / 2; }
};

// A figure ready to write: the fields up to the node count, and its plane x, y.
struct Figure {
    std::string head;
    std::vector<double> xy;
};

class LayerRun {
public:
    // Keeps references to the settings and the progress callback, so both must outlive the run.
    LayerRun(const Kiban2500Settings& s, const Feedback& p) : s_(s), progress_(p) {}

    // Finds the name in the input folder regardless of case; if none matches, falls back to the
    // joined path, so the open fails under the name given.
    std::string folderFile(const std::string& name) const {
        std::string f = FindFileNoCase(s_.inFolder, name);
        return f.empty() ? JoinPath(s_.inFolder, name) : f;
    }

    // Reads h.count records, each a code, an identifier, a value count and that many values. A
    // count above kMaxAttributes keeps all its values and is only tallied into one notice per
    // file; head later uses just the layer's column count.
    std::string readAttributes(const std::string& file, SheetHeader& h, std::vector<AttributeRecord>& out) {
        RecordReader r;
        if (!r.open(folderFile(file))) return "ファイルが開けません：" + file;
        if (!ReadHeader(r, h)) return Short(file);
        out.clear();
        long long beyond = 0;  // records with more attributes than a record holds
        for (long long i = 0; i < h.count; ++i) {
            AttributeRecord a;
            long long n = 0;
            std::string count;
            if (!r.text(a.code) || !r.text(a.id) || !r.text(count)) return Short(file);
            // The count must be a whole number of 0 or more: "3" passes, while "-1" or "x" stops
            // the run, naming the 1-based record number.
            if (!WholeNumberText(count, n) || n < 0)
                return "属性の数が0以上の整数ではありません：" + file + "　" + std::to_string(i + 1) +
                       "番目のレコード「" + count + "」";
            if (n > kMaxAttributes) ++beyond;
            a.idNumber = static_cast<long long>(std::nearbyint(FieldNumber(a.id)));
            for (long long k = 0; k < n; ++k) {
                std::string v;
                if (!r.text(v)) return Short(file);
                a.values.push_back(std::move(v));
            }
            out.push_back(std::move(a));
        }
        if (beyond > 0)
            notices_.push_back(file + "：" + std::to_string(beyond) + "件のレコードで" +
                               std::to_string(kMaxAttributes) + "を超える属性を読み飛ばしました");
        return {};
    }

    // Each record is a skipped field, a kind, an identifier, a point count and X, Y pairs. Points
    // are stored east then north, each shifted by the header's first corner, so plane x comes from
    // Y.
    std::string readArcs(const std::string& file, Arcs& arcs) {
        RecordReader r;
        if (!r.open(folderFile(file))) return "ファイルが開けません：" + file;
        SheetHeader h;
        if (!ReadHeader(r, h)) return Short(file);
        arcs = Arcs{};
        arcs.start.push_back(0);
        for (long long i = 0; i < h.count; ++i) {
            long long kind = 0, id = 0;
            std::string count;
            if (!r.skip(1) || !r.integer(kind) || !r.integer(id) || !r.text(count)) return Short(file);
            // The point count is rounded for the loop and kept word for word in countText for the
            // node count column.
            long long m = static_cast<long long>(std::nearbyint(FieldNumber(count)));
            for (long long k = 0; k < m; ++k) {
                double X = 0, Y = 0;
                if (!r.real(X) || !r.real(Y)) return Short(file);
                arcs.xy.push_back(Y + h.corner[0][1]);
                arcs.xy.push_back(X + h.corner[0][0]);
            }
            // try_emplace keeps the first arc with a given identifier; later duplicates stay in
            // the arrays but are never found through byId.
            arcs.byId.try_emplace(id, arcs.kind.size());
            arcs.kind.push_back(kind);
            arcs.id.push_back(id);
            arcs.countText.push_back(std::move(count));
            arcs.start.push_back(arcs.xy.size());
        }
        return {};
    }

    std::string missing(const std::string& file, const AttributeRecord& a) {
        return "データが見つかりません：" + file + "　識別番号 " + a.id;
    }

    // Builds the fields up to the node count: color 1, the code, exactly k attribute values (empty
    // where the record has fewer), then type, name and count. Example: k = 2, values {"A"} and
    // code "C" give "1,C,A,,line,N,3,".
    std::string head(const AttributeRecord& a, std::size_t k, const char* type, const std::string& name,
                     const std::string& count) {
        std::string h = "1," + a.code + ",";
        for (std::size_t i = 0; i < k; ++i) {
            if (i < a.values.size()) h += a.values[i];
            h += ",";
        }
        h += type;
        h += ",";
        h += name;
        h += ",";
        h += count;
        h += ",";
        return h;
    }

    // Updates progress every 256 records with the current file counter text.
    void tick(std::size_t i) {
        if ((i & 255) == 0) progress_(filesText_);
    }

    // Point records are a skipped field, an identifier, X and Y. Every attribute record must find
    // its point; the first that does not stops the whole run, naming the file and the identifier.
    std::string points(const LayerRow& row, const SheetHeader& h, const std::vector<AttributeRecord>& attrs,
                       std::vector<Figure>& figs) {
        RecordReader r;
        const std::string file = row.otherFile;
        if (!r.open(folderFile(file))) return "ファイルが開けません：" + file;
        SheetHeader ph;
        if (!ReadHeader(r, ph)) return Short(file);
        std::unordered_map<long long, std::pair<double, double>> byId;
        for (long long i = 0; i < ph.count; ++i) {
            long long id = 0;
            double X = 0, Y = 0;
            if (!r.skip(1) || !r.integer(id) || !r.real(X) || !r.real(Y)) return Short(file);
            byId.try_emplace(id, Y + ph.corner[0][1], X + ph.corner[0][0]);
        }
        for (std::size_t i = 0; i < attrs.size(); ++i) {
            tick(i);
            const AttributeRecord& a = attrs[i];
            auto it = byId.find(a.idNumber);
            if (it == byId.end()) return missing(file, a);
            figs.push_back({head(a, row.columns.size(), "point", h.mapName + "_" + a.id, "1"),
                            {it->second.first, it->second.second}});
        }
        return {};
    }

    // Each attribute record becomes one line that copies its arc's points, with the arc's count
    // text as its node count.
    std::string lines(const LayerRow& row, const SheetHeader& h, const std::vector<AttributeRecord>& attrs,
                      std::vector<Figure>& figs) {
        Arcs arcs;
        if (std::string m = readArcs(row.arcFile, arcs); !m.empty()) return m;
        for (std::size_t i = 0; i < attrs.size(); ++i) {
            tick(i);
            const AttributeRecord& a = attrs[i];
            auto it = arcs.byId.find(a.idNumber);
            if (it == arcs.byId.end()) return missing(row.arcFile, a);
            const std::size_t k = it->second;
            figs.push_back({head(a, row.columns.size(), "line", h.mapName + "_" + a.id, arcs.countText[k]),
                            std::vector<double>(arcs.xy.begin() + static_cast<std::ptrdiff_t>(arcs.start[k]),
                                                arcs.xy.begin() + static_cast<std::ptrdiff_t>(arcs.start[k + 1]))});
        }
        return {};
    }

    // Polygon records are a skipped field, an identifier, a reference count, two skipped fields
    // and the references. refStart indexes refs the same way Arcs::start indexes xy.
    std::string polygons(const LayerRow& row, const SheetHeader& h, const std::vector<AttributeRecord>& attrs,
                         std::vector<Figure>& figs) {
        Arcs arcs;
        if (std::string m = readArcs(row.arcFile, arcs); !m.empty()) return m;
        RecordReader r;
        const std::string file = row.otherFile;
        if (!r.open(folderFile(file))) return "ファイルが開けません：" + file;
        SheetHeader gh;
        if (!ReadHeader(r, gh)) return Short(file);
        std::vector<std::size_t> refStart{0};
        std::vector<long long> refs;
        std::unordered_map<long long, std::size_t> byId;
        for (long long i = 0; i < gh.count; ++i) {
            long long id = 0, n = 0;
            if (!r.skip(1) || !r.integer(id) || !r.integer(n) || !r.skip(2)) return Short(file);
            for (long long k = 0; k < n; ++k) {
                long long ref = 0;
                if (!r.integer(ref)) return Short(file);
                refs.push_back(ref);
            }
            byId.try_emplace(id, refStart.size() - 1);
            refStart.push_back(refs.size());
        }
        long long lineNo = 0;
        for (std::size_t i = 0; i < attrs.size(); ++i) {
            tick(i);
            const AttributeRecord& a = attrs[i];
            auto it = byId.find(a.idNumber);
            if (it == byId.end()) return missing(file, a);
            Figure fig;
            bool any = false;
            for (std::size_t q = refStart[it->second]; q < refStart[it->second + 1]; ++q) {
                const long long ref = refs[q];
                // A negative reference names the same arc, walked backwards.
                auto arc = arcs.byId.find(ref < 0 ? -ref : ref);
                if (arc == arcs.byId.end()) continue;  // an arc reference without its arc is passed over
                const std::size_t k = arc->second;
                const double* p = arcs.xy.data() + arcs.start[k];
                const std::size_t n = arcs.points(k);
                // In split mode, each referenced arc of kind below 5 becomes its own line,
                // numbered by lineNo across the whole layer rather than per polygon. Arcs of kind
                // 5 and above are dropped, and no polygon is written.
                if (s_.splitLines) {
                    if (arcs.kind[k] >= 5) continue;
                    ++lineNo;
                    figs.push_back({head(a, row.columns.size(), "line",
                                         h.mapName + "_" + NumberText(static_cast<double>(lineNo)), arcs.countText[k]),
                                    std::vector<double>(p, p + 2 * n)});
                    continue;
                }
                any = true;
                // Without splitting, the arcs are joined end to end into one figure. A reversed
                // arc is added point by point from its end, keeping x before y within each point.
                if (ref >= 0) {
                    fig.xy.insert(fig.xy.end(), p, p + 2 * n);
                } else {
                    for (std::size_t v = n; v-- > 0;) {
                        fig.xy.push_back(p[2 * v]);
                        fig.xy.push_back(p[2 * v + 1]);
                    }
                }
            }
            if (s_.splitLines) continue;
            // A polygon none of whose references found an arc stops the run.
            if (!any) return "ポリゴンの弧が見つかりません：" + file + "　識別番号 " + a.id;
            fig.head = head(a, row.columns.size(), "polygon", h.mapName + "_" + a.id,
                            NumberText(static_cast<double>(fig.xy.size() / 2)));
            figs.push_back(std::move(fig));
        }
        return {};
    }

    static std::string comment(const SheetHeader& h) {
        return "1:2500地図名 " + h.mapName + "　座標系=" + NumberPrint(static_cast<double>(h.system)) +
               "　情報源=" + NumberPrint(static_cast<double>(h.source)) + "　左下隅座標=(" +
               NumberPrint(h.corner[0][1]) + " " + NumberPrint(h.corner[0][0]) + ")";
    }

    // The layer file into `out`, which the run commits with the others.
    std::string writeLayer(TextWriter& out, const std::string& path, const LayerRow& row, const SheetHeader& h,
                           const std::vector<Figure>& figs) {
        // m is the largest point count in the layer, at least 1, and each line gets 2m coordinate
        // fields, with shorter figures padded by empty fields. Figures of 3 and 5 points give xy1
        // to xy10; the 3-point figure has six numbers and four empty fields.
        std::size_t m = 1;
        for (const Figure& f : figs) m = std::max(m, f.xy.size() / 2);
        if (!out.open(path)) return CannotWriteMessage(path);
        out.writeLine("vector");
        out.writeLine(comment(h));
        std::string line = "color, 図式分類コード$";
        for (const char* c : row.columns) line += c;
        line += ",Type$,Name$,NodeNum";
        for (std::size_t i = 1; i <= 2 * m; ++i) line += ",xy" + std::to_string(i);
        out.writeLine(line);
        for (std::size_t j = 0; j < figs.size(); ++j) {
            const Figure& f = figs[j];
            line = f.head;
            for (std::size_t i = 0; i < 2 * m; ++i) {
                if (i < f.xy.size()) {
                    // Coordinates far beyond the sheet overflow with its
                    // corner: the layer is not written.
                    if (!std::isfinite(f.xy[i]))
                        return "ファイル " + FileNameOf(path) + " の図形" + NumberText(static_cast<double>(j + 1)) +
                               " の座標が数値になりません：" + NumberText(f.xy[i]) + "　ファイルは書き出していません";
                    AppendNumberText(line, f.xy[i]);
                }
                line += ',';
            }
            out.writeLine(line);
        }
        // A failed write is reported here; the file is committed later, together with the others.
        if (out.failed()) return CannotWriteMessage(path);
        return {};
    }

    // The map-frame file into `out`, which the run commits with the layers.
    std::string writeFrame(TextWriter& out, const std::string& path, const SheetHeader& h) {
        if (!out.open(path)) return CannotWriteMessage(path);
        out.writeLine("vector");
        out.writeLine(comment(h));
        // corner(c) writes Y then X of corner c, counted from 1, matching the east-then-north
        // order of the layers.
        const auto corner = [&](int c) {
            return NumberPrint(h.corner[c - 1][1]) + "," + NumberPrint(h.corner[c - 1][0]);
        };
        if (!s_.splitLines) {
            out.writeLine("color,Type$,Name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4");
            // The corners go in the order 1, 3, 2, 4. In split mode the same order, closed back to
            // 1, gives four two-point lines.
            out.writeLine("1,polygon,図郭,4," + corner(1) + "," + corner(3) + "," + corner(2) + "," + corner(4));
        } else {
            out.writeLine("color,Type$,Name$,NodeNum,x1,y1,x2,y2");
            const int order[5] = {1, 3, 2, 4, 1};
            for (int i = 0; i < 4; ++i)
                out.writeLine("1,line,図郭" + std::to_string(i + 1) + ",2," + corner(order[i]) + "," +
                              corner(order[i + 1]));
        }
        if (out.failed()) return CannotWriteMessage(path);
        return {};
    }

    Kiban2500Result run() {
        Kiban2500Result res;
        std::vector<std::pair<std::string, const LayerRow*>> list;
        for (const std::string& name : s_.fileNames) {
            // Only .ATR names drive the run, and an .ATR name missing from LayerTable stops it at
            // once.
            if (Kind(name) != ".ATR") continue;
            const LayerRow* row = FindLayer(name);
            if (!row) {
                res.message = "知らないデータです" + name;
                return res;
            }
            list.emplace_back(name, row);
        }
        if (list.empty()) {
            res.message = "属性ファイル(.ATR)がありません";
            return res;
        }
        // The layer files and the map-frame file replace their files together
        // once every layer is converted: a fault found in a later file leaves
        // the files of an earlier run as they were.
        std::deque<TextWriter> files;
        // The frame is built from the header of the last attribute file read, even when that file
        // holds no records.
        SheetHeader last;
        const std::size_t n = list.size();
        for (std::size_t j = 0; j < n; ++j) {
            const auto& [file, row] = list[j];
            // The counter text, such as "2/5 files", is also what tick repeats during the inner
            // loops.
            filesText_ = NumberText(static_cast<double>(j + 1)) + "/" + NumberText(static_cast<double>(n)) + " files";
            progress_(filesText_);
            SheetHeader h;
            std::vector<AttributeRecord> attrs;
            if (std::string m = readAttributes(file, h, attrs); !m.empty()) {
                res.message = m;
                return res;
            }
            last = h;
            if (h.count == 0) continue;  // nothing to convert; the later layers still are
            std::vector<Figure> figs;
            std::string m = row->figures == Figures::Points  ? points(*row, h, attrs, figs)
                            : row->figures == Figures::Lines ? lines(*row, h, attrs, figs)
                                                             : polygons(*row, h, attrs, figs);
            if (m.empty()) {
                const std::string path = JoinPath(s_.outFolder, std::string(row->prefix) + s_.sheet + ".csv");
                // deque::emplace_back never moves existing elements, so each writer stays at the
                // address used when CommitAll gathers them.
                m = writeLayer(files.emplace_back(), path, *row, h, figs);
            }
            if (!m.empty()) {
                res.message = m;
                return res;
            }
        }
        // The frame file is named by the last header's map name, not by the sheet text.
        const std::string frame = JoinPath(s_.outFolder, "図郭_" + last.mapName + ".csv");
        res.message = writeFrame(files.emplace_back(), frame, last);
        if (!res.message.empty()) return res;
        std::vector<TextWriter*> all;
        for (TextWriter& f : files) all.push_back(&f);
        // On failure, the message names the writer that failed, or the frame path when none can be
        // found.
        if (!CommitAll(all)) {
            const TextWriter* failed = FailedWriter(all);
            res.message = CannotWriteMessage(failed ? failed->path() : frame);
            return res;
        }
        for (const TextWriter& f : files) res.written.push_back(f.path());
        // Notices from every file are joined one per line.
        for (const std::string& n : notices_) res.notice += (res.notice.empty() ? "" : "\n") + n;
        return res;
    }

private:
    const Kiban2500Settings& s_;
    const Feedback& progress_;
    std::string filesText_;
    std::vector<std::string> notices_;
};

}  // namespace

LayerFolderAnnounce AnnounceLayerFolder(const std::string& folderName, const std::string& sheet) {
    LayerFolderAnnounce a;
    const std::string up = Upper(folderName);
    for (const FolderRow& r : FolderTable()) {
        if (up != r.folder) continue;
        a.layerName = r.layer;
        for (std::size_t i = 0; i < r.prefixes.size(); ++i) {
            a.outputs += std::string(r.prefixes[i]) + sheet;
            if (i < r.separators.size()) a.outputs += r.separators[i];
        }
        a.outputs += ".csv";
        break;
    }
    return a;
}

// Counts .ARC, .PNT and .ATR names regardless of case; the form treats a folder with fewer than
// two as not a data folder.
int CountBaseMapFiles(const std::vector<std::string>& names) {
    int n = 0;
    for (const std::string& name : names) {
        std::string k = Kind(name);
        if (k == ".ARC" || k == ".PNT" || k == ".ATR") ++n;
    }
    return n;
}

// "/d/S/ROAD/" gives layer "ROAD" and sheet "S"; "/ROAD" and "ROAD" give an empty sheet, and
// "S/ROAD" gives sheet "S".
void SheetAndLayer(const std::string& folderPath, std::string& sheet, std::string& layer) {
    std::string p = folderPath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    std::size_t last = p.rfind('/');
    layer = last == std::string::npos ? p : p.substr(last + 1);
    sheet.clear();
    if (last == std::string::npos || last == 0) return;
    std::size_t before = p.rfind('/', last - 1);
    sheet =
        p.substr(before == std::string::npos ? 0 : before + 1, last - (before == std::string::npos ? 0 : before + 1));
}

Kiban2500Result Kiban2500Run(const Kiban2500Settings& s, const Feedback& progress) {
    return LayerRun(s, progress).run();
}

Kiban2500::Kiban2500() : Form("Kiban2500") {
    setCaption("2500レベル基盤情報読込み");
    Label1.setCaption("空間データ基盤1:2500の読みこみ");
    Label1.setFont(12, true);
    Label4.setCaption(
        "国土地理院（https://www.gsi.go.jp/）「数値地図2500（空間データ基盤）」を読込みます．項目ごとに別のベクトル"
        "ファイルになります．　");
    Label6.setCaption("読み込むディレクトリ");
    Label8.setCaption("書出すディレクトリ");
    Label5.setCaption("ファイル名");
    Frame1.setCaption("Polygonの読込");
    Option1.setCaption("Polygonとして");
    Option2.setCaption("Lineに分解する");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File2.setPattern("*.csv");

    // Choosing a drive moves the folder list, and the folder list moves the file list, which
    // raises PathChange.
    Drive1.Change = [this] { Dir1.setPath(Drive1.currentFolder()); };
    Dir1.Change = [this] { File1.setPath(Dir1.path()); };
    File1.PathChange = [this] { File1_PathChange(); };
    Text7.Change = [this] { Text7_Change(); };
    TV_CLICKS(Command1)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

void Kiban2500::layout() {
    setSize(9600, 7800);
    Label1.move(120, 60, 7000, 400);
    Label4.move(120, 520, 9200, 540);
    Label6.move(120, 1160, 4000, 255);
    Drive1.move(120, 1440, 4000, 300);
    Dir1.move(120, 1800, 4000, 1800);
    File1.move(120, 3660, 4000, 1500);
    Label8.move(4440, 1160, 4000, 255);
    outColumn_.placeName(4440, outColumn_.placeStackedLists(4440, 1440, 4000, 1800, 1500) + 40, 4000, 1200);
    Label2.move(120, 5240, 4000, 255);
    Label3.move(120, 5600, 9200, 255);
    Frame1.move(120, 6000, 3600, 1000);
    Option1.move(120, 260, 3200, 300);
    Option2.move(120, 600, 3200, 300);
    Command1.move(3960, 6100, 1500, 450);
    Label18.move(5640, 6200, 3600, 255);
    Command5.move(8160, 6850, 1200, 375);
}

void Kiban2500::Form_Load() {
    Label18.setCaption("");
    Label2.setCaption("");
    Label3.setCaption("");
    Text7.setText("");
    // Polygons are read as polygons unless Option2 is chosen.
    Option1.setValue(true);
    missvalue = "null";
    File1.setPath(Dir1.path());
    File1_PathChange();
}

void Kiban2500::Text7_Change() { File1_PathChange(); }

void Kiban2500::File1_PathChange() {
    letEventsThrough();
    std::vector<std::string> names;
    for (int i = 0; i < File1.listCount(); ++i) names.push_back(File1.list(i));
    // With fewer than two data files, the form prompts for a folder and leaves Label2 and Label3
    // as they were.
    if (CountBaseMapFiles(names) < 2) {
        Label18.setCaption("ディレクトリを指定してください");
        return;
    }
    Label18.setCaption("空間データ基盤のディレクトリ");
    std::string sheet, layer;
    SheetAndLayer(Dir1.path(), sheet, layer);
    Text7.setText(sheet);  // raises Text7_Change, which runs this once more
    LayerFolderAnnounce a = AnnounceLayerFolder(layer, Text7.text());
    // A folder missing from FolderTable announces nothing, so Command1_Click will not run.
    if (a.layerName.empty()) return;
    Label2.setCaption(a.layerName);
    Label3.setCaption(a.outputs);
}

void Kiban2500::Command1_Click() {
    // Runs only after a known layer folder has filled both captions.
    if (Label2.caption().empty() || Label3.caption().empty()) return;
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command1, "読込中", "読込実行");
    RunLabel status(Label18, PercentText(0));
    Kiban2500Settings s;
    s.inFolder = Dir1.path();
    for (int i = 0; i < File1.listCount(); ++i) s.fileNames.push_back(File1.list(i));
    s.sheet = Text7.text();
    s.outFolder = Dir2.path();
    // Option2 asks for polygons to be split into their arcs as lines.
    s.splitLines = Option2.value();
    Kiban2500Result r = Kiban2500Run(s, LabelFeedback(Label18));
    // A failure shows its message and leaves the status label as progress last set it; on success
    // the status shows done, then any notices.
    if (!r.message.empty()) {
        WarningBox(r.message);
        return;
    }
    status.end(kDoneShort);
    if (!r.notice.empty()) WarningBox(r.notice);
}

}  // namespace tv
