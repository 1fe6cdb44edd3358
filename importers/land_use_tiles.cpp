/*
 * Reads the fixed-width 10 m land-use tiles and turns them into per-cell areas of a raster.
 * FindFileNoCase locates tile and list files in any letter case, and ReadLandUseTile decodes a
 * tile's 300 records into a 400 x 300 code grid. UseListPath and ReadUseList supply the category
 * names. AddLandUseShares walks each capital-region tile the raster overlaps, maps each 10 m cell
 * centre to a raster cell and sums areas into 19 category layers. It adds those layers as
 * variables only after all tiles are read.
 */
#include "importers/land_use_tiles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/field_reader.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

namespace fs = std::filesystem;

namespace {
constexpr int kRecordPrefix = 7;
// 809 characters per record: 7 ignored, 400 two-character codes, then the line end.
constexpr int kRecordLength = kRecordPrefix + 2 * kTileColumns + 2;
constexpr int kCategories = 19;
// Code given to every 10 m cell of a tile that cannot be found, so its area still counts.
constexpr int kMissingCategory = 17;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A two-character code: blanks read 0, else digits with blanks around them.
bool ReadCode(const char* p, int& code) {
    int v = 0;
    bool digits = false, after = false;
    for (int k = 0; k < 2; ++k) {
        char c = p[k];
        if (c == ' ') {
            if (digits) after = true;
            continue;
        }
        if (c < '0' || c > '9' || after) return false;
        v = v * 10 + (c - '0');
        digits = true;
    }
    code = v;
    return true;
}
}  // namespace

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::string exact = JoinPath(folder, name);
    if (fs::is_regular_file(exact, ec)) return exact;
    // Each part of a relative name ("DATA/USELIST.TXT") is matched in turn.
    fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::path rel(name);
    for (auto part = rel.begin(); part != rel.end(); ++part) {
        bool last = std::next(part) == rel.end();
        fs::path found;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
             it.increment(ec))
            entries.push_back(it->path());
        // Sorting fixes which of several case variants is found, whatever order the directory
        // lists them in.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& e : entries) {
            std::error_code ec2;
            if (!SameNoCase(e.filename().string(), part->string())) continue;
            // Parts before the last must be folders and the last a regular file; an entry of the
            // wrong kind is passed over.
            if (last ? fs::is_regular_file(e, ec2) : fs::is_directory(e, ec2)) {
                found = e;
                break;
            }
        }
        if (found.empty()) return {};
        dir = found;
    }
    return dir.string();
}

std::string ReadLandUseTile(const std::string& path, std::vector<int>& codes) {
    const std::string file = fs::path(path).filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return "土地利用データのファイルが開けません：" + file;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last record's line end may be missing.
    const std::size_t need = static_cast<std::size_t>(kRecordLength) * kTileRows - 2;
    // Worked number: 809 x 300 - 2 = 242698 bytes at least; anything after the last record is
    // ignored.
    if (data.size() < need) return "土地利用データのファイルが途中で終わっています：" + file;
    codes.assign(static_cast<std::size_t>(kTileColumns) * kTileRows, 0);
    for (int i = 0; i < kTileRows; ++i) {
        // Records are located by count, not by line breaks, so the two line-end characters are
        // never checked.
        const char* rec = data.data() + static_cast<std::size_t>(i) * kRecordLength + kRecordPrefix;
        for (int j = 0; j < kTileColumns; ++j) {
            int code = 0;
            if (!ReadCode(rec + 2 * j, code))
                return "土地利用コードが数値ではありません：" + file + "　行 " + std::to_string(i + 1) + "　列 " +
                       std::to_string(j + 1);
            codes[static_cast<std::size_t>(i) * kTileColumns + static_cast<std::size_t>(j)] = code;
        }
    }
    return {};
}

