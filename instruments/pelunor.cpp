/*
 * Turns a list of all-sky photographs into relative light intensities, one result block per
 * photograph. Command1 runs a fixed sequence: it reads the settings from the boxes, reads the
 * photo list, checks that the result file is not one of the inputs, and opens a TextWriter. It
 * then projects the sky sample points once and passes them to analyse for each photograph in turn.
 * The result file is committed only when every photograph succeeds. analyse reads the BMP, runs
 * AnalysePhoto, and, when a threshold was found, draws, shows and usually removes a
 * black-and-white picture. The free functions return RunStatus, and each stops at its first
 * problem with a message for WarningBox.
 */
#include "instruments/pelunor.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/bmp_file_read.h"
#include "core/bmp_write.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/rgb_image.h"
#include "kit/label_feedback.h"
#include "kit/log_list.h"
#include "kit/picture_window.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Circle positions and radii beyond this are no photograph's.
constexpr double kMostPixels = 1e9;
// The same limit appears in the message of the points check in ReadPelunorSettings.
constexpr std::int64_t kMostPoints = 10000000;

// The list line of a run that a photograph ended, before the result file
// that was there before the run.
constexpr const char* kResultKeptLine = "結果収納ファイルは元のままです：　";

// A box's whole number within `most`, into `v`.
bool WholeNumber(const std::string& text, double most, std::int64_t& v) {
    // The value passes through a long long, so `v` is written only when the text is accepted.
    long long n = 0;
    if (!RoundedWholeNumber(text, n, most)) return false;
    v = n;
    return true;
}

std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    // Only UTF-8 continuation bytes (10xxxxxx) are skipped, so the count is in characters. For
    // example, a three-character Japanese name of nine bytes counts 3, while "ab" counts 2 and
    // fails the length check in ReadPhotoList.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

// The checks run in the order centre x, centre y, radius, count. A failure can leave `s` partly
// filled.
RunStatus ReadPelunorSettings(const std::string& cx, const std::string& cy, const std::string& r, const std::string& n,
                              PelunorSettings& s) {
    if (!WholeNumber(cx, kMostPixels, s.circle.cx) || !WholeNumber(cy, kMostPixels, s.circle.cy))
        return RunStatus::Stop("中心座標を半角の数値で入力してください");
    if (!WholeNumber(r, kMostPixels, s.circle.r)) return RunStatus::Stop("半径を半角の数値で入力してください");
    // Counts are accepted up to 9e15 and then range-checked, so "20000000" parses but gets the
    // message about 10000000 rather than the one about format.
    if (!WholeNumber(n, 9e15, s.points)) return RunStatus::Stop("読取点数を半角の数値で入力してください");
    if (s.points < 1) return RunStatus::Stop("読取点数は1以上にしてください");
    if (s.points > kMostPoints) return RunStatus::Stop("読取点数は10000000以下にしてください");
    return RunStatus::Done();
}

// The fields are taken as pairs of name and threshold. On the first bad pair `out` is left holding
// the entries before it.
RunStatus ReadPhotoList(const std::string& path, std::vector<PelunorPhotoEntry>& out) {
    out.clear();
    FieldReader r;
    if (!r.open(path)) return RunStatus::Stop("画像ファイルのリストが開けません：" + path);
    std::vector<std::string> fields;
    std::string f;
    while (r.next(f)) fields.push_back(f);
    // A last empty line is no entry.
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    if (fields.empty()) return RunStatus::Stop("画像ファイルのリストが空です：" + path);
    // With an odd count the last field is a name without a threshold. For example, with five
    // fields the message names the fifth field.
    if (fields.size() % 2 != 0)
        return RunStatus::Stop("画像ファイル " + fields.back() + " の白黒閾値がリストにありません");
    for (std::size_t i = 0; i < fields.size(); i += 2) {
        PelunorPhotoEntry e;
        e.name = fields[i];
        if (Utf8Length(e.name) < 3) return RunStatus::Stop("画像ファイル名が短すぎます：" + e.name);
        if (!ReadThresholdText(fields[i + 1], e.automatic, e.threshold))
            return RunStatus::Stop("白黒閾値は a か数値にしてください：" + e.name + ", " + fields[i + 1]);
        std::error_code ec;
        // The error_code overload does not throw; an error is treated like a missing file.
        if (!std::filesystem::is_regular_file(e.name, ec))
            return RunStatus::Stop("画像ファイルがありません：" + e.name);
        out.push_back(std::move(e));
    }
    return RunStatus::Done();
}

