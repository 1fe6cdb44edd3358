/*
 * Runs the digitising editor's figure input. Mouse clicks on the picture build the figure under
 * input in `input`, one part at a time, and Command1_Click moves it into `store` with its name and
 * attribute values. StartFigure and StartPart decide what a click does: with StartFigure at 1 it
 * begins a new figure, with only StartPart at 1 it begins a new part of an area or tree, and with
 * both at 0 it adds a node to the last part. Other buttons undo, start parts, discard, copy, edit
 * or delete figures. After each change ObjList rebuilds the list and PictureRedraw2 redraws the
 * picture.
 */
#include "digitise/vector_in.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/numform.h"
#include "core/xross.h"
#include "digitise/vector_in_detail.h"
#include "platform/app.h"

namespace tv {

using vector_in_detail::Fields;

namespace {

const char* const kTooMany = "図形数が多すぎます";
const char* const kTooManyParts = "複合図形中の単図形数が多すぎます";

// The fewest nodes the last part needs before the figure can be entered: 1 for a point, 3 for a
// polygon or area, 2 for any other type.
int MinimumNodes(const std::string& type) {
    if (type == "point") return 1;
    if (type == "polygon" || type == "area") return 3;
    return 2;  // line, tree
}

// The attribute values of figure k joined with ", ", as the value box takes them; empty when the
// store has no attributes.
std::string JoinValues(const VectorData& d, int k) {
    std::string s;
    for (int v = 1; v <= d.valn(); ++v) {
        if (v > 1) s += ", ";
        s += d.val(k, v);
    }
    return s;
}

}  // namespace

// True when an edge of any ring crosses an edge of the same ring or another one, as
// xross_line_line reports it with a hit of 1. Each ring is closed: the edge from node u ends at
// node (u + 1) % size, so the last node joins the first. Every ordered pair of edges is tried, so
// each pair is tested twice.
bool RingsCross(const std::vector<FigurePart>& rings) {
    const std::size_t nr = rings.size();
    for (std::size_t j = 0; j < nr; ++j) {
        const auto& a = rings[j];
        const std::size_t na = a.x.size();
        for (std::size_t u = 0; u < na; ++u) {
            const std::size_t u2 = (u + 1) % na;
            for (std::size_t k = 0; k < nr; ++k) {
                const auto& c = rings[k];
                const std::size_t nc = c.x.size();
                for (std::size_t l = 0; l < nc; ++l) {
                    // Within one ring, an edge is not tested against itself or its two neighbours,
                    // which share a node with it. In a 4-node ring, edge u = 0 skips l = 0, l = 3
                    // (which ends at node 0) and l = 1 (which starts at node 1).
                    if (j == k && (l == u || (l + 1) % nc == u || (u + 1) % na == l)) continue;
                    const std::size_t l2 = (l + 1) % nc;
                    int hit = 0;
                    xross_line_line(hit, a.x[u], a.y[u], a.x[u2], a.y[u2], c.x[l], c.y[l], c.x[l2], c.y[l2]);
                    if (hit == 1) return true;
                }
            }
        }
    }
    return false;
}

void VectorIn::Text1_Change() {
    // The count is 1 plus the commas, so "a,b" shows 2 and an empty box shows 1.
    const auto commas = std::count(Text1.text().begin(), Text1.text().end(), ',');
    Label15.setCaption(NumberText(1.0 + static_cast<double>(commas)) + "個");
}

void VectorIn::Picture1_Click() {
    if (!ready) return;
    if (view.ImageMoveMode == 1) {
        view.PictureRecenter();
        return;
    }
    const double x = MouseRealX, y = MouseRealY;
    if (StartFigure == 1) {
        if (store.objn() >= ObjCap) {
            WarningBox(kTooMany);
            erf = 1;
            return;
        }
        std::string role;
        // The option buttons pick the figure type and the role of its first part: none for a
        // point, root roles for a line or tree, "out" for a polygon, and "out" or "in" for an area
        // by Check1.
        if (Option1.value()) input.type = "point";
        else if (Option2.value()) input.type = "line", role = "root ";
        else if (Option3.value()) input.type = "polygon", role = "out";
        else if (Option4.value()) input.type = "tree", role = "root";
        else input.type = "area", role = Check1.value() == 1 ? "in" : "out";
        input.parts.assign(1, FigurePart{role, {x}, {y}});
        Label4.setCaption(NumberText(1));
        Label5.setCaption(NumberText(1));
        setTypeOptions(false);
        StartFigure = 0;
        StartPart = 0;
        PictureRedraw2();
        Check1.setEnabled(false);
    } else if (StartPart == 1) {
        if (input.type == "area") {
            // The new area part is refused at the part limit. StartPart falls to 0, so the next
            // click adds a node to the last part instead.
            if (input.noden() + 1 >= PartLimit) {
                WarningBox(kTooManyParts);
                erf = 1;
                StartPart = 0;
                return;
            }
            input.parts.push_back(FigurePart{Check1.value() == 1 ? "in" : "out", {x}, {y}});
            Label5.setCaption(NumberText(input.noden()));
            Label4.setCaption(NumberText(1));
            StartFigure = 0;
            StartPart = 0;
            PictureRedraw2();
            Check1.setEnabled(false);
        } else if (input.type == "tree") {
            // A tree's new part starts at the existing node nearest the click, searched over all
            // parts. Nodes are numbered from 1 in part order. With parts of 3 and 2 nodes, the
            // second node of the second part is number 5, and the part's role becomes "connect 5".
            double best = 1e300, bx = 0, by = 0;
            long long n = 0, winner = 0;
            for (const FigurePart& p : input.parts)
                for (std::size_t k = 0; k < p.x.size(); ++k) {
                    ++n;
                    const double dist = std::sqrt((p.x[k] - x) * (p.x[k] - x) + (p.y[k] - y) * (p.y[k] - y));
                    if (dist < best) {
                        best = dist;
                        winner = n;
                        bx = p.x[k];
                        by = p.y[k];
                    }
                }
            if (input.noden() + 1 > PartLimit) {
                WarningBox(kTooManyParts);
                erf = 1;
                return;
            }
            input.parts.push_back(FigurePart{"connect " + NumberText(static_cast<double>(winner)), {bx}, {by}});
            Label5.setCaption(NumberText(input.noden()));
            Label4.setCaption(NumberText(1));
            StartFigure = 0;
            StartPart = 0;
            PictureRedraw2();
        } else {
            // Any other type ignores a click while only StartPart is 1.
            return;
        }
    } else {
        FigurePart& part = input.parts.back();
        // A point has a single node, so further clicks move it.
        if (input.type == "point") {
            part.x[0] = x;
            part.y[0] = y;
            PictureRedraw2();
        } else {
            if (static_cast<long long>(part.x.size()) + 1 > NodeLimit) {
                WarningBox("単図形のノードが多すぎます");
                erf = 1;
                return;
            }
            part.x.push_back(x);
            part.y.push_back(y);
            Label4.setCaption(NumberText(static_cast<double>(part.x.size())));
            PictureRedraw2();
        }
    }
    focusValues();
}

void VectorIn::Command1_Click() {
    if (!ready) return;
    if (!underInput()) {
        WarningBox("マウスをクリックして図形を入力してください");
        return;
    }
    // Nothing is entered, and no message is shown, before a figure is begun or while its last part
    // has too few nodes.
    if (StartFigure == 1 || input.parts.empty()) return;
    if (static_cast<int>(input.parts.back().x.size()) < MinimumNodes(input.type)) return;
    // This tests ObjLimit rather than ObjCap. With ObjLimit 2000, the figure is refused once 1999
    // figures are stored.
    if (ObjLimit < store.objn() + 2) {
        WarningBox(kTooMany);
        erf = 1;
        return;
    }
    const std::string& values = Text1.text();
    // The values must number NameCount, counted as 1 plus the commas, before Fields splits them.
    if (1 + std::count(values.begin(), values.end(), ',') != NameCount) {
        WarningBox("属性変数の数があいません");
        return;
    }
    const std::string name = Text2.text();
    const std::vector<std::string> v = Fields(values, NameCount);
    // A name or value the file would not give back as typed is not entered.
    std::string fault = TypedTextMessage("図形の固有名", name);
    for (std::size_t k = 0; k < v.size() && fault.empty(); ++k)
        fault = TypedTextMessage("属性変数値（半角コンマ区切）", v[k]);
    if (!fault.empty()) {
        WarningBox(fault);
        return;
    }
    const int j = store.addFigure(input.type, name);
    for (const FigurePart& p : input.parts) {
        store.addPart(p.role);
        for (std::size_t k = 0; k < p.x.size(); ++k) store.addNode(p.x[k], p.y[k]);
    }
    for (int k = 1; k <= NameCount; ++k) store.setVal(j, k, v[static_cast<std::size_t>(k - 1)]);
    // The rings are copied before `input` is cleared below. Only areas and polygons are tested for
    // crossing edges.
    const std::vector<FigurePart> rings =
        input.type == "area" || input.type == "polygon" ? input.parts : std::vector<FigurePart>{};
    NewObjName();
    ObjList();
    StartFigure = 1;
    StartPart = 1;
    setTypeOptions(true);
    Check1.setEnabled(true);
    Check1.setValue(0);
    input.parts.clear();
    Label4.setCaption(" 0");
    Label5.setCaption(" 0");
    PictureRedraw2();
    focusValues();
    Unsaved = 1;
    // A repeated name or crossing edges only warns. The figure stays stored.
    for (int i = 1; i < j; ++i) {
        if (store.objname(i) != name) continue;
        WarningBox(NumberText(i) + "番目の " + std::string(store.objtype(i)) + " " + std::string(store.objname(i)) +
                   " と図形名が重複しています");
        break;
    }
    if (!rings.empty() && RingsCross(rings))
        WarningBox(std::string(store.objtype(j)) + " " + std::string(store.objname(j)) + " の辺が交叉しています");
}

// NameCounter moves past every name already used. With the counter at 3 and "図形4" stored, the box
// gets "図形5". load starts the counter at the stored figure count.
void VectorIn::NewObjName() {
    std::unordered_set<std::string> names;
    for (int i = 1; i <= store.objn(); ++i) names.insert(std::string(store.objname(i)));
    std::string candidate;
    do {
        ++NameCounter;
        candidate = "図形" + std::to_string(NameCounter);
    } while (names.count(candidate));
    Text2.setText(candidate);
}

void VectorIn::ObjList() {
    List1.clear();
    for (int i = 1; i <= store.objn(); ++i) {
        std::string e = std::string(store.objtype(i)) + ", " + std::string(store.objname(i));
        for (int v = 1; v <= store.valn(); ++v) {
            e += ", ";
            e += store.val(i, v);
        }
        List1.addItem(e);
    }
    // The last figure is selected, so a new entry shows as selected.
    if (store.objn() > 0) List1.setListIndex(store.objn() - 1);
}

void VectorIn::Command9_Click() {
    // Closes the current area part once it has 3 nodes, so the next click begins a new part.
    // Check1 is re-enabled so the new part's in or out role can be chosen.
    if (!ready || StartFigure != 0 || input.type != "area" || input.parts.empty()) return;
    if (input.parts.back().x.size() < 3) return;
    StartPart = 1;
    Check1.setEnabled(true);
    PictureRedraw2();
}

// Ends the current tree branch once it has 2 nodes. The next click starts a branch joined to the
// nearest node.
void VectorIn::Command7_Click() {
    if (!ready || StartFigure != 0 || input.type != "tree" || input.parts.empty()) return;
    if (input.parts.back().x.size() < 2) return;
    StartPart = 1;
}

// Discards the figure under input. `store` and the list are left unchanged.
void VectorIn::Command10_Click() {
    if (!ready) return;
    StartFigure = 1;
    StartPart = 1;
    setTypeOptions(true);
    input.parts.clear();
    Label4.setCaption(" 0");
    Label5.setCaption(" 0");
    PictureRedraw2();
    focusValues();
}

// Undo: drops the last node. A last part with one node is dropped instead, and when it is the only
// part the whole figure is discarded.
void VectorIn::Command3_Click() {
    if (!ready || StartFigure == 1 || input.parts.empty()) return;
    FigurePart& part = input.parts.back();
    if (part.x.size() > 1) {
        part.x.pop_back();
        part.y.pop_back();
        StartFigure = 0;
        StartPart = 0;
    } else if (input.parts.size() == 1) {
        Command10_Click();
        return;
    } else {
        input.parts.pop_back();
        StartFigure = 0;
        StartPart = 0;
    }
    Label4.setCaption(NumberText(static_cast<double>(input.parts.back().x.size())));
    Label5.setCaption(NumberText(input.noden()));
    PictureRedraw2();
    focusValues();
}

// Loads figure k's type and parts into `input`. Reversing turns the node order of each part around
// but keeps the parts in their order.
void VectorIn::takeIntoSlot(int k, bool reversed) {
    input.type = std::string(store.objtype(k));
    input.parts = store.geometry(k);
    if (reversed)
        for (FigurePart& p : input.parts) {
            std::reverse(p.x.begin(), p.x.end());
            std::reverse(p.y.begin(), p.y.end());
        }
}

void VectorIn::Command11_Click() { copyFigure(false); }

void VectorIn::Command18_Click() { copyFigure(true); }

// The selected figure (1-based) about to become the figure under input, its
// values in the value box; 0, with a message where one is due, when nothing is
// selected, a figure is under input or the store is full.
int VectorIn::takeSelectedFigure(const char* underInputMessage) {
    // listIndex counts from 0, and a negative value means nothing is selected; figures count from
    // 1.
    if (!ready || List1.listIndex() < 0) return 0;
    if (underInput()) {
        WarningBox(underInputMessage);
        return 0;
    }
    if (store.objn() >= ObjCap) {
        WarningBox(kTooMany);
        erf = 1;
        return 0;
    }
    setTypeOptions(false);
    const int k = List1.listIndex() + 1;
    Text1.setText(JoinValues(store, k));
    return k;
}

// A copy of the selected figure, in its order or reversed, becomes the
// figure under input with a new name.
void VectorIn::copyFigure(bool reversed) {
    const int k = takeSelectedFigure("複写する前に入力途中の図形を登録してください");
    if (k == 0) return;
    NewObjName();
    takeIntoSlot(k, reversed);
    StartFigure = 0;
    StartPart = 0;
    ObjList();
    PictureRedraw2();
    focusValues();
}

// Edits a figure: it is taken out of `store` and lives only in `input`, with its name and values
// back in the boxes, until Command1_Click enters it again.
void VectorIn::Command8_Click() {
    const int k = takeSelectedFigure("編集する前に入力途中の図形を登録してください");
    if (k == 0) return;
    Text2.setText(std::string(store.objname(k)));
    takeIntoSlot(k, false);
    std::vector<bool> keep(static_cast<std::size_t>(store.objn()), true);
    keep[static_cast<std::size_t>(k - 1)] = false;
    store.keepFigures(keep);
    StartFigure = 0;
    StartPart = 0;
    ObjList();
    PictureRedraw2();
    Unsaved = 1;
    focusValues();
}

// Deletes the selected figure at once, only when no figure is under input.
void VectorIn::Command4_Click() {
    if (!ready) return;
    if (underInput()) {
        WarningBox("この操作を行う前に入力途中の図形を登録してください");
        return;
    }
    if (List1.listIndex() < 0) return;
    const int k = List1.listIndex() + 1;
    std::vector<bool> keep(static_cast<std::size_t>(store.objn()), true);
    keep[static_cast<std::size_t>(k - 1)] = false;
    store.keepFigures(keep);
    ObjList();
    PictureRedraw2();
    Unsaved = 1;
    focusValues();
}

}  // namespace tv
