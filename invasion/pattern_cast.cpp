#include "invasion/pattern_cast.h"

#include "core/file_common.h"
#include "core/vector_file.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "platform/today.h"

namespace tv {

PatternCast::PatternCast() : PatternCast("PatternCast", JapaneseTexts()) {}

PatternCast::PatternCast(const std::string& className, const PatternTexts& texts) : Form(className), texts_(texts) {
    for (const auto& [name, caption] : texts_.captions) {
        if (name.empty()) setCaption(caption);
        else if (Control* c = control(name)) c->setCaption(caption);
    }
    TV_CLICKS(Command1, Command2, Command3, Command7, Command4, Command6, Command8, Command5, Command9)
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    File1.setPattern("*.csv");
    layout();
}

void PatternCast::layout() {
    setSize(15720, 8300);
    // The file and its read.
    Label1.move(120, 60, 5700, 360);
    Label15.move(120, 480, 5700, 255);
    Label16.move(120, 780, 5700, 810);
    Label5.move(120, 1680, 5700, 540);
    Label9.move(120, 2340, 5700, 255);
    Label6.move(120, 2640, 5700, 255);
    column_.placeBeside(120, 2940, 2700, 1820, 2880, 1060);
    Command1.move(120, 5660, 1500, 375);
    Label18.move(1740, 5720, 4080, 255);
    Check100.move(120, 6140, 5700, 300);
    // The species and the target.
    Label10.move(6000, 60, 4500, 255);
    Label3.move(6000, 360, 1900, 255);
    List1.move(6000, 620, 1900, 2900);
    Command2.move(8000, 1300, 500, 375);
    Command3.move(8000, 1800, 500, 375);
    Label4.move(8600, 360, 1900, 255);
    List2.move(8600, 620, 1900, 2900);
    Command7.move(6000, 3600, 500, 375);
    Frame4.move(6000, 4060, 4500, 720);
    Text1.move(120, 300, 4260, 300);
    Check2.move(6000, 4900, 4680, 300);
    // The weights and the trials.
    Label12.move(6000, 5340, 2600, 255);
    Text2.move(8700, 5300, 900, 300);
    Check4.move(9700, 5300, 800, 300);
    Label13.move(6000, 5700, 2600, 255);
    Text4.move(8700, 5660, 900, 300);
    Label20.move(6000, 6060, 2600, 255);
    Text6.move(8700, 6020, 900, 300);
    Check5.move(6000, 6420, 1800, 300);
    Label19.move(7900, 6440, 1100, 255);
    Text8.move(9100, 6400, 900, 300);
    // The outputs.
    Frame1.move(10700, 60, 4800, 640);
    Option1.move(120, 280, 1300, 280);
    Option2.move(1500, 280, 1300, 280);
    Option3.move(2900, 280, 1700, 280);
    Frame2.move(10700, 760, 4800, 640);
    Option5.move(120, 280, 2100, 280);
    Option4.move(2300, 280, 2300, 280);
    Frame3.move(10700, 1460, 4800, 640);
    Option7.move(120, 280, 1300, 280);
    Option6.move(1500, 280, 1300, 280);
    Check3.move(10700, 2180, 4800, 300);
    // The run and its log.
    Command4.move(10700, 2580, 1500, 450);
    Label11.move(12300, 2680, 3200, 255);
    Label7.move(10700, 3120, 4800, 510);
    Label14.move(10700, 3680, 4800, 255);
    List3.move(10700, 3980, 4800, 2400);
    Command8.move(10700, 6460, 900, 375);
    Label17.move(11700, 6520, 1500, 255);
    Text3.move(13300, 6480, 2200, 300);
    Command6.move(13700, 6880, 1800, 375);
    // The exclusion, the other window and the end.
    Check1.move(120, 6900, 6300, 300);
    Text5.move(6500, 6860, 700, 300);
    Label8.move(7300, 6900, 1300, 255);
    Command9.move(10700, 7300, 2000, 375);
    Command5.move(14300, 7300, 1200, 375);
}

void PatternCast::Form_Load() {
    List1.clear();
    List3.clear();
    for (Label* l : {&Label7, &Label11, &Label14, &Label18}) l->setCaption("");
    Text7.setText("vector.csv");
    Text1.setText("");
    Text2.setText("6.65");
    Text4.setText("0");
    Text6.setText("1");
    Text5.setText("5");
    Text8.setText("100");
    Text3.setText(texts_.logFileDefault);
    Check100.setValue(1);
    Check5.setValue(1);
    Option1.setValue(true);
    Option5.setValue(true);
    Option7.setValue(true);
    // The other language's window, where this window has its button, shows
    // once it is there.
    Command9.setVisible(!texts_.otherWindow.empty());
    Command9.setEnabled(!texts_.otherWindow.empty() && App::instance().hasForm(texts_.otherWindow));
    missvalue = "null";
}

void PatternCast::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    LoadVectorRequest request = ColumnLoadRequest(input_, {&List1, &List2}, &List1, "temp1.tmp", missvalue);
    request.busyCaption = texts_.readBusy;
    request.idleCaption = texts_.readIdle;
    request.doneText = texts_.readDone;
    request.vectorTexts = texts_.fileTexts;
    // Without a name the read does not start: the data set stays with the
    // lists and the run's labels.
    if (RefuseUnnamedRead({JoinPath(request.folder, request.name)})) return;
    data_.reset();
    trials_.reset();
    auto d = std::make_shared<VectorData>();
    if (!ReadButton(*d, request, {&Label11, &Label7})) return;
    data_ = std::move(d);
    dataPath_ = JoinPath(request.folder, request.name);
}