// Rejects a result path that is the list file or any photograph, so the run cannot overwrite its
// own input.
RunStatus ResultTargetFree(const std::string& resultPath, const std::string& listPath,
                           const std::vector<PelunorPhotoEntry>& photos) {
    if (SameFile(resultPath, listPath)) return RunStatus::Stop(ReadFileOutputMessage(resultPath, listPath));
    for (const PelunorPhotoEntry& e : photos)
        if (SameFile(resultPath, e.name)) return RunStatus::Stop(ReadFileOutputMessage(resultPath, e.name));
    return RunStatus::Done();
}

std::string PelunorBmpMessage(BmpCheck check, const std::string& path) {
    switch (check) {
        // Ok gives an empty message. The return after the switch covers values outside the listed
        // cases.
        case BmpCheck::Ok: return {};
        case BmpCheck::NotBmp: return "ファイルがBMPではありませんでした";
        case BmpCheck::NotPlainHeader: return "24bit色のBMPファイルではありません1";
        case BmpCheck::NotInfoHeader: return "24bit色のBMPファイルではありません2";
        case BmpCheck::Planes: return "プレーン数が不適当です";
        case BmpCheck::BitCount: return "色数が不適当です";
        case BmpCheck::Compressed: return "圧縮あり";
        case BmpCheck::ColoursUsed: return "色数が不適当1";
        case BmpCheck::ColoursImportant: return "色数が不適当2";
        case BmpCheck::BadSize: return "画像の幅か高さが正しくありません：" + path;
        case BmpCheck::ShortFile: return "ファイルが途中で切れています：" + path;
        case BmpCheck::TooLarge: return "画像が大きすぎて読み込めません：" + path;
        case BmpCheck::CannotOpen: return "ファイルを開けません：" + path;
    }
    return {};
}

Pelunor::Pelunor() : Form("Pelunor") {
    setCaption("Pelunor");
    setSize(12000, 8400);
    Label1.setCaption("Pelunor");
    Label1.move(240, 120, 2400, 420);
    Label2.setCaption("全天写真の連続解析");
    Label2.move(2760, 180, 4000, 360);
    Label3.setCaption("CIEのStandard overcast sky を仮定した相対光強度を求めます．全天写真画像は24bitのBMPのみ．");
    Label3.move(240, 660, 6600, 480);
    Label4.setCaption("読み込む画像ファイル名のリストを記述したファイル名．書式は　ファイル名, 白黒閾値");
    Label4.move(240, 1260, 6600, 480);
    Text1.setText("PhotoFile.csv");
    Text1.move(240, 1800, 4200, 300);
    Label5.setCaption("結果を出力するファイル名");
    Label5.move(240, 2280, 4200, 255);
    Text2.setText("PhotoLog.csv");
    Text2.move(240, 2580, 4200, 300);
    Label6.setCaption("中心座標");
    Label6.move(240, 3120, 1200, 255);
    Label7.setCaption("X");
    Label7.move(1500, 3120, 300, 255);
    Text3.move(1860, 3080, 1000, 300);
    Label8.setCaption("Y");
    Label8.move(3000, 3120, 300, 255);
    Text4.move(3360, 3080, 1000, 300);
    Label9.setCaption("単位はpixel");
    Label9.move(4500, 3120, 1800, 255);
    Label10.setCaption("半　径");
    Label10.move(240, 3600, 1200, 255);
    Text5.move(1860, 3560, 1000, 300);
    Label11.setCaption("読取点数");
    Label11.move(240, 4080, 1200, 255);
    Text6.move(1860, 4040, 1000, 300);
    Frame1.setCaption("魚眼レンズの投影方法");
    Frame1.move(240, 4560, 3000, 1380);
    Option1.setCaption("等距離射影");
    Option1.move(120, 300, 2700, 300);
    Option2.setCaption("等立体角射影");
    Option2.move(120, 660, 2700, 300);
    Option3.setCaption("正射影");
    Option3.move(120, 1020, 2700, 300);
    Check1.setCaption("白黒２値化画像を保存");
    Check1.move(3480, 4620, 3000, 300);
    Label12.setCaption("デフォルトはオリンパスTG-6と全天魚眼コンバーターFCON-T02，解像度S");
    Label12.move(240, 6120, 6600, 480);
    List1.move(7080, 240, 4680, 6600);
    Command1.setCaption("開　始");
    Command1.move(240, 6840, 1800, 600);
    Command2.setCaption("終了");
    Command2.move(10320, 7080, 1440, 450);
    TV_CLICKS(Command1, Command2)
}

