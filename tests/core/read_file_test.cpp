/*
 * Tests the entry points that read a vector, raster or either-kind file through a work copy, and
 * they only run while a WorkFileReadLock is held. Each test writes small CSV files through the
 * fixture and calls ReadVectorFile, ReadRasterFile, ReadVectorOrRasterFile or StreamRasterFile
 * with options from Options. It then checks the FileReadResult, the messages Shown, whether the
 * work file temp1.tmp is left, and what the data set holds. In these cases a successful read
 * leaves no temp1.tmp, while a failed check or a refusal after the check keeps it. A second lock
 * made while the first is alive is refused, and a read given that lock throws std::logic_error.
 */
#include "core/read_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

// One point figure with one node, its fields padded with blanks and the line ending in a comma; a
// read of it gives one figure.
const std::vector<std::string> kVector = {"vector", "pts", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5 , 105 ,"};
// One variable, h, on a 2 by 2 grid whose x and y both run from 0 to 20.
const std::vector<std::string> kRaster = {"raster",        "dem", "variables, 1", "x, 2 , 0 , 20",
                                          "y, 2 , 0 , 20", "h",   "1,2,",         "3,4"};
// A raster whose x range is empty.
const std::vector<std::string> kFlatRaster = {"raster",        "dem", "variables, 1", "x, 2 , 5 , 5",
                                              "y, 2 , 0 , 20", "h",   "1,2",          "3,4"};
// Its first field, name, is neither vector nor raster, so ReadVectorOrRasterFile refuses it and
// reports name as the type.
const std::vector<std::string> kTable = {"name,a", "p,1"};

class ReadFileTest : public testing::FileTest {
protected:
    // Every read made with these options records its progress in progress, so a test can check
    // that the read reported some.
    FileReadOptions Options(const std::string& path) {
        FileReadOptions o;
        o.path = path;
        o.progress = Watching(progress);
        return o;
    }
    std::vector<std::string> progress;
};

// The second read goes into the same d: the check rejects the circle type, and the figure of the
// first read is gone, leaving objn 0.
TEST_F(ReadFileTest, AReadLeavesNoWorkFileAndAFailedCheckKeepsIt) {
    WriteRaw("v.csv", Crlf(kVector));
    WriteRaw("bad.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x1,y1", "1,circle,p1, 1 , 5 , 105"}));
    WorkFileReadLock lock;
    VectorData d;
    EXPECT_EQ(Told(ReadVectorFile(lock, d, Options("v.csv"))), FileReadResult::Read);
    EXPECT_EQ(d.objn(), 1);
    EXPECT_FALSE(Exists("temp1.tmp"));
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(Told(ReadVectorFile(lock, d, Options("bad.csv"))), FileReadResult::CheckFailed);
    EXPECT_EQ(d.objn(), 0);
    EXPECT_TRUE(Exists("temp1.tmp"));
    ASSERT_EQ(Shown().size(), 1u);
}

// first stays alive to the end of the test, which is why second.ok() is false.
TEST_F(ReadFileTest, AReadNeedsTheLockHeld) {
    WriteRaw("v.csv", Crlf(kVector));
    WorkFileReadLock first;
    WorkFileReadLock second;  // refused: another read runs
    ASSERT_FALSE(second.ok());
    VectorData d;
    EXPECT_THROW(Told(ReadVectorFile(second, d, Options("v.csv"))), std::logic_error);
}

