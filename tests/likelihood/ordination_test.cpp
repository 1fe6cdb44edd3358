/*
 * Checks the ordination run, which reads a group, item and strength table from CSV and writes a
 * cross table and per-item linking steps. It also builds a matrix of mean comparison codes and
 * ranks items by a dominant eigenvector. The fixture writes the CSV, sizes it with
 * ComparisonTableSize, reads it with ComparisonTableRead and runs OrdinationRun with columns g$,
 * i$, s and the log log.csv. Its helpers then slice the result list and the log file. The tests
 * cover the reference eigenvector, stops part way and refusals, which must leave an earlier log
 * and no work file behind.
 */
#include "likelihood/ordination.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "likelihood_fixture.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

class OrdinationTest : public testing::LikelihoodTest {
protected:
    // Sizes the file first because ComparisonTableRead takes its variable and record counts from
    // the sizing. EXPECT rather than ASSERT lets a failed sizing still go on to the read and run.
    // source is set to the path so that a log named like the input can be refused, as the t.csv
    // case in Refusals checks.
    ComparisonTable Read(const std::vector<std::string>& lines) {
        Write("t.csv", lines);
        const ComparisonSize size = ComparisonTableSize("t.csv", Feedback());
        EXPECT_TRUE(size.ok) << size.message;
        ComparisonTable t;
        ComparisonTableRead("t.csv", size.valn, size.objn, t, Feedback());
        t.source = "t.csv";
        return t;
    }
    // Fills the settings every test shares. threshold stays text, so parsing it is left to
    // OrdinationRun, as the non-numeric case in Refusals shows.
    ComparisonResult Run(const ComparisonTable& t, bool exclude = false, const std::string& threshold = "4") {
        ComparisonSettings s;
        s.group = "g$";
        s.item = "i$";
        s.strength = "s";
        s.exclude = exclude;
        s.threshold = threshold;
        s.logFile = "log.csv";
        return OrdinationRun(t, s, Feedback());
    }
    ComparisonResult Run(const std::vector<std::string>& records, bool exclude = false,
                         const std::string& threshold = "4") {
        // The header names the three columns Run selects, so each record is a plain
        // group,item,strength triple.
        std::vector<std::string> lines = {"g$,i$,s"};
        lines.insert(lines.end(), records.begin(), records.end());
        return Run(Read(lines), exclude, threshold);
    }
    // The ranking lines of a run.
    static std::vector<std::string> Ranking(const ComparisonResult& r) {
        // Takes everything after the first line equal to the marker, which the tests read as item
        // name, comma and value. It is empty when the marker is missing, as after a failed run.
        for (std::size_t i = 0; i < r.list.size(); ++i)
            if (r.list[i] == "アイテムの固有ベクトル")
                return std::vector<std::string>(r.list.begin() + static_cast<long>(i) + 1, r.list.end());
        return {};
    }
    // The matrix of mean codes in the log: its head line and its rows.
    std::vector<std::string> Matrix() {
        const std::vector<std::string> log = Lines("log.csv");
        // Takes the head line with every line after it to the end of the log, so the matrix is
        // read as the log's last block. It is empty when no line starts with the head.
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind("アイテム,", 0) == 0)
                return std::vector<std::string>(log.begin() + static_cast<long>(i), log.end());
        return {};
    }
    // The log lines after `from`, up to the next empty line.
    std::vector<std::string> LogBlock(const std::string& from) {
        const std::vector<std::string> log = Lines("log.csv");
        std::vector<std::string> out;
        bool in = false;
        // in is set only after the push, so the marker itself is left out. Without a later empty
        // line the block runs to the end of the log, and a missing marker gives nothing.
        for (const std::string& l : log) {
            if (in && l.empty()) break;
            if (in) out.push_back(l);
            if (l == from) in = true;
        }
        return out;
    }
};