std::string UseListPath(const std::string& tileFolder) {
    std::size_t at = tileFolder.find("LUDATA");
    if (at == std::string::npos) return {};
    // Example: a folder "X/LUDATA/Y" gives base "X/", and the list is looked for as
    // X/DATA/USELIST.TXT in any letter case.
    std::string base = tileFolder.substr(0, at);
    std::string found = FindFileNoCase(base, "DATA/USELIST.TXT");
    // With no such file the plain joined path is still returned, so the later open fails with a
    // message naming USELIST.TXT rather than a wrong-folder warning.
    return found.empty() ? JoinPath(base, "DATA/USELIST.TXT") : found;
}

std::string ReadUseList(const std::string& path, int count, std::vector<std::string>& names) {
    const std::string file = fs::path(path).filename().string();
    FieldReader r;
    if (!r.open(path)) return "土地利用名のファイルが開けません：" + file;
    names.clear();
    std::string f;
    while (static_cast<int>(names.size()) < count && r.next(f)) names.push_back(f);
    if (static_cast<int>(names.size()) < count) return "土地利用名のファイルの名前が足りません：" + file;
    return {};
}

std::string CapitalTileName(const std::string& prefix, char period, int aa, int bb) {
    // Adding 10000 keeps leading zeros: aa = 5, bb = 7 gives 10507, whose last four digits are
    // "0507"; with prefix "N" and period '5' the name is "NS5_0507.TDU".
    std::string code = std::to_string(10000 + 100 * aa + bb);
    return prefix + "S" + std::string(1, period) + "_" + code.substr(code.size() - 4) + ".TDU";
}

bool LudataDescend(DirListBox& dir) {
    // Going up out of the tile folder (".." or a folder above) stays where
    // the user went; only a folder entered from above, from the drive list or
    // at the window's start moves down.
    const std::string& before = dir.previousPath();
    const std::string& now = dir.path();
    // Example: from "/a/LUDATA" to "/a" the old path starts with "/a/", so the list went up and
    // stays; from "/a" to "/a/LUDATA" it did not, so the subfolders are searched.
    if (now == "/" ? !before.empty() && before != "/" : before.size() > now.size() && before.rfind(now + "/", 0) == 0)
        return false;
    for (int i = 0; i < dir.listCount(); ++i) {
        std::string sub = JoinPath(dir.path(), dir.list(i));
        // The test is on the whole joined path and is case-sensitive; any subfolder whose name
        // ends in these six letters qualifies.
        if (sub.size() >= 6 && sub.compare(sub.size() - 6, 6, "LUDATA") == 0) {
            dir.setPath(sub);
            return true;
        }
    }
    return false;
}

void DatumFromFileName(const FileListBox& file, Label& label, std::string& prefix) {
    for (int i = 0; i < file.listCount(); ++i) {
        // Only an upper-case 'N' marks the world geodetic system; a lower-case 'n' reads as the
        // Japanese datum.
        bool world = !file.list(i).empty() && file.list(i)[0] == 'N';
        label.setCaption(world ? "世界測地系" : "日本測地系");
        prefix = world ? "N" : "";
    }
}