// These defaults fill the boxes on each load. With nothing else chosen, Option1 selects
// equidistant projection.
void Pelunor::Form_Load() {
    Text3.setText("632");
    Text4.setText("451");
    Text5.setText("430");
    Text6.setText("10000");
    Option1.setValue(true);
    Check1.setValue(0);
    List1.clear();
}

void Pelunor::Command1_Click() {
    // When beginRun yields nothing, the click does nothing.
    auto run = beginRun();
    if (!run) return;
    PelunorSettings s;
    if (RunStatus r = ReadPelunorSettings(Text3.text(), Text4.text(), Text5.text(), Text6.text(), s); !r) {
        WarningBox(r.message);
        return;
    }
    s.listPath = Text1.text();
    s.resultPath = Text2.text();
    s.circle.projection = Option2.value()   ? LensProjection::EquisolidAngle
                          : Option3.value() ? LensProjection::Orthographic
                                            : LensProjection::Equidistant;
    s.keepPictures = Check1.value() == 1;
    std::vector<PelunorPhotoEntry> photos;
    if (RunStatus r = ReadPhotoList(s.listPath, photos); !r) {
        WarningBox(r.message);
        return;
    }
    if (RunStatus r = ResultTargetFree(s.resultPath, s.listPath, photos); !r) {
        WarningBox(r.message);
        return;
    }
    TextWriter result;
    if (!result.open(s.resultPath)) {
        WarningBox(CannotWriteMessage(s.resultPath));
        return;
    }
    // The button is marked busy only after every check has passed. An early warning leaves its
    // caption unchanged.
    RunButtonScope busy(Command1, "計算中", "開　始");
    const std::string projection = Option2.value()   ? Option2.caption()
                                   : Option3.value() ? Option3.caption()
                                                     : Option1.caption();
    AppendLog(List1, {"画像ファイルのリスト：　" + s.listPath, "結果収納ファイル：　" + s.resultPath,
                      "レンズ投影方式：　" + projection, "　"});
    result.writeLine("ファイル名, 白黒閾値, 相対光強度(%)");
    // The sky sample points depend only on the settings, so they are projected once and shared by
    // every photograph.
    const std::vector<SkyPixel> sky = ProjectSkyPoints(GlobeDivePoints(s.points), s.circle);
    const Feedback feedback = WindowFeedback();
    bool whole = true;
    for (const PelunorPhotoEntry& e : photos) {
        std::vector<std::string> lines;
        whole = analyse(e, s, sky, lines);
        // The first photograph that fails stops the run. Lines already written for earlier
        // photographs are dropped with the uncommitted writer.
        if (!whole) break;
        for (const std::string& l : lines) result.writeLine(l);
        // Yielding after each photograph lets the window repaint during long runs.
        feedback.yield();
    }
    // A photograph that ends the run leaves the result file of the run
    // before as it was: the file is replaced only by a run over the whole
    // list. The list says so where there is such a file.
    if (!whole && WriteTargetOf(s.resultPath) == WriteTarget::FileThere)
        AppendLog(List1, {kResultKeptLine + s.resultPath});
    AppendLog(List1, {"End"});
    if (whole && !result.commit()) WarningBox(CannotWriteMessage(s.resultPath));
}

