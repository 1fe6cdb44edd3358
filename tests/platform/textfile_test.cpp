#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tv_text_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(Encoding, ShiftJisRoundTrip) {
    const std::string utf8 = "標高,土地利用$,ｶﾅ,①,－～";
    std::string sjis = Utf8ToSjis(utf8);
    EXPECT_NE(sjis, utf8);
    EXPECT_EQ(SjisToUtf8(sjis), utf8);
    EXPECT_EQ(Utf8ToSjis("abc,1.5"), "abc,1.5");
    EXPECT_EQ(Utf8ToSjis("\xF0\x9F\x98\x80"), "?");  // no Shift_JIS form
}

// Bytes that are not Shift_JIS come back as they were, never as "?": a text
// saved as UTF-8, a lead byte without its trail byte, unassigned codes.
TEST(Encoding, BytesThatAreNotShiftJisComeBackUnchanged) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 text", "日本語,地点１"},
        {"lead byte at the end", "P\x81"},
        {"lead byte before a blank", "\x81 x"},
        {"unassigned lead bytes", "\xEF\x40\xFD\xFE\xFF"},
        {"codes of one character written otherwise", "\xED\x40\x87\x90\xFA\x4A"},
        {"Korean saved as UTF-8", "한국"},
        {"every high byte",
         [] {
             std::string s;
             for (int b = 0x80; b <= 0xFF; ++b) s.push_back(static_cast<char>(b));
             return s;
         }()},
        {"Shift_JIS around a broken byte", Utf8ToSjis("標高") + "\x81" + Utf8ToSjis("ｶﾅ")},
    };
    for (const Case& c : cases) {
        const std::string utf8 = SjisToUtf8(c.bytes);
        EXPECT_EQ(utf8.find('?'), std::string::npos) << c.what;
        EXPECT_EQ(Utf8ToSjis(utf8), c.bytes) << c.what;
        // Twice through the program's texts, as a file read, written, read.
        EXPECT_EQ(Utf8ToSjis(SjisToUtf8(Utf8ToSjis(utf8))), c.bytes) << c.what;
    }
    // The good characters around a broken byte are still read as themselves.
    EXPECT_EQ(SjisToUtf8(Utf8ToSjis("標高") + "\x81").substr(0, 6), "標高");
}

TEST_F(TextFileTest, ReaderTakesEveryLineEnd) {
    std::ofstream(dir / "a.csv", std::ios::binary) << "a\r\nb\nc\rd";
    TextReader r((dir / "a.csv").string());
    std::vector<std::string> lines;
    std::string l;
    while (r.readLine(l)) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(TextFileTest, ReaderConvertsShiftJisAndKeepsEmptyLines) {
    std::ofstream(dir / "j.csv", std::ios::binary) << Utf8ToSjis("vector,説明\r\n\r\n点$\r\n");
    TextReader r((dir / "j.csv").string());
    std::vector<std::string> lines;
    std::string l;
    while (r.readLine(l)) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"vector,説明", "", "点$"}));
}

TEST_F(TextFileTest, WriterReplacesTheTargetOnlyOnCommit) {
    fs::path t = dir / "out.csv";
    std::ofstream(t, std::ios::binary) << "old";
    {
        TextWriter w(t.string());
        w.writeLine("新しい");
        // Abandoned: the target keeps its text and no work file stays.
    }
    EXPECT_EQ(slurp(t), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    TextWriter w(t.string());
    w.writeLine("新しい");
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(slurp(t), Utf8ToSjis("新しい") + "\r\n");
}

// Writers committed together replace every target or none. A target that
// becomes a folder after its writer opened makes its rename fail: the targets
// replaced before it get their old text back, a target that was new is gone
// again, and no work file or link of the program stays in the folder.
TEST_F(TextFileTest, WritersCommittedTogetherReplaceEveryTargetOrNone) {
    struct Case {
        const char* what;
        std::vector<const char*> old;  // the targets' texts before, "" for none
        int blocked;                   // the target that turns into a folder, -1 for none
        int refused;                   // the target that is read-only from the start, -1 for none
    };
    const Case cases[] = {
        {"all written", {"old a", "", "old c"}, -1, -1},
        {"the last rename fails", {"old a", "", "old c"}, 2, -1},
        {"the middle rename fails", {"old a", "old b", ""}, 1, -1},
        {"one target refused at its open", {"old a", "old b"}, -1, 1},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::size_t n = c.old.size();
        std::vector<fs::path> paths;
        for (std::size_t i = 0; i < n; ++i) {
            paths.push_back(dir / (std::string(1, static_cast<char>('a' + i)) + ".csv"));
            if (*c.old[i]) std::ofstream(paths[i], std::ios::binary) << c.old[i];
        }
        if (c.refused >= 0) fs::permissions(paths[static_cast<std::size_t>(c.refused)], fs::perms(0444));
        std::vector<TextWriter> writers(n);
        std::vector<TextWriter*> all;
        for (std::size_t i = 0; i < n; ++i) {
            writers[i].open(paths[i].string());
            writers[i].write("new " + std::to_string(i));
            all.push_back(&writers[i]);
        }
        if (c.blocked >= 0) {
            const fs::path b = paths[static_cast<std::size_t>(c.blocked)];
            fs::remove(b);
            fs::create_directories(b);
            std::ofstream(b / "inside.txt") << "x";
        }
        const bool allGood = c.blocked < 0 && c.refused < 0;
        EXPECT_EQ(CommitAll(all), allGood) << c.what;
        std::size_t expectedFiles = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (static_cast<int>(i) == c.blocked) {
                EXPECT_TRUE(fs::is_directory(paths[i])) << c.what;
                ++expectedFiles;
            } else if (allGood) {
                EXPECT_EQ(slurp(paths[i]), "new " + std::to_string(i)) << c.what << " " << i;
                ++expectedFiles;
            } else if (*c.old[i]) {
                EXPECT_EQ(slurp(paths[i]), c.old[i]) << c.what << " " << i;
                ++expectedFiles;
            } else {
                EXPECT_FALSE(fs::exists(paths[i])) << c.what << " " << i;
            }
        }
        EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())),
                  expectedFiles)
            << c.what;
    }
}