// The rules on the first field, before the check: one type with the usual
// words, with the caller's own words or without a word.
TEST_F(ReadFileTest, TheFirstFieldIsJudgedBeforeTheCheck) {
    WriteRaw("v.csv", Crlf(kVector));
    WriteRaw("r.csv", Crlf(kRaster));
    struct Case {
        const char* what;
        const char* file;
        std::string refusal;  // "-": OnlyType with its own words
        FileReadResult result;
        std::vector<std::string> shown;
    } cases[] = {
        {"type met", "r.csv", "-", FileReadResult::Read, {}},
        {"type missed", "v.csv", "-", FileReadResult::WrongType, {"ファイルのタイプがrasterではありません"}},
        {"own refusal with a message",
         "v.csv",
         "データファイルはrasterだけです",
         FileReadResult::WrongType,
         {"データファイルはrasterだけです"}},
        {"own refusal without a word", "v.csv", "", FileReadResult::WrongType, {}},
        {"own rule met", "r.csv", "データファイルはrasterだけです", FileReadResult::Read, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        FileReadOptions o = Options(c.file);
        // With "-", OnlyType gets only the type and its refusal message names that type; an empty
        // refusal text refuses with nothing shown.
        o.typeRefusal = c.refusal == "-" ? OnlyType("raster") : OnlyType("raster", c.refusal);
        WorkFileReadLock lock;
        RasterData d;
        EXPECT_EQ(Told(ReadRasterFile(lock, d, o)), c.result);
        EXPECT_EQ(Shown(), c.shown);
        if (c.result == FileReadResult::WrongType) {
            // Never written back as a raster.
            EXPECT_EQ(d.filetype, "vector");
            EXPECT_EQ(d.valn(), 0);
        } else {
            EXPECT_EQ(d.pixelx(), 2);
        }
    }
}

TEST_F(ReadFileTest, ARasterRefusedAfterItsCheckIsNotRead) {
    WriteRaw("flat.csv", Crlf(kFlatRaster));
    WriteRaw("r.csv", Crlf(kRaster));
    FileReadOptions o = Options("flat.csv");
    std::vector<RasterSize> asked;
    // Called with the checked size before any value is read; a non-empty text refuses the read as
    // CheckFailed and is shown as the message. kFlatRaster has xfrom and xto both 5, so it is
    // refused; r.csv runs 0 to 20, gets an empty text and is read.
    o.rasterRefusal = [&asked](const RasterSize& s) {
        asked.push_back(s);
        return s.xfrom == s.xto ? std::string("範囲が０です") : std::string();
    };
    WorkFileReadLock lock;
    RasterData d;
    EXPECT_EQ(Told(ReadRasterFile(lock, d, o)), FileReadResult::CheckFailed);
    EXPECT_EQ(d.valn(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"範囲が０です"});
    o.path = "r.csv";
    EXPECT_EQ(Told(ReadRasterFile(lock, d, o)), FileReadResult::Read);
    // Both reads reached the refusal, the second with the r.csv grid of 2 columns.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].pixelx, 2);
    EXPECT_EQ(d.valname(1), "h");
}

TEST_F(ReadFileTest, VectorOrRasterByTheFirstField) {
    WriteRaw("v.csv", Crlf(kVector));
    WriteRaw("r.csv", Crlf(kRaster));
    WriteRaw("t.csv", Crlf(kTable));
    WorkFileReadLock lock;
    VectorData v;
    RasterData r;
    std::string type;
    // type receives the first field of the file, whichever kind it names.
    ASSERT_EQ(Told(ReadVectorOrRasterFile(lock, v, r, Options("v.csv"), type)), FileReadResult::Read);
    EXPECT_EQ(type, "vector");
    EXPECT_EQ(v.objn(), 1);
    ASSERT_EQ(Told(ReadVectorOrRasterFile(lock, v, r, Options("r.csv"), type)), FileReadResult::Read);
    EXPECT_EQ(type, "raster");
    EXPECT_EQ(r.pixely(), 2);
    EXPECT_EQ(v.objn(), 0);  // the other kind is emptied
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(Exists("temp1.tmp"));

    // The refusal still sets type to the first field, name.
    EXPECT_EQ(Told(ReadVectorOrRasterFile(lock, v, r, Options("t.csv"), type)), FileReadResult::WrongType);
    EXPECT_EQ(type, "name");
    EXPECT_EQ(r.valn(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプが vector でも raster でもありません"});

    // The caller's own words for the refusal.
    messages.shown.clear();
    FileReadOptions o = Options("t.csv");
    // Returning nullopt accepts the first field; returning a text refuses the file and shows that
    // text.
    o.typeRefusal = [](const std::string& first) -> std::optional<std::string> {
        if (first == "vector" || first == "raster") return std::nullopt;
        return "表示ファイルはvectorかrasterのみです．ヘッダーをチェックしてください";
    };
    EXPECT_EQ(Told(ReadVectorOrRasterFile(lock, v, r, o, type)), FileReadResult::WrongType);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"表示ファイルはvectorかrasterのみです．ヘッダーをチェックしてください"});

    // A file that cannot be opened.
    messages.shown.clear();
    // When the file cannot be opened, type is left empty and one message is shown.
    EXPECT_EQ(Told(ReadVectorOrRasterFile(lock, v, r, Options("none.csv"), type)), FileReadResult::Failed);
    EXPECT_EQ(type, "");
    EXPECT_EQ(Shown().size(), 1u);
}

// The caller's own loop over a raster: given the checked grid and a reader at
// the start of the copy; a refusal of the check or of the loop keeps the work
// file, and the loop is not asked after a failed check.
TEST_F(ReadFileTest, AStreamedRasterGoesThroughTheSameCheck) {
    WriteRaw("r.csv", Crlf(kRaster));
    WriteRaw("v.csv", Crlf(kVector));
    WorkFileReadLock lock;
    int asked = 0;
    std::string first;
    RasterSize grid;
    // loop(answer) builds a streaming callback that counts its calls and keeps the first field and
    // the grid it was given. true ends with Done and gives Read; false stops with an empty reason
    // and gives Failed, with nothing shown and the work file kept.
    auto loop = [&](bool answer) {
        return [&, answer](FieldReader& r, const RasterSize& size) {
            ++asked;
            r.next(first);
            grid = size;
            // A loop that stops and keeps its reason to itself.
            return answer ? RunStatus::Done() : RunStatus::Stop("");
        };
    };
    EXPECT_EQ(Told(StreamRasterFile(lock, Options("r.csv"), loop(true))), FileReadResult::Read);
    EXPECT_EQ(first, "raster");
    EXPECT_EQ(grid.pixelx, 2);
    EXPECT_EQ(grid.pixely, 2);
    EXPECT_FALSE(Exists("temp1.tmp"));
    EXPECT_EQ(Told(StreamRasterFile(lock, Options("r.csv"), loop(false))), FileReadResult::Failed);
    EXPECT_TRUE(Exists("temp1.tmp"));
    EXPECT_TRUE(Shown().empty());
    // v.csv fails the raster check, so the callback is not called and asked stays at the 2 calls
    // from the r.csv reads.
    EXPECT_EQ(Told(StreamRasterFile(lock, Options("v.csv"), loop(true))), FileReadResult::CheckFailed);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Shown().size(), 1u);
    // Made while lock is still alive, so it is refused like the one in AReadNeedsTheLockHeld.
    WorkFileReadLock second;
    EXPECT_THROW(Told(StreamRasterFile(second, Options("r.csv"), loop(true))), std::logic_error);
}

}  // namespace
}  // namespace tv
