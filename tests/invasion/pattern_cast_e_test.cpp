/*
 * Drives the English pattern window through the shared window test harness. Each test writes a
 * region CSV, loads it, chooses species, fills boxes and presses buttons, then inspects the log
 * list box, the messages shown and the files written. The fixture helpers wrap every control
 * change in Act and every button in Press, in the order a user would use them, and the tests read
 * a file before choosing species from List1. PatternCastE is handled through PatternCast pointers.
 * One test runs the Japanese window beside it to show that both compute the same thing and differ
 * only in their texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "invasion/pattern_cast.h"
#include "platform/random.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::Crlf;

// Eight regions: years, the keywords of both languages, missing values in
// three spellings, and a target "t" whose latest records the hold-out hides.
const std::vector<std::string> kRegions = {
    "vector",
    "regions",
    "a,b,c,t,type$,name$,NodeNum,x1,y1",
    "1990,1985,未分布,1980,point,R1,1,0,0",
    "1993,1988,2005,1986,point,R2,1,1,0",
    "1995,NULL,2003,1991,point,R3,1,2,0",
    "2001,1992,2010,1997,point,R4,1,3,0",
    "2004,1999,Arrived,2002,point,R5,1,4,0",
    "NotYetArrived,2003,2012,2007,point,R6,1,5,0",
    "Arrived,2008,Unknown,分布,point,R7,1,6,0",
    "2010,Null,2015,2013,point,R8,1,7,0",
};

// The same with a species "u" that has a year in one region only (and
// arrivals without a year, and regions not reached).
std::vector<std::string> WithU() {
    std::vector<std::string> lines = kRegions;
    lines[2] = "a,b,c,t,u,type$,name$,NodeNum,x1,y1";
    for (std::size_t i = 3; i < lines.size(); ++i)
        lines[i].insert(lines[i].find(",point"), i == 3 ? ",1999" : i < 7 ? ",Arrived" : ",未分布");
    return lines;
}

// Both forms are registered so that a test can also show the Japanese window, and each test starts
// with the English window already shown.
class PatternCastETest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<PatternCast>("PatternCast");
        App::instance().registerForm<PatternCastE>("PatternCastE");
        w = Show<PatternCastE>("PatternCastE");
        ASSERT_NE(w, nullptr);
    }
    // Writes the lines as Shift-JIS with CRLF endings, puts the file name in Text7 and presses
    // Command1 to load it. The default lines are the eight regions without u.
    static void Read(PatternCast* f, const std::string& name, const std::vector<std::string>& lines = kRegions) {
        WriteSjis(name, Crlf(lines));
        Act(f, [&] { f->Text7.setText(name); });
        Press(f->Command1);
    }
    // Each name is selected in List1 and added by its own press of Command2, in the order given.
    static void Choose(PatternCast* f, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Act(f, [&] { f->List1.setListIndex(f->List1.find(name)); });
            Press(f->Command2);
        }
    }
    static void Set(PatternCast* f, TextBox& box, const std::string& text) {
        Act(f, [&] { box.setText(text); });
    }
    static void Tick(PatternCast* f, CheckBox& box, int value) {
        Act(f, [&] { box.setValue(value); });
    }
    static std::vector<std::string> Lines(const ListBox& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.listCount(); ++i) out.push_back(l.list(i));
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The line after the first line equal to `line`.
    static std::string After(const std::vector<std::string>& lines, const std::string& line) {
        auto it = std::find(lines.begin(), lines.end(), line);
        // Returns "(none)" when the line is absent or last, so a comparison fails instead of
        // reading past the end.
        return it == lines.end() || it + 1 == lines.end() ? "(none)" : *(it + 1);
    }
    // Splits a UTF-8 file on LF and drops a CR before it, so CRLF files give the same lines. A
    // final newline adds no empty line, while blank lines inside the file are kept.
    static std::vector<std::string> FileLines(const std::string& name) {
        std::vector<std::string> out;
        const std::string text = ReadUtf8(name);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            start = end + 1;
        }
        return out;
    }
    PatternCastE* w = nullptr;
};

// These are the values Form_Load leaves in the English window. Command9, which in the Japanese
// window opens this one, stays hidden here.
TEST_F(PatternCastETest, LoadValuesAndNoButtonToTheOtherWindow) {
    EXPECT_EQ(w->caption(), "Predicting future from past expansions");
    EXPECT_EQ(w->Text7.text(), "vector.csv");
    EXPECT_EQ(w->Text2.text(), "6.65");
    EXPECT_EQ(w->Text4.text(), "0");
    EXPECT_EQ(w->Text6.text(), "1");
    EXPECT_EQ(w->Text5.text(), "5");
    EXPECT_EQ(w->Text8.text(), "100");
    EXPECT_EQ(w->Text3.text(), "log.csv");
    EXPECT_EQ(w->Check5.value(), 1);
    EXPECT_EQ(w->Check100.value(), 1);
    EXPECT_EQ(w->Check4.value(), 0);
    EXPECT_EQ(w->Command4.caption(), "G  O");
    EXPECT_FALSE(w->Command9.visible());
}

// Pressing Command9 in the Japanese window brings up the English window that is already open
// instead of a new one. App finds the same object, and its Text1 keeps what was typed into it.
TEST_F(PatternCastETest, TheJapaneseWindowShowsTheOneEnglishWindow) {
    auto* ja = Show<PatternCast>("PatternCast");
    ASSERT_TRUE(ja->Command9.visible());
    ASSERT_TRUE(ja->Command9.enabled());
    Set(w, w->Text1, "kept");
    Press(ja->Command9);
    EXPECT_EQ(App::instance().find("PatternCastE"), w);
    EXPECT_EQ(w->Text1.text(), "kept");
}

// Every text of the table's English column is in the English window: its
// captions, and the texts of runs that pass every branch of the log.
TEST_F(PatternCastETest, TheEnglishColumnIsWhatTheWindowShows) {
    // A caption row without English text names a control that this window hides. A row with an
    // empty control name is the window's own caption.
    for (const PatternCaptionRow& row : PatternCaptionRows()) {
        if (!row.english) {
            EXPECT_FALSE(w->control(row.control)->visible()) << row.control;
            continue;
        }
        const std::string shown = *row.control ? w->control(row.control)->caption() : w->caption();
        EXPECT_EQ(shown, row.english) << row.control;
    }
    for (const PatternLineRow& row : PatternLineRows()) EXPECT_EQ(row.english, nullptr);

    // Together the three runs pass every branch of the log. The first uses a target with a
    // hold-out and five trials, the second has no target and the options changed, and the third
    // targets u, which has a year in one region only.
    Read(w, "vector.csv", WithU());
    Choose(w, {"a", "b", "c", "t"});
    Set(w, w->Text1, "t");
    Set(w, w->Text6, "0.6");
    Set(w, w->Text8, "5");
    Act(w, [&] { w->Option2.setValue(true); });
    Act(w, [&] { w->Option6.setValue(true); });
    Press(w->Command4);
    std::vector<std::string> log = Lines(w->List3);
    // Without a target, with the reproducibility weights, the similarity
    // matrix and the exclusion.
    Set(w, w->Text1, "");
    Tick(w, w->Check2, 1);
    Tick(w, w->Check5, 0);
    Tick(w, w->Check1, 1);
    Set(w, w->Text5, "0");
    Act(w, [&] { w->Option3.setValue(true); });
    Press(w->Command4);
    for (const std::string& l : Lines(w->List3)) log.push_back(l);
    // A target that cannot be fitted.
    Choose(w, {"u"});
    Set(w, w->Text1, "u");
    Press(w->Command4);
    for (const std::string& l : Lines(w->List3)) log.push_back(l);
    std::string all;
    for (const std::string& l : log) all += l + "\n";
    // These are status texts, button captions and file names that appear outside the log, so they
    // are not searched for in it.
    const std::set<std::string> notInTheLog = {
        "Reading",       "Read",          "100 % complete",         "Running",           "G  O",
        "100% complete", "Weight",        "Weight calculation end", "reliability trial", "Connectivity",
        "log.csv",       "WeightTest.csv"};
    for (const PatternTextRow& row : PatternTextRows()) {
        const std::string text = row.english;
        // A text with a %1 placeholder is filled in at run time, so its table form never appears
        // word for word.
        if (text.empty() || notInTheLog.count(text) || text.find("%1") != std::string::npos) continue;
        const PatternTexts& en = EnglishTexts();
        // Messages, box names and the outputs of the file and the search
        // have their own tests.
        const bool elsewhere = &(en.*row.field) == &en.missingValue || &(en.*row.field) == &en.connectivityFailed ||
                               &(en.*row.field) == &en.connectivityTitle || &(en.*row.field) == &en.badTrials ||
                               &(en.*row.field) == &en.allExcluded || &(en.*row.field) == &en.noRegions ||
                               &(en.*row.field) == &en.readFirst || &(en.*row.field) == &en.noSpecies ||
                               &(en.*row.field) == &en.boxHitRatio || &(en.*row.field) == &en.boxSamples ||
                               &(en.*row.field) == &en.boxTraining || &(en.*row.field) == &en.boxThreshold ||
                               &(en.*row.field) == &en.boxTrials || &(en.*row.field) == &en.unpredictable ||
                               &(en.*row.field) == &en.countVariable || &(en.*row.field) == &en.scoreVariable ||
                               &(en.*row.field) == &en.forecastPrefix || &(en.*row.field) == &en.searchFileLine ||
                               &(en.*row.field) == &en.searchDateLine || &(en.*row.field) == &en.searchRecordLabel ||
                               &(en.*row.field) == &en.searchStatusLabel || &(en.*row.field) == &en.otherWindow;
        if (elsewhere) continue;
        EXPECT_NE(all.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(Has(log, "Number of regions: 8"));
    EXPECT_TRUE(Has(log, "Automatic weight for the case without target species"));
}

// The Part's own cases, each from a fresh read of the regions.
TEST_F(PatternCastETest, ThePartsCases) {
    // Each case has a name, the actions it performs on the window, and a check that receives the
    // log lines and the messages shown during those actions.
    struct Case {
        const char* what;
        std::function<void(PatternCastE*)> act;
        std::function<void(PatternCastE*, const std::vector<std::string>& log, const std::vector<std::string>& shown)>
            check;
    };
    const std::string trainingR = "Correlation coefficient of infestation date (training region):";
    const std::string validationR = "Correlation coefficient of infestation date (validation region):";
    const std::string combinedR = "Correlation coefficient of infestation date (training & validation region):";
    const std::vector<Case> cases = {
        {"an empty share keeps every region for training",
         [](PatternCastE* f) {
             Choose(f, {"a", "b", "t"});
             Set(f, f->Text1, "t");
             Set(f, f->Text6, "");
             Press(f->Command4);
         },
         [&](PatternCastE* f, const std::vector<std::string>& log, const std::vector<std::string>&) {
             // An empty share box is reset to 1, so every region trains and none is used for
             // validation.
             EXPECT_EQ(f->Text6.text(), "1");
             EXPECT_TRUE(Has(log, validationR + "-10   Number of regions: 0"));
             // Seven regions hold a year of t.
             EXPECT_TRUE(Has(log, combinedR + "-10   Number of regions: 7"));
             // No region held out: each row's training value is its value.
             const auto at = std::find(log.begin(), log.end(),
                                       "Region, Training data, Estimated infestation date, Actual infestation "
                                       "date, SD of fluctuation trial");
             ASSERT_NE(at, log.end());
             // The eight rows after the header, one per region, are split on ", " into five
             // fields. The training value, field 1, must equal the actual date, field 3.
             for (auto it = at + 1; it != at + 9; ++it) {
                 std::vector<std::string> fields;
                 // When no separator is left, substr up to npos takes the rest of the line and the
                 // loop ends.
                 for (std::size_t from = 0;;) {
                     const std::size_t comma = it->find(", ", from);
                     fields.push_back(it->substr(from, comma - from));
                     if (comma == std::string::npos) break;
                     from = comma + 2;
                 }
                 ASSERT_EQ(fields.size(), 5u) << *it;
                 EXPECT_EQ(fields[1], fields[3]) << *it;
             }
         }},
        {"no target, weights alike: no weighting line",
         [](PatternCastE* f) {
             Choose(f, {"a", "b"});
             Press(f->Command4);
         },
         [](PatternCastE*, const std::vector<std::string>& log, const std::vector<std::string>&) {
             // With no weighting line, the line right after the last chosen species is empty.
             EXPECT_EQ(After(log, "b"), "");
             EXPECT_FALSE(Has(log, "Target species:"));
         }},
        {"no target, reproducibility weights",
         [](PatternCastE* f) {
             Choose(f, {"a", "b"});
             Tick(f, f->Check2, 1);
             Tick(f, f->Check5, 0);
             Press(f->Command4);
         },
         [](PatternCastE*, const std::vector<std::string>& log, const std::vector<std::string>&) {
             // With Check2 ticked and Check5 cleared, the weighting line comes right after the
             // species list.
             EXPECT_EQ(After(log, "b"), "Automatic weight for the case without target species");
         }},
        {"a target of the file that is no chosen species asks for it among them, and nothing runs",
         [](PatternCastE* f) {
             Choose(f, {"a", "b"});
             Set(f, f->Text1, "t");
             Press(f->Command4);
         },
         [](PatternCastE* f, const std::vector<std::string>& log, const std::vector<std::string>& shown) {
             // t is in the file but not among the chosen species, so the run stops with a single
             // message, writes nothing to the log and leaves Label11 empty.
             EXPECT_EQ(shown, std::vector<std::string>{
                                  "Put target species t into \"Training and target species\" too (select it "
                                  "in \"Variables\" and press the \"-->\" of \"Training and target species\")"});
             EXPECT_TRUE(log.empty());
             EXPECT_EQ(f->Label11.caption(), "");
         }},
        {"the target picker without a selection changes nothing",
         [](PatternCastE* f) {
             Tick(f, f->Check2, 1);
             Act(f, [&] { f->List1.setListIndex(-1); });
             Press(f->Command7);
         },
         [](PatternCastE* f, const std::vector<std::string>&, const std::vector<std::string>&) {
             // With nothing selected in List1, Command7 leaves Text1 empty and Check2 ticked.
             EXPECT_EQ(f->Text1.text(), "");
             EXPECT_EQ(f->Check2.value(), 1);
         }},
        {"the target picker with a selection fills the box and unticks the weights",
         [](PatternCastE* f) {
             Tick(f, f->Check2, 1);
             Act(f, [&] { f->List1.setListIndex(f->List1.find("c")); });
             Press(f->Command7);
         },
         [](PatternCastE* f, const std::vector<std::string>&, const std::vector<std::string>&) {
             EXPECT_EQ(f->Text1.text(), "c");
             EXPECT_EQ(f->Check2.value(), 0);
         }},
        {"a species picked twice is listed once; removing without a selection removes nothing",
         [](PatternCastE* f) {
             Choose(f, {"a", "b", "a"});
             Act(f, [&] { f->List2.setListIndex(-1); });
             Press(f->Command3);
         },
         [](PatternCastE* f, const std::vector<std::string>&, const std::vector<std::string>&) {
             // Choosing a a second time does not add it again to List2, and Command3 with List2
             // unselected removes neither species.
             EXPECT_EQ(Lines(f->List2), (std::vector<std::string>{"a", "b"}));
         }},
        {"the reliability box unticks the exclusion",
         [](PatternCastE* f) {
             Choose(f, {"a", "b"});
             Tick(f, f->Check1, 1);
             Set(f, f->Text8, "3");
             Press(f->Command4);
         },
         [](PatternCastE* f, const std::vector<std::string>&, const std::vector<std::string>&) {
             // After the run Check1 has been cleared while Check5 stays ticked.
             EXPECT_EQ(f->Check1.value(), 0);
             EXPECT_EQ(f->Check5.value(), 1);
         }},
        {"each missing value is told once, in any letter case",
         [](PatternCastE* f) {
             Choose(f, {"a", "b"});
             Tick(f, f->Check5, 0);
             Press(f->Command4);
         },
         [](PatternCastE*, const std::vector<std::string>&, const std::vector<std::string>& shown) {
             // Species b is missing in R3 as NULL and in R8 as Null, and species a has no missing
             // value, so exactly two notices are shown.
             EXPECT_EQ(shown, std::vector<std::string>(2, "Missing value is considered to be Unknown"));
         }},
        {"held-out regions show the hold-out's keywords",
         [](PatternCastE* f) {
             // With a share of 0.6 of eight regions, 4.8 rounds to 5 training regions. The hidden
             // ones are R7, whose value is a keyword, and the latest years, R8 (2013) and R6
             // (2007).
             Choose(f, {"a", "b", "c", "t"});
             Set(f, f->Text1, "t");
             Set(f, f->Text6, "0.6");
             Tick(f, f->Check5, 0);
             Press(f->Command4);
         },
         [&](PatternCastE*, const std::vector<std::string>& log, const std::vector<std::string>&) {
             const auto table = std::find(log.begin(), log.end(),
                                          "Region, Training data, Estimated infestation date, Actual infestation "
                                          "date, SD of fluctuation trial");
             // Finds the first row after the table header that starts with the region name and a
             // separator, since rfind from position 0 matches only at the start.
             auto row = [&](const std::string& region) {
                 for (auto it = table; it != log.end(); ++it)
                     if (it->rfind(region + ", ", 0) == 0) return *it;
                 return std::string();
             };
             EXPECT_EQ(row("R8").rfind("R8, 未分布, ", 0), 0u) << row("R8");
             EXPECT_EQ(row("R6").rfind("R6, 未分布, ", 0), 0u) << row("R6");
             EXPECT_EQ(row("R7").rfind("R7, 不明, ", 0), 0u) << row("R7");
             // R7 shows 不明 as its training value, and the actual 分布 appears further along its row.
             EXPECT_NE(row("R7").find(", 分布, "), std::string::npos) << row("R7");
             bool validation = false;
             for (const std::string& l : log)
                 if (l.rfind(validationR, 0) == 0) validation = l.find("Number of regions: 2") != std::string::npos;
             EXPECT_TRUE(validation);
         }},
        {"a species that cannot be fitted",
         [](PatternCastE* f) {
             // With no target and Check3 ticked, u is fitted from its single year in R1. Its block
             // ends with the eight region rows, an empty line and the climate line, and the file
             // gains a Predicted_u column in which R1 reads Unpredictable.
             Choose(f, {"a", "b", "u"});
             Tick(f, f->Check5, 0);
             Tick(f, f->Check3, 1);
             Press(f->Command4);
         },
         [&](PatternCastE*, const std::vector<std::string>& log, const std::vector<std::string>&) {
             const auto u = std::find(log.begin(), log.end(), "Species: u");
             ASSERT_NE(u, log.end());
             EXPECT_EQ(*(u + 1), "Average in STD of fluctuation tryal: null");
             EXPECT_EQ(*(u + 2), trainingR + "-10   Number of regions: 1");
             EXPECT_EQ(*(u + 3), "Predicted infestation date = 0 x region score 0");
             EXPECT_EQ(*(u + 4), "Region, Infestation date, Predicted infestation date");
             // The rows, then only the empty line.
             EXPECT_EQ(*(u + 5 + 8), "");
             EXPECT_EQ(*(u + 5 + 9), "Climatic limit was not considered");
             const std::string file = ReadUtf8("vector.csv");
             EXPECT_NE(file.find("Predicted_u,type$"), std::string::npos);
             EXPECT_NE(file.find(",Unpredictable,point,R1,"), std::string::npos);
         }},
        {"equal scores keep the file's order",
         [](PatternCastE* f) {
             // Q and Q2 hold the same years and so score alike. The eigenvector table lists Q
             // before Q2, as in the file, and their rows agree apart from the name.
             Read(f, "twins.csv",
                  {"vector", "twins", "a,b,type$,name$,NodeNum,x1,y1", "1990,1991,point,P1,1,0,0",
                   "2000,2001,point,Q,1,1,0", "1995,1996,point,P2,1,2,0", "2000,2001,point,Q2,1,3,0"});
             Choose(f, {"a", "b"});
             Tick(f, f->Check5, 0);
             Press(f->Command4);
         },
         [](PatternCastE*, const std::vector<std::string>& log, const std::vector<std::string>&) {
             const auto at =
                 std::find(log.begin(), log.end(), "Region, Eigenvector, Average in fluctuation trials, Std in trials");
             ASSERT_NE(at, log.end());
             EXPECT_EQ((at + 1)->substr(0, 3), "Q, ");
             EXPECT_EQ((at + 2)->substr(0, 4), "Q2, ");
             // Removing "Q2" from Q2's row leaves the text from ", " onward, so prefixing "Q"
             // reproduces Q's row only when every number matches.
             EXPECT_EQ(*(at + 1), "Q" + (at + 2)->substr(2));
         }},
        {"a box without a number stops the run before anything is written",
         [](PatternCastE* f) {
             // A share box holding something other than a number stops the run with one message.
             // Even with Check3 ticked the file stays as it was written, and the GO button gets
             // back its caption and is enabled again.
             Choose(f, {"a", "t"});
             Set(f, f->Text1, "t");
             Set(f, f->Text6, "most");
             Tick(f, f->Check3, 1);
             Press(f->Command4);
         },
         [](PatternCastE* f, const std::vector<std::string>& log, const std::vector<std::string>& shown) {
             EXPECT_EQ(shown,
                       std::vector<std::string>{"Enter a half-width number in \"Training regions / all (1-0)\""});
             EXPECT_TRUE(log.empty());
             EXPECT_EQ(ReadUtf8("vector.csv"), Crlf(WithU()));
             EXPECT_EQ(f->Command4.caption(), "G  O");
             EXPECT_TRUE(f->Command4.enabled());
         }},
        {"a value that is neither a year nor a keyword names its region and species",
         [](PatternCastE* f) {
             // The value soon, for species b in region P2, is neither a year nor a keyword, so the
             // run stops with an English message that names both the region and the species.
             Read(f, "bad.csv",
                  {"vector", "bad", "a,b,type$,name$,NodeNum,x1,y1", "1990,1991,point,P1,1,0,0",
                   "2000,soon,point,P2,1,1,0"});
             Choose(f, {"a", "b"});
             Press(f->Command4);
         },
         [](PatternCastE*, const std::vector<std::string>&, const std::vector<std::string>& shown) {
             EXPECT_EQ(shown, std::vector<std::string>{"The value \"soon\" of species b in region P2 is neither a "
                                                       "year nor a keyword (Arrived, NotYetArrived, Unknown)"});
         }},
        {"a log that cannot be written is told in English, with the folder that holds its name",
         [](PatternCastE* f) {
             // The first press uses a path whose folder does not exist, and the second a name
             // already taken by a folder. Each gives its own message with the name as typed.
             Set(f, f->Text3, "no/such/folder/log.csv");
             Press(f->Command6);
             std::filesystem::create_directory("log.csv");  // a folder of the name: no file replaces it
             Set(f, f->Text3, "log.csv");
             Press(f->Command6);
         },
         [](PatternCastE*, const std::vector<std::string>&, const std::vector<std::string>& shown) {
             EXPECT_EQ(shown, (std::vector<std::string>{
                                  "Cannot make the log file no/such/folder/log.csv: its folder does not exist. Make "
                                  "the folder, or choose another folder",
                                  "Cannot make the log file log.csv: a folder holds that name. Choose another name or "
                                  "folder, or move that folder"}));
         }},
    };
    const std::vector<std::string> withU = WithU();
    // Every case starts from Form_Load, with Check2, Check1 and Check3 cleared explicitly and the
    // file with u written afresh. This keeps anything a previous case wrote, such as a Predicted_u
    // column, from carrying over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Act(w, [&] { w->Form_Load(); });
        Act(w, [&] { w->Check2.setValue(0); });
        Act(w, [&] { w->Check1.setValue(0); });
        Act(w, [&] { w->Check3.setValue(0); });
        Read(w, "vector.csv", withU);
        // Only messages shown by the case's own actions are checked.
        messages.shown.clear();
        c.act(w);
        c.check(w, Lines(w->List3), Shown());
    }
}

// Trial columns of a run without trials never show an earlier run's values.
TEST_F(PatternCastETest, WithoutTrialsTheColumnsShowNull) {
    // The first run uses trials, with Check5 ticked by default. The second run, with Check5
    // cleared, must show null in both trial columns of all eight rows and for the average of each
    // of the three species, not values left from the first run.
    Read(w, "vector.csv");
    Choose(w, {"a", "b", "c"});
    Set(w, w->Text8, "5");
    Press(w->Command4);
    ASSERT_FALSE(Has(Lines(w->List3), "R1, .0"));
    Tick(w, w->Check5, 0);
    Press(w->Command4);
    const std::vector<std::string> log = Lines(w->List3);
    const auto at =
        std::find(log.begin(), log.end(), "Region, Eigenvector, Average in fluctuation trials, Std in trials");
    ASSERT_NE(at, log.end());
    // The last 12 characters of each row hold the two trial fields.
    for (auto it = at + 1; it != at + 9; ++it) EXPECT_EQ(it->substr(it->size() - 12), ", null, null") << *it;
    EXPECT_EQ(std::count(log.begin(), log.end(), "Average in STD of fluctuation tryal: null"), 3);
}

// A Japanese log line in English: each text of the table's Japanese column
// replaced by its English text, longest first.
std::string InEnglish(std::string line) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const PatternTextRow& row : PatternTextRows())
        // The title of a message box ("  ") is no text of the log.
        if (std::string(row.japanese).find_first_not_of(' ') != std::string::npos)
            pairs.emplace_back(row.japanese, row.english);
    // Longest first, so that a Japanese text containing a shorter one is replaced as a whole
    // before the shorter text could break it apart.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [ja, en] : pairs)
        for (std::size_t at = line.find(ja); at != std::string::npos; at = line.find(ja, at + en.size()))
            line.replace(at, ja.size(), en);
    return line;
}

// One file run in both windows: the logs agree line by line through the
// table, the extended files but for the new names, the search tables record
// by record.
TEST_F(PatternCastETest, BothWindowsRunTheSameComputation) {
    // Each window gets its own folder, so both runs read and extend a file named regions.csv
    // without touching each other's copy.
    auto* ja = Show<PatternCast>("PatternCast");
    // The same file name in two folders.
    auto run = [&](PatternCast* f, const std::string& folder) {
        std::filesystem::create_directory(folder);
        WriteSjis(folder + "/regions.csv", Crlf(kRegions));
        Act(f, [&] { f->Dir1.setPath((dir_ / folder).string()); });
        Act(f, [&] { f->Text7.setText("regions.csv"); });
        Press(f->Command1);
        Choose(f, {"a", "b", "c", "t"});
        Set(f, f->Text1, "t");
        Set(f, f->Text6, "0.6");
        Set(f, f->Text8, "7");
        Tick(f, f->Check3, 1);
        Act(f, [&] { f->Option2.setValue(true); });
        Act(f, [&] { f->Option6.setValue(true); });
        // The same seed just before each run makes the trials in both windows draw the same random
        // numbers, so their logs can match line by line.
        SeedRandom(11);
        Press(f->Command4);
        return Lines(f->List3);
    };
    const std::vector<std::string> jaLog = run(ja, "ja");
    const std::vector<std::string> enLog = run(w, "en");
    ASSERT_EQ(jaLog.size(), enLog.size());
    // Each Japanese line, with its texts replaced, must equal the English line at the same
    // position.
    for (std::size_t i = 0; i < jaLog.size(); ++i) EXPECT_EQ(InEnglish(jaLog[i]), enLog[i]) << i;
    std::string jaFile = ReadUtf8("ja/regions.csv");
    const std::string enFile = ReadUtf8("en/regions.csv");
    // The run has extended the file, so it no longer equals the input.
    EXPECT_NE(jaFile, Crlf(kRegions));
    // Only the three new column names differ, so replacing them must turn the Japanese file into
    // the English one.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"星取行列の非欠損値数", "Number of viable pairs of early-late relation"},
             {"侵入時期の相対スコア", "Relative infestation date"},
             {"予測年_", "Predicted_"}})
        for (std::size_t at = jaFile.find(from); at != std::string::npos; at = jaFile.find(from, at + to.size()))
            jaFile.replace(at, from.size(), to);
    EXPECT_EQ(jaFile, enFile);

    // The weight search of the target: its first line and 40,000 records,
    // the exponents running 0 to 19.9 by repeated addition.
    for (PatternCast* f : {static_cast<PatternCast*>(ja), static_cast<PatternCast*>(w)}) {
        // Ticking Check4 runs the search on its own. Afterwards Check5 and Check3 are cleared,
        // Option1 and Option7 are selected, and the log holds five lines.
        Tick(f, f->Check4, 1);
        Press(f->Command4);
        EXPECT_EQ(f->Check5.value(), 0);
        EXPECT_EQ(f->Check3.value(), 0);
        EXPECT_TRUE(f->Option1.value());
        EXPECT_TRUE(f->Option7.value());
        EXPECT_EQ(f->List3.listCount(), 5);
        // Both windows write a file with the same name, tWeightTest.csv, so the Japanese one is
        // renamed before the English run writes its own.
        if (f == ja) std::filesystem::rename("tWeightTest.csv", "ja_search.csv");
    }
    const std::vector<std::string> jaSearch = FileLines("ja_search.csv");
    const std::vector<std::string> search = FileLines("tWeightTest.csv");
    ASSERT_EQ(jaSearch.size(), search.size());
    const std::size_t jaLabel = JapaneseTexts().searchRecordLabel.size();
    const std::size_t enLabel = EnglishTexts().searchRecordLabel.size();
    // The first line, which holds the date of the run, is skipped. Each record is compared after
    // its language's label, since the two labels differ in length.
    for (std::size_t i = 1; i < search.size(); ++i)
        ASSERT_EQ(jaSearch[i].substr(jaLabel), search[i].substr(enLabel)) << i;
    // The file has one header line plus 200 × 200 records, because each exponent takes 200 steps.
    ASSERT_EQ(search.size(), 40001u);
    EXPECT_EQ(search[0].rfind("File name: regions.csv  Date of calculation: ", 0), 0u);
    const std::string label = EnglishTexts().searchRecordLabel + ",t,";
    EXPECT_EQ(search[1].rfind(label + " 0, 0,", 0), 0u) << search[1];
    // Records 1 and 2 show that the second exponent steps first.
    EXPECT_EQ(search[2].rfind(label + " 0, .1,", 0), 0u) << search[2];
    EXPECT_EQ(search[40000].rfind(label + " 19.9, 19.9,", 0), 0u) << search[40000];
    // When the search ends, Label7 shows the last record after the status label.
    EXPECT_EQ(w->Label7.caption().rfind(EnglishTexts().searchStatusLabel + ",t, 19.9, 19.9,", 0), 0u);
}

}  // namespace
}  // namespace tv