bool Replace(const fs::path& p, const std::string& text) {
    TextWriter w(p.string());
    if (!w.isOpen()) return false;
    w.write(text);
    return w.commit();
}

// Replacing a file keeps what the file was besides its text: its permission
// bits, and a symbolic link stays a link to the file that gets the text.
TEST_F(TextFileTest, ReplacementKeepsModeAndLinks) {
    for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
        const fs::path t = dir / "mode.csv";
        std::ofstream(t) << "old";
        fs::permissions(t, mode);
        ASSERT_TRUE(Replace(t, "new"));
        EXPECT_EQ(fs::status(t).permissions(), mode) << static_cast<int>(mode);
        fs::remove(t);
    }
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "real.csv") << "old";
    fs::create_symlink(fs::path("sub") / "real.csv", dir / "link.csv");
    fs::create_symlink(dir / "sub" / "real.csv", dir / "abs.csv");
    fs::create_symlink("missing.csv", dir / "dangling.csv");
    ASSERT_TRUE(Replace(dir / "link.csv", "via link"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(slurp(dir / "sub" / "real.csv"), "via link");
    ASSERT_TRUE(Replace(dir / "abs.csv", "via absolute link"));
    EXPECT_TRUE(fs::is_symlink(dir / "abs.csv"));
    EXPECT_EQ(slurp(dir / "sub" / "real.csv"), "via absolute link");
    ASSERT_TRUE(Replace(dir / "dangling.csv", "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.csv"));
    EXPECT_EQ(slurp(dir / "missing.csv"), "made");
    // No work file stays behind in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 1);
}

// A read-only file, or one that the user may not write, is not replaced.
TEST_F(TextFileTest, ReplacementRefusesFilesTheUserMayNotWrite) {
    const fs::path ro = dir / "readonly.csv";
    std::ofstream(ro) << "keep";
    fs::permissions(ro, fs::perms(0444));
    EXPECT_FALSE(Replace(ro, "new"));
    EXPECT_EQ(slurp(ro), "keep");
    // A folder of the name is refused at once, not at the rename.
    fs::create_directories(dir / "folder.csv");
    TextWriter folder((dir / "folder.csv").string());
    EXPECT_FALSE(folder.isOpen());

    // Someone else's file: as the administrator, try it as an ordinary user.
    const fs::path theirs = dir / "theirs.csv";
    std::ofstream(theirs) << "keep";
    fs::permissions(theirs, fs::perms(0644));
    fs::permissions(dir, fs::perms(0777));
    if (::geteuid() == 0) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::_exit(Replace(theirs, "new") ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        std::ofstream(dir / "mine.csv") << "x";
        EXPECT_TRUE(Replace(dir / "mine.csv", "y"));
    }
    EXPECT_EQ(slurp(theirs), "keep");
}

// The longest names a folder takes (255 bytes: 80 kanji and ".csv" come to
// 244) are written as well as read.
TEST_F(TextFileTest, LongestNamesAreWritten) {
    std::string kanji;
    for (int i = 0; i < 80; ++i) kanji += "地";
    for (const std::string& name : {kanji + ".csv", std::string(251, 'a') + ".csv"}) {
        const fs::path t = dir / name;
        std::ofstream(t) << "old";
        ASSERT_TRUE(Replace(t, "new")) << name.size();
        EXPECT_EQ(slurp(t), "new");
        ASSERT_TRUE(Replace(dir / ("n" + name.substr(1)), "made")) << name.size();
    }
}

TEST_F(TextFileTest, WriterIntoAMissingFolderFails) {
    TextWriter w((dir / "no" / "out.csv").string());
    EXPECT_FALSE(w.isOpen());
    w.writeLine("x");
    EXPECT_FALSE(w.commit());
}

TEST_F(TextFileTest, JoinedPathAtTheRootOpensTheSameFile) {
    EXPECT_EQ(JoinPath("/", "x.csv"), "//x.csv");
    std::ofstream(dir / "x.csv") << "1";
    EXPECT_TRUE(FileExists(JoinPath(dir.string() + "/", "x.csv")));
}

}  // namespace
}  // namespace tv