TEST_F(OrdinationTest, SizerAndRead) {
    // A record is the next three fields, whatever lines they stand on.
    Write("t.csv", {"Group$, Item,STR", "a,x,1,b", "y,", "c"});
    const ComparisonSize size = ComparisonTableSize("t.csv", Feedback());
    ASSERT_TRUE(size.ok);
    EXPECT_EQ(size.valn, 3);
    EXPECT_EQ(size.objn, 3);
    EXPECT_EQ(size.log,
              (std::vector<std::string>{"Filename: t.csv", " 1 番目の変数名：　group$", " 2 番目の変数名：　item",
                                        " 3 番目の変数名：　str", "属性変数の数：　 3 ", "データ数 3 "}));
    // A successful sizing leaves neither its log nor a temporary file behind.
    EXPECT_FALSE(Exists("VectorFileSize.log"));
    EXPECT_FALSE(Exists("temp4.tmp"));
    ComparisonTable t;
    ComparisonTableRead("t.csv", size.valn, size.objn, t, Feedback());
    // Fields a, x, 1 / b, y, empty / c make three records: the empty field after y becomes null
    // and the two fields c lacks are filled with null, giving nine cells. The names keep their
    // case and lose the leading space, while the sizing log lists them lowercased.
    EXPECT_EQ(t.names, (std::vector<std::string>{"Group$", "Item", "STR"}));
    EXPECT_EQ(t.cells, (std::vector<std::string>{"a", "x", "1", "b", "y", "null", "c", "null", "null"}));

    // An empty file has no variable names, so sizing fails and writes its log with the message.
    Write("t.csv", std::vector<std::string>{});
    const ComparisonSize none = ComparisonTableSize("t.csv", Feedback());
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, "変数が最低１個は必要です");
    EXPECT_EQ(Lines("VectorFileSize.log"),
              (std::vector<std::string>{"Filename: t.csv", "属性変数の数：　 0 ", "変数が最低１個は必要です"}));
}

TEST_F(OrdinationTest, CrossTableLogAndRanking) {
    const ComparisonResult r = Run({"g1,a,1", "g1,b,3", "g1,c,5", "g2,a,10", "g2,c,100"});
    ASSERT_TRUE(r.ok) << r.message;
    // In the cross table a 1 marks an item found in a group and a 0 one that is not, and the last
    // column counts the groups. b is missing in g2, so its count is 1.
    const std::vector<std::string> head = {
        " ", " Item, g1, g2, 出現回数", "a,  1,  1,  2", "b,  1,  0,  1", "c,  1,  1,  2",
        " ", "アイテムの固有ベクトル"};
    // Three ranking lines, one per item, follow the head.
    ASSERT_EQ(r.list.size(), head.size() + 3);
    EXPECT_EQ(std::vector<std::string>(r.list.begin(), r.list.begin() + static_cast<long>(head.size())), head);
    const std::vector<std::string> rank = Ranking(r);
    EXPECT_EQ(rank[0].rfind("c, ", 0), 0u);
    EXPECT_EQ(rank[2].rfind("a, ", 0), 0u);
    // The mean codes: a row above 2 where its item was preferred.
    EXPECT_EQ(LogBlock("最小連結ステップ数（大きいと調査グループ間の共通種が少ない）"),
              (std::vector<std::string>{"a 1 ", "b 1 ", "c 1 "}));
    // Codes are 3 where the row item is stronger, 1 where weaker and 2 where equal or itself,
    // averaged over the groups holding both. For example, c against a is 3 in g1 (5 over 1) and 3
    // in g2 (100 over 10), giving 3. a against b is 1, from g1 alone.
    EXPECT_EQ(Matrix(),
              (std::vector<std::string>{"アイテム,a,b,c ", "a, 2 , 1 , 1  ", "b, 3 , 2 , 1  ", "c, 3 , 3 , 2  "}));
    // A run that succeeds removes the comparisons' work file.
    EXPECT_FALSE(Exists(kComparisonWork));
}