bool Pelunor::analyse(const PelunorPhotoEntry& e, const PelunorSettings& s, const std::vector<SkyPixel>& sky,
                      std::vector<std::string>& resultLines) {
    AppendLog(List1, {"画像ファイル名：　" + e.name});
    BmpFileImage photo;
    bool reservedUsed = false;
    const BmpCheck check = ReadBmpFile(e.name, photo, reservedUsed);
    // A used reserved field only causes a warning; the check result alone decides whether the
    // photograph is used.
    if (reservedUsed) WarningBox("予約領域を使用");
    if (check != BmpCheck::Ok) {
        WarningBox(PelunorBmpMessage(check, e.name));
        return false;
    }
    WindowFeedback().yield();
    // The view uses the image's first row and its pixel width and height.
    const PhotoView view{photo.bmppixelx, photo.bmppixely, photo.image.row(1)};
    const PhotoResult r = AnalysePhoto(view, e.automatic, e.threshold, s.circle, sky);
    // A black-and-white picture is drawn only when the analysis found a threshold.
    if (r.haveThreshold) {
        const std::int64_t h = BlackWhiteHeight(view.width, view.height);
        if (h < 1) {
            WarningBox("画像の高さが幅に比べて小さすぎます：" + e.name);
            return false;
        }
        // A very narrow, tall photograph would need a picture beyond memory.
        if (h > std::numeric_limits<int>::max() / kBlackWhiteWidth ||
            !FitsInMemory(4.0 * kBlackWhiteWidth * static_cast<double>(h))) {
            WarningBox("画像の高さが幅に比べて大きすぎます：" + e.name);
            return false;
        }
        const std::vector<std::uint8_t> bw = BlackWhitePicture(view, sky, r.threshold, static_cast<int>(h));
        RgbImage image(kBlackWhiteWidth, static_cast<int>(h));
        // Each value in `bw` must be 0, 1 or 2, picking black, white or blue.
        static constexpr std::uint8_t kColours[3][3] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}};
        // Image coordinates start at 1, and row j is read from `bw` at offset (j - 1) *
        // kBlackWhiteWidth.
        for (int j = 1; j <= h; ++j) {
            const std::uint8_t* row = &bw[static_cast<std::size_t>(j - 1) * kBlackWhiteWidth];
            for (int i = 1; i <= kBlackWhiteWidth; ++i) {
                const std::uint8_t* c = kColours[row[i - 1]];
                image.set(i, j, c[0], c[1], c[2]);
            }
        }
        // A user's file of the picture's name stays: the picture is then
        // shown from a private copy, which goes again.
        const std::string bwName = BlackWhiteName(e.name);
        const std::string bwPath = WorkPath(bwName);
        // bwPath differs from bwName when a user's file already has the picture's name. A kept
        // picture then cannot be left under that name, which is why the warning appears.
        if (s.keepPictures && bwPath != bwName) WarningBox(UsersFileHeldMessage({bwName}));
        if (RunStatus w = BmpWrite(bwPath, kBlackWhiteWidth, static_cast<int>(h), photo.dpmx, photo.dpmy, image); !w) {
            WarningBox(w.message);
            return false;
        }
        ShowPictureWindow(bwPath, kBlackWhiteWidth, static_cast<int>(h), e.name);
        // The picture stays only when it is to be kept and was written under its own name. In
        // every other case it is removed after being shown.
        if (!s.keepPictures || bwPath != bwName) RemoveWorkPath(bwPath);
    }
    // resultLines is filled only on success; the caller writes these lines to the result file.
    resultLines = PhotoResultLines(e.name, r);
    AppendLog(List1, {PhotoLogLine(r)});
    return true;
}

void Pelunor::Command2_Click() { CloseTool(*this); }

}  // namespace tv
