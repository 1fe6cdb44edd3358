/*
 * XmlTagScan runs one Scan over the file. run refuses work or log paths that would land on the
 * source or on a user's file, then opens both writers. It joins physical lines until the last '<'
 * has its '>' and hands each joined line to handleLine. handleLine pushes and pops the levels_
 * stack and passes each piece of text to dataCheck and collect. dataCheck writes the text to the
 * work file when the open path fits the boxes and the tag; collect copies grid values into the
 * result. Every failure goes through fail, so nothing is committed unless the whole file was read.
 */
#include "importers/xml_scan.h"

#include <vector>

#include "core/file_common.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// One open tag: its name and the raw text after its first blank, which feeds the sequence-rule and
// land-use-code header entries.
struct Level {
    std::string name, attributes;
};

// Drops every double quote, so attribute text such as order="+x-y" enters the header as
// order=+x-y.
std::string WithoutQuotes(const std::string& t) {
    std::string out;
    for (char c : t)
        if (c != '"') out += c;
    return out;
}

// Whether a "<" of the line has no ">" after it (the tag goes on in the
// next line).
bool OpenTag(const std::string& line) {
    // Only the last '<' is tested: if it has a '>' after it, so does every earlier '<', which the
    // search for '>' in handleLine relies on.
    std::size_t lt = line.rfind('<');
    return lt != std::string::npos && line.find('>', lt) == std::string::npos;
}

class Scan {
public:
    // Both vectors have one slot more than kXmlMaxLevels, so levels are indexed 1 to 100 directly
    // and slot 0 stays unused.
    explicit Scan(const XmlScanSettings& s) : s_(s), levels_(kXmlMaxLevels + 1), context_(kXmlMaxLevels + 1) {}

    XmlScanResult run() {
        TextReader in;
        if (!in.open(s_.xmlPath)) return fail("ファイルが開けません：" + s_.xmlPath);
        // The scan's files hold what the user reads afterwards: a source of
        // that name is refused rather than replaced. Their names are fixed,
        // so the source's name or the output folder has to change.
        for (const char* name : {kXmlWorkFile, kXmlLogFile})
            if (!OutputOverInput(JoinPath(s_.outFolder, name), {s_.xmlPath}))
                return fail(std::string(kOutputOverInputMessage) +
                            "．読み込むファイルの名前か出力フォルダを変えてください：" + name);
        // A user's own file under either name stays as it is: the scan then
        // writes neither, and names every such file at once.
        std::vector<std::string> held;
        if (!OwnWorkFile(JoinPath(s_.outFolder, kXmlWorkFile))) held.push_back(kXmlWorkFile);
        if (s_.log && !OwnWorkFile(JoinPath(s_.outFolder, kXmlLogFile))) held.push_back(kXmlLogFile);
        if (!held.empty()) return fail(UsersFileHeldMessage(held));
        if (!work_.open(JoinPath(s_.outFolder, kXmlWorkFile))) return fail(CannotWriteMessage(work_.path()));
        if (s_.log && !log_.open(JoinPath(s_.outFolder, kXmlLogFile))) return fail(CannotWriteMessage(log_.path()));
        std::string line, next;
        long long lineNo = 0;
        while (in.readLine(line)) {
            ++lineNo;
            // lineNo counts physical lines, while first keeps the line where the joined text
            // began, so both messages point at the start of the tag.
            const long long first = lineNo;
            while (OpenTag(line)) {
                if (!in.readLine(next))
                    return fail("タグが閉じていません（\">\"がありません）：" + std::to_string(first) + "行目");
                ++lineNo;
                line += next;
            }
            if (!handleLine(line))
                return fail("タグの入れ子が" + std::to_string(kXmlMaxLevels) + "段を超えています：" +
                            std::to_string(first) + "行目");
        }
        in.close();
        // Write errors are checked only after the whole file was read; when both writers failed,
        // the work file is the one named.
        if (work_.failed() || (s_.log && log_.failed()))
            return fail(CannotWriteMessage(work_.failed() ? work_.path() : log_.path()));
        const bool workDone = work_.commit();
        const bool logDone = !s_.log || log_.commit();
        if (!workDone || !logDone) return fail(CannotWriteMessage(workDone ? log_.path() : work_.path()));
        // The brackets are added only on success; a failed scan returns an empty header.
        r_.header = "[" + r_.header + "]";
        return r_;
    }

private:
    // The result carries only the message: corners and limits collected so far are dropped, so
    // they can be used only when message is empty.
    XmlScanResult fail(const std::string& m) {
        work_.abandon();
        log_.abandon();
        XmlScanResult r;
        r.message = m;
        return r;
    }

    // Levels 1 to 6 are refreshed on every call because dataCheck puts the tag into the slot of
    // the current depth, which can be one of these six.
    void contextLoad() {
        for (int k = 1; k <= 6; ++k)
            context_[static_cast<std::size_t>(k)] = s_.context[static_cast<std::size_t>(k - 1)];
    }
    // An empty slot matches any tag at its level, and levels beyond n are not compared; with only
    // box 2 filled as ksj:Dataset, any path whose second level is ksj:Dataset fits.
    bool levelsMatch(int n) const {
        for (int k = 1; k <= n; ++k) {
            const std::string& c = context_[static_cast<std::size_t>(k)];
            if (!c.empty() && levels_[static_cast<std::size_t>(k)].name != c) return false;
        }
        return true;
    }

    void dataCheck(const std::string& content) {
        contextLoad();
        // The tag takes the place of the box at the depth of the text, so with a filled tag box
        // only text whose innermost open tag is that tag can be written. At depth 0,
        // levelsMatch(0) is true and the text is always written.
        if (depth_ >= 1) context_[static_cast<std::size_t>(depth_)] = s_.tag;
        if (levelsMatch(depth_)) work_.writeLine(content);
    }