// A stop asked during the run (the window closed) ends it at the next step
// or iteration without a message: the log file stays as it was, the list
// gets nothing and the comparisons' work file is gone.
TEST_F(OrdinationTest, StopsWithinTheEigenvectorAndKeepsTheLogFile) {
    const ComparisonTable t =
        Read({"g$,i$,s", "g1,a,1", "g1,b,3", "g1,c,5", "g2,a,10", "g2,c,100", "g3,b,2", "g3,c,1"});
    ComparisonSettings s;
    s.group = "g$";
    s.item = "i$";
    s.strength = "s";
    s.exclude = false;
    s.logFile = "log.csv";
    // With a limit of 2^60 yields this run never stops; it only counts how often the run yields,
    // which sets the stop points below.
    testing::StoppingFeedback never(1LL << 60);
    const ComparisonResult whole = OrdinationRun(t, s, never.feedback());
    ASSERT_TRUE(whole.ok) << whole.message;
    const long long total = never.yields();
    ASSERT_GT(total, 20);
    // Stops half way and two yields before the end, each time on a freshly written one-line
    // log.csv.
    for (long long after : {total / 2, total - 2}) {
        SCOPED_TRACE(after);
        Write("log.csv", {"old"});
        testing::StoppingFeedback stop(after);
        const ComparisonResult r = OrdinationRun(t, s, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(r.list.empty());
        EXPECT_EQ(Lines("log.csv"), std::vector<std::string>{"old"});
        EXPECT_FALSE(Exists(kComparisonWork));
        EXPECT_TRUE(stop.told());
        // The sort into categories in work finishes first.
        EXPECT_LE(stop.yieldsAfterStop(), 2);
    }
}

TEST_F(OrdinationTest, ScalesOfGroupsDoNotMatter) {
    // g2 orders a, b, c the same way as g1 (10 < 50 < 100), so every code and the mean matrix
    // match. Only the order of strengths within a group counts, not their size.
    const ComparisonResult one = Run({"g1,a,1", "g1,b,3", "g1,c,5"});
    const ComparisonResult two = Run({"g1,a,1", "g1,b,3", "g1,c,5", "g2,a,10", "g2,b,50", "g2,c,100"});
    ASSERT_TRUE(one.ok && two.ok);
    EXPECT_EQ(Ranking(one), Ranking(two));
    ASSERT_EQ(Ranking(one).size(), 3u);
    EXPECT_EQ(Ranking(one)[0].rfind("c, ", 0), 0u);
}

TEST_F(OrdinationTest, EqualStrengthsAndRepeatedItems) {
    // Equal strengths compare 2 both ways, and equal values rank in the
    // order of the table.
    for (const std::vector<std::string>& recs :
         {std::vector<std::string>{"g1,a,5", "g1,b,5"}, std::vector<std::string>{"g1,b,5", "g1,a,5"}}) {
        const ComparisonResult r = Run(recs);
        ASSERT_TRUE(r.ok) << r.message;
        // Character 3 of a record such as g1,a,5 is the item letter.
        const std::string first = recs[0].substr(3, 1), second = recs[1].substr(3, 1);
        EXPECT_EQ(Matrix(), (std::vector<std::string>{"アイテム," + first + "," + second + " ", first + ", 2 , 2  ",
                                                      second + ", 2 , 2  "}));
        // With every cell 2 the unit eigenvector has equal parts, √0.5 each, and the tie keeps the
        // table's order.
        const std::string v = NumberText(std::sqrt(0.5));
        EXPECT_EQ(Ranking(r), (std::vector<std::string>{first + ", " + v, second + ", " + v}));
    }
    // An item recorded twice in a group meets itself with codes 2, 1, 3, 2.
    const ComparisonResult r = Run({"g1,a,1", "g1,a,3", "g1,b,2"});
    ASSERT_TRUE(r.ok) << r.message;
    // The pairs are 1 with 1, 1 with 3, 3 with 1 and 3 with 3; their mean of 2 opens a's row.
    EXPECT_EQ(Matrix().at(1).rfind("a, 2 ,", 0), 0u);
}

TEST_F(OrdinationTest, ExclusionOfRareItems) {
    // x in 4 groups and w in 1 are dropped with the threshold 4; y, in 5, stays.
    std::vector<std::string> recs;
    for (int g = 1; g <= 4; ++g) {
        recs.push_back("g" + std::to_string(g) + ",x,1");
        recs.push_back("g" + std::to_string(g) + ",y,2");
    }
    recs.push_back("g5,y,1");
    recs.push_back("g5,w,2");
    // Items stay only when they occur in more groups than the threshold: y's 5 exceeds 4, x's 4
    // does not. The drops are logged first, then the item counts before and after.
    const ComparisonResult r = Run(recs, true, "4");
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> log = Lines("log.csv");
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7),
              (std::vector<std::string>{"x削除", "w削除", "", "当初対象アイテム数： 3 ", "条件合致アイテム数： 1 ", "",
                                        "最小連結ステップ数（大きいと調査グループ間の共通種が少ない）"}));
    // One item left: one linking step and the value 1.
    EXPECT_EQ(LogBlock("最小連結ステップ数（大きいと調査グループ間の共通種が少ない）"),
              std::vector<std::string>{"y 1 "});
    // A single item holds the whole unit vector, value 1.
    EXPECT_EQ(Ranking(r), std::vector<std::string>{"y,  1"});
    // The cross table still lists every item.
    EXPECT_EQ(r.list[1], " Item, g1, g2, g3, g4, g5, 出現回数");
    EXPECT_EQ(r.list[2], "x,  1,  1,  1,  1,  0,  4");
}

