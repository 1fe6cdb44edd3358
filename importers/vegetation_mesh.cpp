/*
 * Turns the vegetation mesh file into point-grid text. ReadVegetationLegends fills three look-up
 * maps from the legend files. VegetationRun then streams the data records and places each cell
 * centre on the plane through a transverse Mercator projection, either fixed up front or chosen
 * from the first record. It keeps the cells inside the range and builds one line per cell from
 * ParseVegetationCode's numbers and the legend names. The TextWriter is committed only after the
 * last record and abandoned on any stop. In every message the header counts as row 1.
 */
#include "importers/vegetation_mesh.h"

#include <climits>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "core/mesh_code.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/projection_reach.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// A record of one empty field counts as blank; callers skip it but still count its row.
bool BlankRecord(const std::vector<std::string>& fields) { return fields.size() == 1 && fields[0].empty(); }

// One-based field access: field 1 is fields[0], and 0 or a number past the end gives a shared
// empty string, so short records read as empty fields.
const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t n) {
    static const std::string empty;
    return n >= 1 && n <= fields.size() ? fields[n - 1] : empty;
}

// An integer field: a 32-bit whole number, the empty field reading 0 as the
// field rules read it.
bool LegendInteger(std::string_view t, int& v) {
    if (t.empty()) {
        v = 0;
        return true;
    }
    std::size_t i = 0;
    const bool neg = t[0] == '-';
    if (t[0] == '-' || t[0] == '+') ++i;
    // A lone sign has no digits and fails.
    if (i == t.size()) return false;
    long long n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        n = n * 10 + (t[i] - '0');
        // The magnitude is bounded while reading so long long cannot overflow on long digit
        // strings; INT_MAX + 1 is let through so "-2147483648" reaches the range check and passes,
        // while "+2147483648" fails there.
        if (n > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (neg) n = -n;
    if (n > INT_MAX || n < INT_MIN) return false;
    v = static_cast<int>(n);
    return true;
}

// Whether a cell beyond the projection's reach, projected to (x, y) and
// `miss` metres from its exact position, may lie in the range: a cell
// farther than that from the range lies outside it wherever it is, and is
// left out as every cell outside is.
bool MayLieInRange(const VegetationSettings& s, double x, double y, double miss) {
    // A miss that is infinite or NaN fails the < test, so the cell counts as possibly in range;
    // otherwise the range widens by miss on every side, e.g. with miss 2000 and xTo 500000 a cell
    // at x = 501500 may still lie inside.
    return !(miss < std::numeric_limits<double>::infinity()) ||
           (s.xFrom - miss <= x && x <= s.xTo + miss && s.yFrom - miss <= y && y <= s.yTo + miss);
}

// For example, veg_kubun.csv and row 7 give "veg_kubun.csvの7行目：".
std::string RowName(const std::string& file, long long row) { return file + "の" + std::to_string(row) + "行目："; }

// Reads a legend file record by record after its header; `take` gets each
// record and its row (the header being row 1) and returns a message to stop.
template <typename Take>
RunStatus ReadLegend(const std::string& folder, const char* name, Take take) {
    FieldReader r;
    if (!r.open(JoinPath(folder, name))) return RunStatus::Stop(CannotOpenMessage(name));
    std::vector<std::string> fields;
    long long row = 0;
    while (NextRecord(r, fields)) {
        // Blank records still use up a row number, so later messages keep the rows as read.
        if (++row == 1 || BlankRecord(fields)) continue;
        if (std::string m = take(fields, row); !m.empty()) return RunStatus::Stop(m);
    }
    return RunStatus::Done();
}

// Each legend name becomes its own field: a comma, then the name as AppendFieldText writes it, or
// the literal null when the look-up found nothing.
void AppendName(std::string& line, const std::string* name) {
    if (name) {
        line += ',';
        AppendFieldText(line, *name);
    } else {
        line += ", null";
    }
}

}  // namespace

// Any survey other than 4 names the 5th survey's file.
std::string VegetationDataFile(int survey) { return survey == 4 ? "veg04mesh.csv" : "veg05mesh.csv"; }

bool ParseVegetationCode(std::string_view code, VegetationCode& out) {
    // At least five characters are needed; only a code of exactly six adds its letter, so longer
    // codes leave detailed equal to the community number.
    if (code.size() < 5) return false;
    const char c1 = code[0];
    if (c1 == 'A') out.division = 10;
    else if (c1 >= '0' && c1 <= '9') out.division = c1 - '0';
    else return false;
    for (std::size_t i = 1; i < 5; ++i)
        if (code[i] < '0' || code[i] > '9') return false;
    out.divisionText = std::to_string(out.division);
    // For "A1203B": division 10, group 10*100 + 12 = 1012, community 1012*100 + 3 = 101203, and
    // 'B' (66) adds (66 - 64)/100, giving detailed 101203.02.
    out.group = out.division * 100LL + (code[1] - '0') * 10 + (code[2] - '0');
    out.community = out.group * 100 + (code[3] - '0') * 10 + (code[4] - '0');
    out.detailed = static_cast<double>(out.community);
    if (code.size() == 6) out.detailed += (static_cast<unsigned char>(code[5]) - 64) / 100.0;
    return true;
}