std::string AddLandUseShares(RasterData& raster, const std::string& tileFolder, const std::string& prefix, char period,
                             const std::vector<std::string>& names, const Feedback& progress) {
    const int px = raster.pixelx(), py = raster.pixely();
    const double xw = raster.xto - raster.xfrom, yh = raster.yto - raster.yfrom;
    const auto whole = [](double v) { return static_cast<long long>(std::floor(v)); };
    // Tile column codes from x: bb = floor((x / 1000 + 80) / 4), so xfrom = -20000 gives 15. When
    // xto lies exactly on a tile edge, bb1 names the next tile east, whose centres all fall
    // outside and are skipped below.
    const long long bb0 = whole((raster.xfrom / 1000 + 80) / 4), bb1 = whole((raster.xto / 1000 + 80) / 4);
    // Tile row codes count southwards from y = 30 km: aa = floor((30 - y / 1000) / 3), so yto =
    // 10000 gives 6.67 and aa0 = 6.
    const long long aa0 = whole((30 - raster.yto / 1000) / 3), aa1 = whole((30 - raster.yfrom / 1000) / 3);
    const std::size_t cells = static_cast<std::size_t>(px) * static_cast<std::size_t>(py);
    // Category-major layout: category k, raster row r and column c sit at (k - 1) * cells + (r -
    // 1) * px + (c - 1).
    std::vector<double> area(static_cast<std::size_t>(kCategories) * cells, 0.0);
    // Raster column of each 10 m column of a tile, and row of each tile row;
    // 0 where the cell centre lies outside the raster.
    std::vector<int> colOf(kTileColumns), rowOf(kTileRows);
    const double nbb = static_cast<double>(bb1 - bb0 + 1), naa = static_cast<double>(aa1 - aa0 + 1);
    long long count = 0;
    std::vector<int> codes;
    for (long long bb = bb0; bb <= bb1; ++bb) {
        for (long long aa = aa0; aa <= aa1; ++aa) {
            ++count;
            progress(NumberText(std::floor(static_cast<double>(count) / nbb / naa * 100)) + "%");
            for (int j = 1; j <= kTileColumns; ++j) {
                // Centre of 10 m column j of tile bb. With xfrom = -20000, xto = -18000 and px =
                // 2, j = 1 (x = -19995) maps to column 1 and j = 101 (x = -18995) to column 2. j =
                // 201 (x = -17995) maps to column 3, which is outside, so it becomes 0.
                double x = (4.0 * static_cast<double>(bb) - 80) * 1000 + 10.0 * (j - 1) + 5;
                long long c = whole((x - raster.xfrom) / xw * px) + 1;
                colOf[static_cast<std::size_t>(j - 1)] = (c >= 1 && c <= px) ? static_cast<int>(c) : 0;
            }
            bool any = false;
            for (int i = 1; i <= kTileRows; ++i) {
                // Record i runs north to south from the tile's north edge at (30 - 3 aa) km; r
                // grows with y, so raster row 1 is the southern row.
                double y = -(3.0 * static_cast<double>(aa) - 30) * 1000 - 10.0 * i + 5;
                long long r = whole((y - raster.yfrom) / yh * py) + 1;
                rowOf[static_cast<std::size_t>(i - 1)] = (r >= 1 && r <= py) ? static_cast<int>(r) : 0;
                any = any || rowOf[static_cast<std::size_t>(i - 1)] != 0;
            }
            // A tile with no row or no column inside the raster is not even looked for.
            if (!any || std::none_of(colOf.begin(), colOf.end(), [](int c) { return c != 0; })) continue;
            std::string name = CapitalTileName(prefix, period, static_cast<int>(aa), static_cast<int>(bb));
            std::string path = FindFileNoCase(tileFolder, name);
            if (path.empty()) {
                // A tile absent from the folder fills every cell with kMissingCategory instead of
                // stopping the run.
                codes.assign(static_cast<std::size_t>(kTileColumns) * kTileRows, kMissingCategory);
            } else if (std::string m = ReadLandUseTile(path, codes); !m.empty()) {
                return m;
            }
            for (int i = 0; i < kTileRows; ++i) {
                int r = rowOf[static_cast<std::size_t>(i)];
                if (r == 0) continue;
                for (int j = 0; j < kTileColumns; ++j) {
                    int c = colOf[static_cast<std::size_t>(j)];
                    int code = codes[static_cast<std::size_t>(i) * kTileColumns + static_cast<std::size_t>(j)];
                    if (c == 0 || code < 1 || code > kCategories) continue;
                    area[static_cast<std::size_t>(code - 1) * cells + static_cast<std::size_t>(r - 1) * px +
                         static_cast<std::size_t>(c - 1)] += 100;
                }
            }
        }
    }
    // Variable k gets names[k - 1], and each cell gets its summed area as number text; a cell that
    // no tile cell reached holds 0.
    raster.reserveVariables(kCategories);
    for (int k = 1; k <= kCategories; ++k) {
        int v = raster.addVariable(names[static_cast<std::size_t>(k - 1)]);
        for (int r = 1; r <= py; ++r)
            for (int c = 1; c <= px; ++c)
                raster.setVal(v, r, c,
                              NumberText(area[static_cast<std::size_t>(k - 1) * cells +
                                              static_cast<std::size_t>(r - 1) * px + static_cast<std::size_t>(c - 1)]));
    }
    return {};
}

}  // namespace tv
