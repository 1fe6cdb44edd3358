/*
 * Reads one element of the mesh climate normals into square polygons. The constructor sets
 * captions, wires the handlers and calls layout; Form_Load fills the defaults. Changing the folder
 * looks for a subfolder ending in "/MESH" and proposes the element's data file and output name.
 * Clicking a file picks the element from the file's name. Command1_Click checks the typed file and
 * the range, sets up the coordinate system, and hands a ClimateSettings to ClimateRun, which
 * reports in Label3 and Label5. DataFolder, Element and markingOption_ are the state these
 * handlers share.
 */
#include "importers/climate.h"

#include <filesystem>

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

// The input path as typed or built; when no file has exactly that name, the
// one in its folder whose name differs only in letter case.
std::string InputPath(const std::string& typed) {
    // The typed path stands when that file exists or when the path has no file name (as "dir/").
    // Otherwise its folder is searched, or "." when there is no folder part. When no name matches
    // even without case, the typed path is kept, so the later failure names what the user typed.
    const std::filesystem::path p(typed);
    if (FileExists(typed) || p.filename().empty()) return typed;
    const std::string folder = p.parent_path().string();
    const std::string found = FindFileNoCase(folder.empty() ? "." : folder, p.filename().string());
    return found.empty() ? typed : found;
}

// Takes the box's whole text through StrictNumber; on false the caller gives one warning for all
// four range boxes.
bool RangeNumber(const TextBox& box, double& v) { return StrictNumber(box.text(), v); }

}  // namespace

Climate::Climate() : Form("Climate") {
    setCaption("1kmメッシュ気候値読込");
    Label1.setCaption("気象庁 １ｋｍメッシュ気候値CD-ROMの読込");
    Label2.setCaption(
        "気象庁が発行している「観測平年値」CD-ROMに収録されているメッシュ統計値を読み込みます．読み込んだ結果は，"
        "３次メッシュの約1km×1kmの４角形polygonの属性値としてベクトルファイルに保存します．");
    Label4.setCaption("ＣＤ-ROMドライブ");
    Label6.setCaption("読み込むファイル");
    Label7.setCaption("読込ファイル名");
    Label8.setCaption("書き出すファイル");
    Label9.setCaption("書出ファイル名");
    Label10.setCaption("（4角形polygonのベクトルファイル）");
    Frame2.setCaption("気候の要素");
    Option3.setCaption("気温");
    Option4.setCaption("降水量");
    Option5.setCaption("最深積雪深");
    Label16.setCaption("収集する範囲");
    Label18.setCaption("緯度（10進）");
    Label19.setCaption("経度（10進）");
    Label20.setCaption("～");
    Label21.setCaption("～");
    Label22.setCaption("度");
    Label23.setCaption("度");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File1.setPattern("*.DAT");
    File2.setPattern("*.csv");

    Drive1.Change = [this] { Dir1.setPath(Drive1.currentFolder()); };
    Dir1.Change = [this] { Dir1_Change(); };
    TV_CLICKS(File1, Option3, Option4, Option5)
    TV_CLICKS(Command1, Command5)
    layout();
}

void Climate::layout() {
    setSize(11400, 9940);
    Label1.move(120, 60, 8000, 360);
    Label2.move(120, 480, 11000, 600);

    Label4.move(120, 1200, 3600, 255);
    Drive1.move(120, 1480, 3600, 300);
    Label6.move(120, 1860, 3600, 255);
    Dir1.move(120, 2140, 3600, 1800);
    File1.move(120, 4000, 3600, 1300);
    Label7.move(120, 5360, 3600, 255);
    Text7.move(120, 5640, 3600, 300);

    Label8.move(3900, 1200, 3600, 255);
    output_.placeStacked(3900, 1480, 3600, 2100, 1300);
    Label10.move(3900, 6000, 3600, 255);

    Frame2.move(7680, 1200, 3480, 1320);
    Option3.move(120, 260, 2400, 300);
    Option4.move(120, 600, 2400, 300);
    Option5.move(120, 940, 2400, 300);
    Label16.move(7680, 2640, 3480, 255);
    Label18.move(7680, 2940, 3480, 255);
    Text9.move(7680, 3220, 1200, 300);
    Label20.move(8940, 3250, 300, 255);
    Text10.move(9300, 3220, 1200, 300);
    Label22.move(10560, 3250, 400, 255);
    Label19.move(7680, 3620, 3480, 255);
    Text6.move(7680, 3900, 1200, 300);
    Label21.move(8940, 3930, 300, 255);
    Text8.move(9300, 3900, 1200, 300);
    Label23.move(10560, 3930, 400, 255);
    Command1.move(7680, 4500, 1600, 450);
    Label3.move(7680, 5060, 3480, 255);
    Label5.move(7680, 5360, 3480, 255);

    coords_.place(120, 6500,
                  {.heading = &Label11,
                   .latitude = &Label12,
                   .latitudeUnit = &Label14,
                   .longitude = &Label13,
                   .longitudeUnit = &Label15});
    Command5.move(9960, 9000, 1200, 375);
}

