/*
 * Supplies the pieces the copy-building tools use around the building of a new vector data set: a
 * size estimate and a memory guard consulted before anything is built, the header assembled
 * afterwards, the lookup of attribute names typed in a window, and the layout and read request of
 * the input column those windows share.
 */
#include "attributes/figure_copies.h"

#include <unistd.h>

namespace tv {

// For example, with valn 2, names [a, b, s, x] and maxline 3, the header is the given attributes
// followed by s, x and the third standard name.
std::vector<std::string> CopiedHeader(const VectorData& in, std::vector<std::string> attributes, int maxline) {
    std::vector<std::string> h = std::move(attributes);
    const std::vector<std::string>& names = in.valnames();
    const std::vector<std::string> standard = VectorData::StandardHeader({}, maxline);
    for (int i = 0; i < maxline; ++i) {
        const std::size_t from = static_cast<std::size_t>(in.valn() + i);
        h.push_back(from < names.size() ? names[from] : standard[static_cast<std::size_t>(i)]);
    }
    return h;
}

// The scan runs from valn downward, so when several attributes share a name the last one wins.
int AttributeIndex(const VectorData& d, std::string_view name) {
    for (int k = d.valn(); k >= 1; --k)
        if (d.valname(k) == name) return k;
    return 0;
}

bool FitsInMemory(double bytes) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // Where sysconf reports no usable value, 4e9 bytes is assumed as the physical memory.
    double physical = pages > 0 && page > 0 ? static_cast<double>(pages) * static_cast<double>(page) : 4e9;
    return bytes <= physical / 2;
}

double FigureCopyBytes(const VectorData& d, int j, int valn) {
    // Cells of 8 bytes (values, type, name, roles), node pairs of 16, part
    // and figure offsets of 8, and the arena bytes of a long name.
    double b = 8.0 * valn + 16 + 8 + static_cast<double>(d.objname(j).size()) + 8;
    // Each of the figure's noden entries adds 16 bytes plus 16 bytes per node it reports.
    for (int i = 1; i <= d.noden(j); ++i) b += 16 + 16.0 * d.Polygonnode(j, i);
    return b;
}

void InputColumn::place(const std::string& headingText, const std::string& nameText, int left, int top) {
    heading.setCaption(headingText);
    heading.move(left, top, 2400, 255);
    drive.move(left, top + 300, 2400, 300);
    dir.move(left, top + 660, 2400, 1500);
    // The lists and boxes stack downward from top in fixed offsets, so the whole column spans
    // about 5355 units.
    file.move(left, top + 2220, 2400, 1200);
    nameLabel.setCaption(nameText);
    nameLabel.move(left, top + 3480, 2400, 255);
    name.move(left, top + 3760, 2400, 300);
    read.setCaption("ファイル読込");
    read.move(left, top + 4200, 2400, 420);
    check100.setCaption("ベクトルのチェック省略");
    check100.move(left, top + 4700, 2400, 300);
    progress.move(left, top + 5100, 2400, 255);
}

// The captions and the completion text are fixed here, so every window using the column shows the
// same texts.
LoadVectorSpec InputColumn::spec(std::vector<ListBox*> clear, ListBox* names, const std::string& workFile,
                                 const std::string& missvalue) const {
    LoadVectorSpec s;
    s.button = &read;
    s.progress = &progress;
    s.clear = std::move(clear);
    s.names = names;
    s.folder = dir.path();
    s.name = name.text();
    s.workFile = workFile;
    s.check100 = &check100;
    s.missvalue = missvalue;
    s.idleCaption = "ファイル読込";
    s.doneText = "100%　終了";
    return s;
}

}  // namespace tv