RunStatus ReadVegetationLegends(const std::string& folder, VegetationLegends& legends, const Feedback& stage) {
    // Clearing first means a stop part-way leaves only the tables read in this call, never entries
    // from an earlier one.
    legends = {};
    stage("区分ファイル");
    RunStatus st = ReadLegend(folder, kVegKubun, [&](const std::vector<std::string>& f, long long row) {
        int k = 0;
        // An empty division field reads as 0 and is stored under key 0.
        if (!LegendInteger(FieldAt(f, 1), k))
            return RowName(kVegKubun, row) + "区分番号「" + FieldAt(f, 1) + "」が整数ではありません";
        legends.divisions.emplace(k, FieldAt(f, 3));
        return std::string();
    });
    if (!st) return st;
    stage("集約ファイル");
    st = ReadLegend(folder, kVegSyuyaku, [&](const std::vector<std::string>& f, long long) {
        legends.groups.emplace(FieldAt(f, 1), FieldAt(f, 2));
        return std::string();
    });
    if (!st) return st;
    stage("自然度ファイル");
    // The naturalness file is only opened and read through: a file that cannot be opened still
    // stops the run, but none of its records are kept.
    st = ReadLegend(folder, kVegSizendo, [](const std::vector<std::string>&, long long) { return std::string(); });
    if (!st) return st;
    stage("群落ファイル");
    st = ReadLegend(folder, kVegGunraku, [&](const std::vector<std::string>& f, long long row) {
        int grade = 0;
        if (!LegendInteger(FieldAt(f, 5), grade))
            return RowName(kVegGunraku, row) + "自然度「" + FieldAt(f, 5) + "」が整数ではありません";
        legends.communities.emplace(FieldAt(f, 2), VegetationLegends::Community{FieldAt(f, 3), FieldAt(f, 4), grade});
        return std::string();
    });
    if (!st) return st;
    stage("");
    return RunStatus::Done();
}