// The default range of longitude 0–180 and latitude 0–90 leaves out nothing east of Greenwich and
// north of the equator. Dir1_Change runs last so that a data file is proposed as soon as the
// window opens.
void Climate::Form_Load() {
    coords_.Text1.setText("");
    coords_.Text2.setText("");
    Text6.setText("0");
    Text8.setText("180");
    Text9.setText("0");
    Text10.setText("90");
    Label3.setCaption("");
    Label5.setCaption("");
    Option3.setValue(true);
    missvalue = "null";
    coords_.load(Ellipsoid::Bessel);
    Dir1_Change();
}

// DataFolder is empty until a "MESH" folder is seen, and then Text7 gets only the element's bare
// file name.
void Climate::showElementFiles() {
    const ClimateLayout& l = ClimateLayoutOf(Element);
    Text7.setText(DataFolder + l.dataFile);
    Text11.setText(l.outputName);
}

// DataFolder is not cleared here, so a folder found on an earlier change stays in use when this
// folder has no "MESH" subfolder.
void Climate::Dir1_Change() {
    File1.setPath(Dir1.path());
    letEventsThrough();
    for (int i = 0; i < Dir1.listCount(); ++i) {
        const std::string sub = JoinPath(Dir1.path(), Dir1.list(i));
        // The match is exact in case and is on the joined path's last five characters, so only an
        // entry named exactly "MESH" counts. A later match replaces an earlier one.
        if (sub.size() >= 5 && sub.compare(sub.size() - 5, 5, "/MESH") == 0) DataFolder = sub + "/";
    }
    if (!DataFolder.empty()) {
        // Moves the folder list into the data folder and reloads the file list there.
        Dir1.setPath(DataFolder);
        File1.setPath(Dir1.path());
        letEventsThrough();
    }
    showElementFiles();
}

// With no file click in progress, switching the element replaces both the input path and the
// output name with the element's defaults.
void Climate::chooseElement(ClimateElement e) {
    Element = e;
    if (!markingOption_) showElementFiles();
}

void Climate::Option3_Click() { chooseElement(ClimateElement::Temperature); }
void Climate::Option4_Click() { chooseElement(ClimateElement::Precipitation); }
void Climate::Option5_Click() { chooseElement(ClimateElement::SnowDepth); }

// The element comes from the clicked file's name alone. A name ClimateElementOfFile does not
// recognise empties Text7, so a run is then refused with the "choose a file" warning.
void Climate::File1_Click() {
    const std::string name = File1.fileName();
    if (name.empty()) return;
    Text7.setText(JoinPath(File1.path(), name));
    const std::optional<ClimateElement> e = ClimateElementOfFile(name);
    if (!e) {
        Text7.setText("");
        return;
    }
    Text11.setText(ClimateLayoutOf(*e).outputName);
    // Element is set before the option is marked, so the option's own handler, kept quiet by
    // markingOption_, only sets the same element again.
    Element = *e;
    markingOption_ = true;
    OptionButton& option = *e == ClimateElement::Temperature     ? Option3
                           : *e == ClimateElement::Precipitation ? Option4
                                                                 : Option5;
    option.setValue(true);
    markingOption_ = false;
}

void Climate::Command5_Click() { CloseTool(*this); }

void Climate::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // Restores the run button's caption on every return below, the early refusals included.
    RunButtonScope busy(Command1, "変換中", "読込実行");
    // A refused run leaves neither the caption nor the count of an earlier one.
    RunLabel status(Label3, "");
    Label5.setCaption("");
    if (Text7.text().empty()) {
        WarningBox("読み込むファイルを選んでください");
        return;
    }
    ClimateSettings s;
    if (!RangeNumber(Text6, s.range.lonFrom) || !RangeNumber(Text8, s.range.lonTo) ||
        !RangeNumber(Text9, s.range.latFrom) || !RangeNumber(Text10, s.range.latTo)) {
        WarningBox("収集する範囲の緯度と経度を半角の数値で入力してください");
        return;
    }
    // The reference longitude comes from the two ends of the longitude range. When setup returns
    // false, the run ends with no message of its own here.
    if (!coords_.setup(MeanLongitude({s.range.lonFrom, s.range.lonTo}), s.origin)) return;
    s.element = Element;
    s.ellipsoid = coords_.ellipsoid();
    // A path typed with the wrong letter case still opens.
    s.input = InputPath(Text7.text());
    s.output = out_.path();
    const ClimateResult r = ClimateRun(s, LabelFeedback(Label3), LabelFeedback(Label5));
    // A failed run shows how many blocks were read, from r.blocks, instead of the done text.
    status.end(r.ok ? std::string(kDoneComplete) : ClimateReadText(r.blocks));
    // A run that stops writes no square: no count claims any.
    Label5.setCaption(r.ok ? ClimateWrittenText(r.written) : std::string());
    if (!r.ok) WarningBox(r.message);
}

}  // namespace tv