    void logLevels() {
        if (!s_.log) return;
        std::string l;
        for (int k = 1; k <= depth_; ++k) {
            l += levels_[static_cast<std::size_t>(k)].name;
            l += ' ';
        }
        log_.writeLine(l);
    }

    void collect(const std::string& content) {
        // Tag-region scans collect nothing, and text outside every tag has no level to name.
        if (s_.kind == XmlDataKind::TagRegion || depth_ < 1) return;
        contextLoad();
        const Level& top = levels_[static_cast<std::size_t>(depth_)];
        const std::string& t = top.name;
        const bool land = s_.kind == XmlDataKind::LandUse;
        // Only levels 1 to 3 must fit the boxes, whatever the depth of the mesh tag itself; each
        // occurrence appends to the header again.
        if (levelsMatch(3) && t == (land ? "ksj:meshcode" : "mesh")) {
            r_.header += land ? " ksj:meshcode=" : " mesh=";
            r_.header += content;
        }
        // Corners and limits are overwritten by each later match, so the last occurrence in the
        // file is kept, while the header lists every one.
        if (levelsMatch(4)) {
            if (t == "gml:lowerCorner") {
                r_.lowerCorner = content;
                r_.header += " gml:lowerCorner=" + content;
            } else if (t == "gml:upperCorner") {
                r_.upperCorner = content;
                r_.header += " gml:upperCorner=" + content;
            } else if (t == "gml:low") {
                r_.low = content;
                r_.header += " gml:low=" + content;
            } else if (t == "gml:high") {
                r_.high = content;
                r_.header += " gml:high=" + content;
            } else if (t == "gml:axisLabels") {
                r_.header += " gml:axisLabels=" + content;
            } else if (t == "gml:sequenceRule") {
                // The sequence rule's entry comes from the tag's attributes, not from its content.
                r_.header += " gml:sequenceRule=" + WithoutQuotes(top.attributes);
            } else if (!land && t == "gml:startPoint") {
                r_.startPoint = content;
                r_.haveStartPoint = true;
                r_.header += " startPoint=" + content;
            }
        }
        if (land && levelsMatch(5) && t == "ksj:landuseCode") r_.header += " " + WithoutQuotes(top.attributes);
    }

    // The tags of one (joined) line; false when the nesting grows too deep.
    bool handleLine(const std::string& line) {
        // Text before the first '<' of a line that has tags is passed on nowhere.
        std::size_t lt = line.find('<');
        if (lt == std::string::npos) {
            dataCheck(line);
            return true;
        }
        while (lt != std::string::npos) {
            // gt is found for every '<' because run joins lines until none is left open; content
            // runs to the next '<' or to the end of the line.
            const std::size_t gt = line.find('>', lt + 1);
            const std::string text = line.substr(lt + 1, gt - lt - 1);
            const std::size_t next = line.find('<', gt + 1);
            const std::string content =
                line.substr(gt + 1, next == std::string::npos ? std::string::npos : next - gt - 1);
            lt = next;
            if (!text.empty() && text[0] == '!') {
                // A comment or declaration: no level; what follows it is
                // content of the level that is open.
                if (!content.empty()) dataCheck(content);
                continue;
            }
            const std::size_t blank = text.find(' ');
            std::string name = text.substr(0, blank);
            std::string attributes = blank == std::string::npos ? std::string() : text.substr(blank + 1);
            if (name.empty() || name[0] != '/') {
                // The check comes before the push, so the 101st nested level is refused and run
                // reports the line where it began.
                if (depth_ >= kXmlMaxLevels) return false;
                ++depth_;
                levels_[static_cast<std::size_t>(depth_)] = {std::move(name), std::move(attributes)};
                logLevels();
            } else {
                name.erase(0, 1);
                // The closing name is looked for from the outermost level inward; a closing tag
                // that names no open level changes nothing.
                for (int k = 1; k <= depth_; ++k) {
                    Level& l = levels_[static_cast<std::size_t>(k)];
                    if (l.name != name) continue;
                    l = Level{};
                    --depth_;
                    logLevels();
                    break;
                }
            }
            if (!content.empty()) dataCheck(content);
            collect(content);
            // A self-closing tag is dropped only after its trailing text was checked and collected
            // at its own depth. A "?xml ... ?>" declaration ends in '?', not '/', so it stays open
            // as level 1 for the whole file, matching the "?xml" the defaults put in box 1.
            if (!text.empty() && text.back() == '/' && depth_ >= 1) {
                levels_[static_cast<std::size_t>(depth_)] = Level{};
                --depth_;
                logLevels();
            }
        }
        return true;
    }

    const XmlScanSettings& s_;
    std::vector<Level> levels_;         // 1 to 100
    std::vector<std::string> context_;  // 1 to 100
    int depth_ = 0;
    TextWriter work_, log_;
    XmlScanResult r_;
};

}  // namespace

XmlScanResult XmlTagScan(const XmlScanSettings& s) { return Scan(s).run(); }

// Elevation has its own path; land use and tag region both get the land-use path.
std::array<std::string, 6> XmlContextDefaults(XmlDataKind kind) {
    if (kind == XmlDataKind::Elevation) return {"?xml", "Dataset", "DEM", "coverage", "gml:rangeSet", "gml:DataBlock"};
    return {"?xml", "ksj:Dataset", "ksj:LanduseSubdivisionMesh", "ksj:coverage", "gml:rangeSet", "gml:DataBlock"};
}

}  // namespace tv