void PatternCast::Command2_Click() { PickToListUnique(List1, List2); }
void PatternCast::Command3_Click() { RemoveFromList(List2); }

void PatternCast::Command7_Click() {
    if (List1.listIndex() < 0) return;
    PickToTextGuarded(List1, Text1);
    if (!Text1.text().empty()) Check2.setValue(0);
}

bool PatternCast::readSettings(InvasionOrderSettings& s) {
    // The run's own changes, which stay in the window.
    if (Check4.checked()) {
        Check5.setValue(0);
        Check3.setValue(0);
        Option1.setValue(true);
        Option7.setValue(true);
    }
    if (Check5.checked()) Check1.setValue(0);
    s.reproducibility = Check2.checked();
    s.search = Check4.checked();
    s.reliability = Check5.checked();
    s.exclusion = Check1.checked();
    s.vectorOutput = Check3.checked();
    s.speciesMatrix = Option2.value()   ? SpeciesMatrix::Distance
                      : Option3.value() ? SpeciesMatrix::Similarity
                                        : SpeciesMatrix::None;
    s.rowMeans = Option4.value();
    s.detailedMatrix = Option6.value();
    s.fileName = Text7.text();
    s.date = TodayText();
    s.missvalue = missvalue;
    if (TargetOf(s.species, s.targetBox) != 0 && Text6.text().empty()) Text6.setText("1");
    const PatternBoxes boxes{Text2.text(), Text4.text(), Text6.text(), Text5.text(), Text8.text()};
    if (RunStatus r = ReadPatternBoxes(boxes, texts_, s); !r) {
        WarningBox(r.message);
        return false;
    }
    return true;
}

void PatternCast::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label11);
    List3.clear();
    // The status of an earlier run ("Weight計算終了") goes with it.
    Label7.setCaption("");
    const std::shared_ptr<const VectorData> d = data_;
    // A run without a file read, without species or with a name the file
    // read lacks says what it lacks.
    if (!d) return WarningBox(texts_.readFirst);
    InvasionOrderSettings s;
    for (int i = 0; i < List2.listCount(); ++i) s.species.push_back(List2.list(i));
    s.targetBox = Text1.text();
    if (RunStatus c = PatternChoices(*d, s, texts_); !c) return WarningBox(c.message);
    const std::string path = dataPath_;
    RunButtonScope busy(Command4, texts_.runBusy, texts_.runIdle);
    if (!readSettings(s)) return;
    // The search table: in the current folder, replaced only when the run
    // ends well.
    TextWriter table;
    if (s.search) {
        const std::string name = SearchTableName(s, texts_);
        if (name.find('/') != std::string::npos) {
            WarningBox(Fill(texts_.badSearchName, {name}));
            return;
        }
        if (ShowIfStopped(OutputTargetCheck(name))) return;
        if (!table.open(name)) {
            WarningBox(SearchFileFailedText(texts_, name));
            return;
        }
    }
    const std::shared_ptr<const ReliabilityValues> previous =
        texts_.keepsEarlierTrials ? trials_ : std::shared_ptr<const ReliabilityValues>();
    UniformSource uniform;
    InvasionOrderResult r = InvasionOrderRun(
        *d, s, texts_, previous.get(), uniform, [&](const std::string& line) { table.writeLine(line); },
        LabelFeedback({&Label11, &Label7}));
    AppendLog(List3, r.log);
    // The trial values belong to the data set they were drawn from.
    if (r.hasReliability && data_ == d) trials_ = std::make_shared<const ReliabilityValues>(std::move(r.reliability));
    if (!r) {
        if (!r.message.empty()) WarningBox(r.message, r.title);
        return;
    }
    if (s.search && !table.commit()) {
        WarningBox(SearchFileFailedText(texts_, table.path()));
        return;
    }
    if (r.hasOutput) {
        FileContext ctx;
        ctx.missvalue = missvalue;
        ctx.progress = WindowFeedback();
        // The vector output is the data file read, extended.
        const WriteBackScope back(path);
        if (ShowIfStopped(TrimmedCopy(r.output, path, ctx, "temp3.csv"))) return;
    }
    status.end(texts_.runDone);
}