VegetationResult VegetationRun(const VegetationSettings& s, const Feedback& progress) {
    VegetationResult res;
    // stop marks the result failed and returns it with the counts gathered so far.
    const auto stop = [&res](std::string m) {
        res.ok = false;
        res.message = std::move(m);
        return res;
    };
    progress(PercentText(0));
    VegetationLegends legends;
    if (RunStatus st = ReadVegetationLegends(s.folder, legends, progress); !st) return stop(st.message);

    const std::string dataName = VegetationDataFile(s.survey);
    FieldReader in;
    // The data file is opened before the output check, so a missing data file is reported first.
    if (!in.open(JoinPath(s.folder, dataName))) return stop(CannotOpenMessage(dataName));
    if (RunStatus st = OutputOverInput(
            s.output, {JoinPath(s.folder, dataName), JoinPath(s.folder, kVegKubun), JoinPath(s.folder, kVegSyuyaku),
                       JoinPath(s.folder, kVegSizendo), JoinPath(s.folder, kVegGunraku)});
        !st)
        return stop(st.message);
    // Messages name the output by its file name; a path with no file-name part, such as one ending
    // in a separator, falls back to the whole path.
    std::string outName = std::filesystem::path(s.output).filename().string();
    if (outName.empty()) outName = s.output;
    TextWriter out;
    if (!out.open(s.output)) return stop(CannotWriteMessage(outName));
    out.writeLine("vector");
    out.writeLine(s.survey == 4 ? "第４回基礎調査　植生３次メッシュデータ(1988-1992)"
                                : "第５回基礎調査　植生３次メッシュデータ(1992-1996)");
    out.writeLine(
        "color, 区分番号,集約番号,群落番号,詳細群落番号,群落コード$,自然度,区分名$,集約名$,群落名$,Type$,Name$,"
        "NodeNum,x1,y1");
    const std::string namePrefix = s.survey == 4 ? "4回" : "5回";

    // With a fixed origin the projection and reach are built here; with zoneFromData both stay
    // empty until the first record supplies a longitude.
    std::optional<TransverseMercator> tm;
    std::optional<ProjectionReach> reach;
    ProjectionOrigin origin = s.origin;
    if (!s.zoneFromData) {
        tm.emplace(MakeProjection(origin, s.ellipsoid));
        reach.emplace(origin, s.ellipsoid);
    }
    // The automatic zone takes its meridian from the first record; the
    // westmost and eastmost cells read, for the refusal of a cell beyond
    // reach about that meridian.
    std::optional<double> firstLon;
    std::optional<LongitudeEnds> ends;
    std::string westMesh, eastMesh;
    std::vector<std::string> fields;
    std::string line;
    std::string fault;
    long long row = 0;
    while (NextRecord(in, fields)) {
        if (++row == 1 || BlankRecord(fields)) continue;
        ++res.records;
        if (res.records % 1000 == 0) progress(NumberText(static_cast<double>(res.records)) + " 行");
        const std::string& mesh = FieldAt(fields, 1);
        const std::string& code = FieldAt(fields, 2);
        const std::optional<MeshBounds> b = MeshThirdLevelBounds(mesh);
        if (!b) {
            fault = RowName(dataName, row) + "メッシュコード「" + mesh + "」が8桁の数字ではありません";
            break;
        }
        // Half a third-level cell (30 by 45 arc-seconds) from its south-west corner puts the point
        // at the cell centre.
        const double lat = b->south + 15.0 / 3600.0;
        const double lon = b->west + 22.5 / 3600.0;
        if (!tm) {
            // Only the first record chooses the zone; every later record reuses that projection,
            // and the reach check below tests each of them against it.
            origin = UtmZoneRule(0, 0, lon);
            res.zoneChosen = true;
            res.meridian = origin.ckeido0;
            tm.emplace(MakeProjection(origin, s.ellipsoid));
            reach.emplace(origin, s.ellipsoid);
        }
        if (!firstLon) {
            firstLon = lon;
            ends.emplace(origin.ckeido0);
        }
        ends->take(lon, row);
        // The mesh code is saved whenever this row becomes the westmost or eastmost so far, so
        // westMesh and eastMesh match ends' members for the span message.
        if (ends->west().member == row) westMesh = mesh;
        if (ends->east().member == row) eastMesh = mesh;
        double x = 0, y = 0;
        tm->project(lat, lon, x, y);
        // A cell beyond reach is refused only when MayLieInRange cannot rule it out; one that
        // surely falls outside is skipped below like any other out-of-range cell.
        if (!reach->holds(lat, lon) && MayLieInRange(s, x, y, reach->miss(lat, lon))) {
            auto cell = [&dataName](long long r, const std::string& m) {
                return RowName(dataName, r) + "メッシュコード「" + m + "」のセル";
            };
            // When the automatic zone for the first record's longitude gives this same origin, the
            // message names the whole west-east span read; otherwise it names only this cell.
            fault = AutoZoneGivesSameOrigin(origin, *firstLon)
                        ? ProjectionSpanMessage({cell(ends->west().member, westMesh), ends->west().lon},
                                                {cell(ends->east().member, eastMesh), ends->east().lon},
                                                reach->meridian(), "「読み込む範囲」")
                        : ProjectionReachMessage(cell(row, mesh), lon, reach->meridian());
            break;
        }
        // Out-of-range cells are skipped before their code is looked up, so a bad code outside the
        // range never stops the run.
        if (!(s.xFrom <= x && x <= s.xTo && s.yFrom <= y && y <= s.yTo)) continue;
        const auto community = legends.communities.find(code);
        if (community == legends.communities.end()) {
            fault = "群落コード" + code + "が" + kVegGunraku + "テーブルにありません";
            break;
        }
        VegetationCode v;
        if (!ParseVegetationCode(code, v)) {
            fault = RowName(dataName, row) + "植生コード「" + code + "」が読めません";
            break;
        }
        const VegetationLegends::Community& c = community->second;
        line = "1,";
        line += v.divisionText;
        line += ',';
        AppendNumberPrint(line, static_cast<double>(v.group));
        line += ',';
        AppendNumberPrint(line, static_cast<double>(v.community));
        line += ',';
        AppendNumberPrint(line, v.detailed);
        line += ',';
        AppendFieldText(line, code);
        line += ',';
        // A grade of 0 (also what an empty field reads as) or above 10 is written as null.
        if (c.grade == 0 || c.grade > 10) line += "null";
        else AppendNumberText(line, c.grade);
        const auto division = legends.divisions.find(v.division);
        AppendName(line, division == legends.divisions.end() ? nullptr : &division->second);
        // The group name is looked up by the community row's field 4, not by the group number
        // derived from the code.
        const auto group = legends.groups.find(c.group);
        AppendName(line, group == legends.groups.end() ? nullptr : &group->second);
        line += ',';
        AppendFieldText(line, c.name);
        line += ",point,";
        line += namePrefix;
        // Names count data records, not written points: "5回1234" is the 1234th non-blank record,
        // even when earlier records lay outside the range.
        line += std::to_string(res.records);
        line += ", 1, ";
        AppendNumberPrint(line, x);
        line += ", ";
        AppendNumberPrint(line, y);
        out.writeLine(line);
        // A write failure ends the loop; the check after it turns this into the cannot-write
        // message.
        if (out.failed()) break;
        ++res.written;
    }
    // A fault in the data, found after some cells, leaves the output as it
    // was: the cells before it are not written.
    if (!fault.empty()) {
        out.abandon();
        return stop(fault);
    }
    // A failed commit is abandoned too and gives the same cannot-write message.
    if (out.failed() || !out.commit()) {
        out.abandon();
        return stop(CannotWriteMessage(outName));
    }
    return res;
}

}  // namespace tv