TEST_F(OrdinationTest, LinkingSteps) {
    // The groups chain a-b, b-c and c-d, and an item's value is the most links it needs to reach
    // any other. a needs 1 for b, 2 for c and 3 for d, so it gets 3; b reaches a and c in 1 and d
    // in 2, so it gets 2.
    const ComparisonResult r = Run({"g1,a,1", "g1,b,2", "g2,b,1", "g2,c,2", "g3,c,1", "g3,d,2"});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(LogBlock("最小連結ステップ数（大きいと調査グループ間の共通種が少ない）"),
              (std::vector<std::string>{"a 3 ", "b 2 ", "c 2 ", "d 3 "}));
}

// Items of groups that share none cannot be linked: the run stops with its
// message, keeping the cross table and the work file, in which values with
// commas stand quoted and read back whole; the log of the run before stays
// as it was.
TEST_F(OrdinationTest, UnlinkedGroupsAndQuotedValues) {
    // Written raw with CRLF so the check below compares bytes.
    WriteRaw("log.csv", "earlier run\r\n");
    const ComparisonResult r = Run(Read({"g$,i$,s", "\"g,1\",\"a,b\",1", "\"g,1\",c,2", "g2,d,1", "g2,e,2"}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "調査グループ間に共通種がありません");
    EXPECT_EQ(r.title, "  ");
    EXPECT_EQ(r.list[1], " Item, g,1, g2, 出現回数");
    EXPECT_EQ(r.list[2], "a,b,  1,  0,  1");
    EXPECT_EQ(ReadRaw("log.csv"), "earlier run\r\n");
    // Unlike a success, this failure keeps the work file. Its records hold group, item, other item
    // and code, in table order within each group: 2 items by 2 in each of 2 groups gives 8. a,b
    // (strength 1) against c (2) codes 1, and the reverse codes 3.
    ASSERT_TRUE(Exists(kComparisonWork));
    FieldReader in;
    ASSERT_TRUE(in.open(kComparisonWork));
    std::vector<std::string> f;
    std::vector<std::vector<std::string>> lines;
    while (NextRecord(in, f)) lines.push_back(f);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"g,1", "a,b", "a,b", "2"}));
    EXPECT_EQ(lines[1], (std::vector<std::string>{"g,1", "a,b", "c", "1"}));
    EXPECT_EQ(lines[2], (std::vector<std::string>{"g,1", "c", "a,b", "3"}));
    EXPECT_EQ(lines[7], (std::vector<std::string>{"g2", "e", "e", "2"}));

    // Linked, the item with the comma keeps its name in the ranking.
    const ComparisonResult ok = Run(Read({"g$,i$,s", "g1,\"a,b\",1", "g1,c,2"}));
    ASSERT_TRUE(ok.ok) << ok.message;
    const std::vector<std::string> rank = Ranking(ok);
    ASSERT_EQ(rank.size(), 2u);
    EXPECT_EQ(rank[0].rfind("c, ", 0), 0u);
    EXPECT_EQ(rank[1].rfind("a,b, ", 0), 0u);
}

// The ranking vector of a run against a NumPy run of the same iteration,
// and the dominant eigenvector of the averaged compared cells, each row
// scaled by the number of items over its compared cells.
TEST_F(OrdinationTest, EigenvectorOracle) {
    const ComparisonResult r = Run({"g1,a,3", "g1,b,1", "g1,c,2", "g2,a,5", "g2,c,9", "g2,d,1", "g3,b,2", "g3,d,2",
                                    "g3,e,7", "g4,e,1", "g4,a,4", "g4,c,4"});
    ASSERT_TRUE(r.ok) << r.message;
    // The NumPy run of the same iteration is held to 1e-9. The exact dominant eigenvector is held
    // only to 1e-7, as the iteration stops short of it.
    const std::map<std::string, double> numpy = {{"a", 0.5739495132609774},
                                                 {"b", 0.2972072439009437},
                                                 {"c", 0.5739495132609774},
                                                 {"d", 0.2972072439009437},
                                                 {"e", 0.40558552834215394}};
    const std::map<std::string, double> eigen = {{"a", 0.5739495178523938},
                                                 {"b", 0.2972072380081247},
                                                 {"c", 0.5739495178523938},
                                                 {"d", 0.2972072380081247},
                                                 {"e", 0.4055855239837505}};
    const std::vector<std::string> rank = Ranking(r);
    ASSERT_EQ(rank.size(), 5u);
    // Starts above any part of a unit vector, so the first descending check passes.
    double last = 2;
    for (const std::string& l : rank) {
        // The item name is the text before the first comma and the value the rest; no name here
        // holds a comma.
        const std::string item = l.substr(0, l.find(','));
        const double v = std::stod(l.substr(l.find(',') + 1));
        EXPECT_NEAR(v, numpy.at(item), 1e-9) << item;
        EXPECT_NEAR(v, eigen.at(item), 1e-7) << item;
        EXPECT_LE(v, last);
        last = v;
    }
}