void PatternCast::Command6_Click() {
    const std::string name = Text3.text();
    LogListSave(List3, name, SaveFailedText(texts_, name));
}
void PatternCast::Command8_Click() { LogListClear(List3); }
void PatternCast::Command5_Click() { CloseTool(*this); }
void PatternCast::Command9_Click() {
    if (!texts_.otherWindow.empty()) App::instance().show(texts_.otherWindow);
}

PatternCastE::PatternCastE() : PatternCast("PatternCastE", EnglishTexts()) {
    // The English captions are longer: the outputs and the log move right to
    // give the middle column room, the heading takes two lines, the power
    // label takes the place the Japanese window gives its description, and
    // the buttons and labels widen.
    constexpr int kWider = 1500;
    setSize(width() + kWider, height());
    for (Control* c : controls())
        if (!c->container() && c->left() >= 10700) c->move(c->left() + kWider, c->top());
    Label1.move(120, 60, 5700, 600);
    Label15.move(120, 720, 5700, 255);
    Label4.move(8600, 360, 3000, 255);
    Command7.move(6000, 3600, 2200, 375);
    Check2.move(6000, 4800, 6100, 300);
    Label16.move(6000, 5100, 3500, 255);
    Label12.move(6000, 5400, 3500, 255);
    Text2.move(9600, 5360, 900, 300);
    Label13.move(6000, 5700, 3500, 255);
    Text4.move(9600, 5700, 900, 300);
    Label20.move(6000, 6060, 3500, 255);
    Text6.move(9600, 6040, 900, 300);
    Check4.move(6000, 7300, 2400, 300);
    Label8.move(7300, 6900, 2000, 255);
    Label17.move(11700 + kWider, 6520, 1980, 255);
    Text3.move(13700 + kWider, 6480, 1800, 300);
    placeLines();
}

void PatternCastE::placeLines() {
    // The columns: the file and its read (to x 5820), the species, weights
    // and trials (6000 to 12100), the outputs, the run and its log (12200
    // on); the exclusion, the other window and the end along the bottom.
    constexpr int kLeft = 60, kRight = 17040, kTop = 30, kBottom = 7760;
    constexpr int kFirstDivider = 5910, kSecondDivider = 12150;
    constexpr int kColumnsEnd = 6790, kLogEnd = 7277;
    Line1.setEnds(kLeft, kTop, kRight, kTop);
    Line2.setEnds(kLeft, kTop, kLeft, kBottom);
    Line3.setEnds(kLeft, kColumnsEnd, kSecondDivider, kColumnsEnd);
    Line4.setEnds(kFirstDivider, kTop, kFirstDivider, kColumnsEnd);
    Line5.setEnds(kSecondDivider, kTop, kSecondDivider, kLogEnd);
    Line6.setEnds(kRight, kTop, kRight, kBottom);
    Line7.setEnds(kSecondDivider, kLogEnd, kRight, kLogEnd);
    // The heading, the notes on the data and step 1.
    Line8.setEnds(kLeft, 1330, kFirstDivider, 1330);
    Line9.setEnds(kLeft, 2280, kFirstDivider, 2280);
    // The species lists, the target and the weights, the trials.
    Line10.setEnds(kFirstDivider, 3560, kSecondDivider, 3560);
    Line11.setEnds(kFirstDivider, 6370, kSecondDivider, 6370);
    // The outputs, the run and its status, the log, the log's file.
    Line12.setEnds(kSecondDivider, 2530, kRight, 2530);
    Line13.setEnds(kSecondDivider, 3655, kRight, 3655);
    Line14.setEnds(kSecondDivider, 6420, kRight, 6420);
    Line15.setEnds(kLeft, kBottom, kRight, kBottom);
}

}  // namespace tv