TEST_F(OrdinationTest, Refusals) {
    // t's second record has strength null, and headerOnly has no records. rare has two items in
    // one group each, which threshold 4 drops when exclusion is on.
    const ComparisonTable t = Read({"g$,i$,s", "g1,a,1", "g1,b,null"});
    const ComparisonTable headerOnly = Read({"g$,i$,s"});
    const ComparisonTable rare = Read({"g$,i$,s", "g1,a,1", "g1,b,2"});
    struct Case {
        const ComparisonTable* table;
        std::string group, item, strength, threshold, log;
        bool exclude;
        std::string message;
    };
    // A blank group name counts as none chosen. The log may be neither the input file nor
    // temp5.tmp.
    const Case cases[] = {
        {&t, "", "i$", "s", "4", "log.csv", false,
         "調査グループ（地域）の変数を選んでください（変数リストで選んで「調査グループ（地域）」の「→」を押します）"},
        {&t, "g$", "", "s", "4", "log.csv", false,
         "対象アイテム（エサ名）の変数を選んでください（変数リストで選んで「対象アイテム（エサ名）」の「→」を押します）"},
        {&t, "g$", "i$", "", "4", "log.csv", false,
         "嗜好強度の変数を選んでください（変数リストで選んで「嗜好強度」の「→」を押します）"},
        {&t, " ", "i$", "s", "4", "log.csv", false,
         "調査グループ（地域）の変数を選んでください（変数リストで選んで「調査グループ（地域）」の「→」を押します）"},
        {&t, "g$", "x", "s", "4", "log.csv", false,
         "対象アイテム（エサ名）の変数 x は読み込んだファイルの属性変数にありません．変数リストから選び直してください"},
        {&t, "g$", "i$", "z", "4", "log.csv", false,
         "嗜好強度の変数 z は読み込んだファイルの属性変数にありません．変数リストから選び直してください"},
        {&t, "g$", "i$", "s", "four", "log.csv", true,
         "除外するアイテムの出現グループ数を半角の数値で指定してください"},
        {&t, "g$", "i$", "s", "4", "log.csv", false, "嗜好強度が数値ではありません：null（2番目のデータ）"},
        {&headerOnly, "g$", "i$", "s", "4", "log.csv", false, "比較するデータがありません"},
        {&rare, "g$", "i$", "s", "4", "log.csv", true,
         "除外の条件に合うアイテムがありません．出現グループ数の条件を小さくしてください"},
        {&t, "g$", "i$", "s", "4", "", false, "ログ保存のファイル名を指定してください"},
        {&t, "g$", "i$", "s", "4", "t.csv", false,
         "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：t.csv"},
        {&t, "g$", "i$", "s", "4", "temp5.tmp", false,
         "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：temp5.tmp"},
    };
    for (const Case& c : cases) {
        // A log of an earlier run, which no refusal touches.
        WriteRaw("log.csv", "earlier run\r\n");
        ComparisonSettings s;
        s.group = c.group;
        s.item = c.item;
        s.strength = c.strength;
        s.threshold = c.threshold;
        s.exclude = c.exclude;
        s.logFile = c.log;
        // Every refusal comes before any output: no list, the log bytes unchanged and no work file
        // left.
        const ComparisonResult r = OrdinationRun(*c.table, s, Feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.list.empty()) << c.message;
        EXPECT_EQ(ReadRaw("log.csv"), "earlier run\r\n") << c.message;
        EXPECT_FALSE(Exists(kComparisonWork)) << c.message;
    }
}

}  // namespace
}  // namespace tv
