// The program's own work files: a user's file under a work name is never
// replaced or deleted, the work files of an earlier run are the program's own
// again, and the record of them survives programs ending side by side.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "core/file_common.h"
#include "core/geometry.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "core/work_record.h"

#include "tests/core/file_fixture.h"

namespace tv::testing {
namespace {

// A test with a record of its own in its folder; each EndWorkFiles() ends a
// run of the program, and the next call starts the next one.
class WorkFilesTest : public FileTest {
protected:
    void SetUp() override {
        EndWorkFiles();
        if (const char* old = std::getenv("TOVELARI_WORK_RECORD")) oldRecord_ = old;
        FileTest::SetUp();
        record_ = (dir_ / "state" / "work-files.txt").string();
        ::setenv("TOVELARI_WORK_RECORD", record_.c_str(), 1);
        fs::create_directories("data");
        fs::current_path("data");
    }
    void TearDown() override {
        EndWorkFiles();
        if (oldRecord_) ::setenv("TOVELARI_WORK_RECORD", oldRecord_->c_str(), 1);
        else ::unsetenv("TOVELARI_WORK_RECORD");
        FileTest::TearDown();
    }

    // The names of the files in the current folder.
    static std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string record_;

private:
    std::optional<std::string> oldRecord_;
};

// Every work name a window writes, in the current folder or beside a file.
const char* const kWorkNames[] = {"temp1.tmp",          "temp2.tmp",          "temp3.tmp",        "temp4.tmp",
                                  "temp5.tmp",          "temp13.tmp",         "temp14.tmp",       "temp15.tmp",
                                  "temp3.csv",          "tempA.tmp",          "tmp1.bmp",         "VectorFileSize.log",
                                  "RasterFileSize.log", "erpattern.temp.csv", kVerticalRunDump,   "temp.txt",
                                  "ログ.txt",           "photo.-BW.bmp",      "out.csv.lines.tmp"};

TEST_F(WorkFilesTest, AUsersFileOfEveryWorkNameIsNeitherReplacedNorDeleted) {
    const std::string mine = "mine\r\n";
    for (const char* name : kWorkNames) {
        WriteRaw(name, mine);
        EXPECT_FALSE(OwnWorkFile(name)) << name;
        const std::string path = WorkPath(name);
        EXPECT_NE(path, name);
        // The private name is taken by an empty file made for it.
        EXPECT_TRUE(Exists(path)) << path;
        EXPECT_EQ(ReadRaw(path), "") << path;
        // One private name per work name in a run.
        EXPECT_EQ(WorkPath(name), path) << name;
        WriteRaw(path, "work");
        RemoveWorkFile(name);
        EXPECT_FALSE(Exists(path)) << path;
        EXPECT_EQ(ReadRaw(name), mine) << name;
        // A private copy left at the end of the run goes with it.
        WriteRaw(path, "work");
    }
    EndWorkFiles();
    std::vector<std::string> names(std::begin(kWorkNames), std::end(kWorkNames));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Files(), names);
    for (const char* name : kWorkNames) EXPECT_EQ(ReadRaw(name), mine) << name;
    // The user's files are not the program's in the next run either.
    for (const char* name : kWorkNames) EXPECT_FALSE(OwnWorkFile(name)) << name;
}

TEST_F(WorkFilesTest, ALaterRunTakesTheWorkFilesAnEarlierOneLeftUnchanged) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::function<void()> between;  // what happens to "temp1.tmp" between the runs
        bool ours;                      // the second run takes it
    };
    const Case cases[] = {
        {"left as it was", [] {}, true},
        {"written over by the user", [] { WriteRaw("temp1.tmp", "user's text"); }, false},
        {"same size, later time", [] { fs::last_write_time("temp1.tmp", fs::last_write_time("temp1.tmp") + 2s); },
         false},
        {"deleted and made again",
         [] {
             fs::remove("temp1.tmp");
             WriteRaw("temp1.tmp", "work");
             fs::last_write_time("temp1.tmp", fs::last_write_time("temp1.tmp") + 2s);
         },
         false},
        {"record garbled", [this] { WriteRaw(record_, "12\tx\t/a\n\n\t\t\nzzz"); }, false},
        {"record lost", [this] { fs::remove(record_); }, false},
        // A user's text put in place with the size and the time the work
        // file had (touch -r, cp -p): a moment later, as a user does, so that
        // its change time tells it from the work file.
        {"written over in place with its size and time",
         [] {
             const fs::file_time_type was = fs::last_write_time("temp1.tmp");
             std::this_thread::sleep_for(50ms);
             WriteRaw("temp1.tmp", "mine");
             fs::last_write_time("temp1.tmp", was);
         },
         false},
        // A line of an earlier version knows size and time only.
        {"recorded by an earlier version",
         [this] {
             struct stat st;
             ASSERT_EQ(::stat("temp1.tmp", &st), 0);
             WriteRaw(record_, std::to_string(st.st_size) + "\t" +
                                   std::to_string(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec) + "\t" +
                                   fs::absolute("temp1.tmp").string() + "\n");
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = "case" + std::to_string(++n);
        fs::create_directories(folder);
        fs::current_path(folder);
        ASSERT_EQ(WorkPath("temp1.tmp"), "temp1.tmp") << c.what;
        WriteRaw("temp1.tmp", "work");
        EndWorkFiles();
        c.between();
        const std::string held = ReadRaw("temp1.tmp");
        EXPECT_EQ(OwnWorkFile("temp1.tmp"), c.ours) << c.what;
        EXPECT_EQ(WorkPath("temp1.tmp") == "temp1.tmp", c.ours) << c.what;
        RemoveWorkFile("temp1.tmp");
        EXPECT_EQ(Exists("temp1.tmp"), !c.ours) << c.what;
        if (!c.ours) {
            EXPECT_EQ(ReadRaw("temp1.tmp"), held) << c.what;
        }
        EndWorkFiles();
        fs::current_path("..");
    }
}

// The name of the record points at a user's own file, in which no line reads
// as a line of the record: it is left as it is, no lock file or new record
// appears beside it, and the program works as without a record. A record
// with one line that reads among garbled ones is still the record.
TEST_F(WorkFilesTest, ARecordNameOnAUsersFileLeavesTheFileAsItIs) {
    const std::string notes = "Call Ann at 10\r\nBuy tea\r\n";
    const fs::path record = fs::absolute("notes.txt");
    WriteRaw("notes.txt", notes);
    ::setenv("TOVELARI_WORK_RECORD", record.c_str(), 1);
    ASSERT_EQ(WorkPath("temp1.tmp"), "temp1.tmp");
    WriteRaw("temp1.tmp", "work");
    const std::string work = fs::absolute("temp1.tmp").string();
    EXPECT_FALSE(RecordWorkFiles({work}));
    EndWorkFiles();
    EXPECT_EQ(ReadRaw("notes.txt"), notes);
    EXPECT_EQ(Files(), (std::vector<std::string>{"notes.txt", "temp1.tmp"}));
    EXPECT_FALSE(OwnWorkFile("temp1.tmp"));
    EXPECT_FALSE(RecordedWorkFile(work));
    EndWorkFiles();
    EXPECT_EQ(ReadRaw("notes.txt"), notes);

    const std::string kept = fs::absolute("kept").string();
    WriteRaw("kept", "work");
    WriteRaw("notes.txt", "garbled\n4\t1\t/nowhere/gone\n");
    ASSERT_TRUE(RecordWorkFiles({kept}));
    const std::string text = ReadRaw("notes.txt");
    EXPECT_EQ(text.find("garbled"), std::string::npos);
    EXPECT_NE(text.find("\t" + kept + "\n"), std::string::npos);
    EXPECT_TRUE(RecordedWorkFile(kept));
}

// Links a user (or anyone) left beside the record, under the names the
// program might write it through: the new record is made under a fresh name
// and renamed into place, the lock is never opened through a link, so no
// file they point at is written or created, and the record never becomes a
// link.
TEST_F(WorkFilesTest, LinksBesideTheRecordAreNeverWrittenThrough) {
    struct Case {
        const char* beside;  // the name beside the record the link takes
        const char* target;  // the user's file it points at, or a name no file holds
        bool recorded;       // whether the record can still be kept
    } cases[] = {{".new", "mine.txt", true},
                 {".new", "absent.txt", true},
                 {".lock", "mine.txt", false},
                 {".lock", "absent.txt", false}};
    const std::string here = fs::current_path().string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.beside) + " -> " + c.target);
        fs::remove_all(fs::path(record_).parent_path());
        fs::create_directories(fs::path(record_).parent_path());
        WriteRaw("mine.txt", "Call Ann at 10\r\n");
        fs::remove("absent.txt");
        fs::create_symlink(here + c.target, record_ + c.beside);
        WriteRaw("work", "work");
        EXPECT_EQ(RecordWorkFiles({here + "work"}), c.recorded);
        EXPECT_EQ(ReadRaw("mine.txt"), "Call Ann at 10\r\n");
        EXPECT_FALSE(fs::exists("absent.txt"));
        EXPECT_TRUE(fs::is_symlink(record_ + c.beside));
        EXPECT_FALSE(fs::is_symlink(record_));
        EXPECT_EQ(RecordedWorkFile(here + "work"), c.recorded);
    }
}

TEST_F(WorkFilesTest, ARecordThatCannotBeKeptLeavesTheRulesAsInOneRun) {
    WriteRaw("blocker", "a file where the record's folder would be");
    ::setenv("TOVELARI_WORK_RECORD", (fs::current_path() / "blocker" / "work-files.txt").c_str(), 1);
    EXPECT_EQ(WorkPath("temp1.tmp"), "temp1.tmp");
    WriteRaw("temp1.tmp", "work");
    EndWorkFiles();
    const std::string path = WorkPath("temp1.tmp");
    EXPECT_NE(path, "temp1.tmp");
    RemoveWorkFile("temp1.tmp");
    EXPECT_EQ(ReadRaw("temp1.tmp"), "work");
}

TEST_F(WorkFilesTest, TheRecordDropsFilesGoneOrChanged) {
    using namespace std::chrono_literals;
    const std::string here = fs::current_path().string() + "/";
    for (const char* name : {"kept", "gone", "changed", "touched"}) WriteRaw(name, "work");
    ASSERT_TRUE(RecordWorkFiles({here + "kept", here + "gone", here + "changed", here + "touched"}));
    fs::remove("gone");
    WriteRaw("changed", "other");
    fs::last_write_time("touched", fs::last_write_time("touched") + 2s);
    WriteRaw("new", "work");
    ASSERT_TRUE(RecordWorkFiles({here + "new"}));
    const std::string text = ReadRaw(record_);
    for (const char* name : {"kept", "new"}) EXPECT_NE(text.find(here + name + "\n"), std::string::npos) << name;
    for (const char* name : {"gone", "changed", "touched"})
        EXPECT_EQ(text.find(here + name + "\n"), std::string::npos) << name;
    EXPECT_TRUE(RecordedWorkFile(here + "kept"));
    EXPECT_FALSE(RecordedWorkFile(here + "touched"));
}

// Programs that end at the same time each add their files to the one record.
TEST_F(WorkFilesTest, ProgramsEndingSideBySideLoseNoEntries) {
    constexpr int kPrograms = 8, kFiles = 30;
    const std::string here = fs::current_path().string() + "/";
    for (int p = 0; p < kPrograms; ++p)
        for (int f = 0; f < kFiles; ++f) WriteRaw("w" + std::to_string(p) + "_" + std::to_string(f), "work");
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int f = 0; f < kFiles; ++f)
                ok = RecordWorkFiles({here + "w" + std::to_string(p) + "_" + std::to_string(f)}) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int missing = 0;
    for (int p = 0; p < kPrograms; ++p)
        for (int f = 0; f < kFiles; ++f)
            if (!RecordedWorkFile(here + "w" + std::to_string(p) + "_" + std::to_string(f))) ++missing;
    EXPECT_EQ(missing, 0);
}

// Two programs working in one folder at the same time: a work name that one
// has taken, even while no file holds it, is not the other's, which works
// under a private name, so that neither writes over or deletes what the
// other puts there.
TEST_F(WorkFilesTest, TwoProgramsAtOnceNeverShareAWorkName) {
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other program: takes the name while no file holds it, and
        // writes its work there once the first has asked for the name too.
        char c = WorkPath("temp3.tmp") == "temp3.tmp" ? 'y' : 'n';
        if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(2);
        std::ofstream("temp3.tmp", std::ios::binary) << "other";
        if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(2);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    // The other program took the name by an empty file of it.
    EXPECT_TRUE(fs::exists("temp3.tmp"));
    EXPECT_EQ(ReadRaw("temp3.tmp"), "");
    const std::string mine = WorkPath("temp3.tmp");
    EXPECT_NE(mine, "temp3.tmp");
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    // This program's use of the name ends: the other's file stays.
    RemoveWorkFile("temp3.tmp");
    EXPECT_EQ(ReadRaw("temp3.tmp"), "other");
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    EndWorkFiles();
    // The next run: the file the other program left without a record is one
    // this program did not write; a name nobody holds is this program's.
    EXPECT_NE(WorkPath("temp3.tmp"), "temp3.tmp");
    EXPECT_EQ(WorkPath("temp4.tmp"), "temp4.tmp");
}

// A second program at work in the folder at the same time as the test's: a
// forked process that runs `step` each time the test lets it go on, answers
// with the byte the step gives, and ends its work files when told to end.
class OtherProgram {
public:
    explicit OtherProgram(const std::function<char(int)>& step) {
        if (::pipe(toParent_) != 0 || ::pipe(toChild_) != 0) return;
        pid_ = ::fork();
        if (pid_ != 0) return;
        char c = 0;
        for (int n = 1; ::read(toChild_[0], &c, 1) == 1 && c == 'g'; ++n) {
            c = step(n);
            if (::write(toParent_[1], &c, 1) != 1) ::_exit(2);
        }
        EndWorkFiles();
        ::_exit(0);
    }
    ~OtherProgram() {
        end();
        for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]}) ::close(fd);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs the next step; its answer, or 0 when the program is gone.
    char next() {
        char c = 'g';
        if (pid_ <= 0 || ::write(toChild_[1], &c, 1) != 1 || ::read(toParent_[0], &c, 1) != 1) return 0;
        return c;
    }
    // Ends the program; whether it ended well.
    bool end() {
        if (pid_ <= 0) return false;
        const char c = 'q';
        int status = 0;
        const bool ok = ::write(toChild_[1], &c, 1) == 1 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
        pid_ = 0;
        return ok;
    }

private:
    int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// However two programs are set to work in one folder, a work name is one
// program's alone: the second to ask for a name that the first has taken,
// while no file but the empty one taking it holds it, works under a private
// name, and what the first writes there stays. Neither the record nor its
// lock file need be shared, usable or reached by one path.
TEST_F(WorkFilesTest, AWorkNameIsOneProgramsAloneHoweverTheProgramsAreSet) {
    const fs::path data = fs::current_path();
    const std::string record = record_;
    struct Case {
        const char* what;
        std::function<void()> both;   // the setting of both programs
        std::function<void()> other;  // what the other program's setting adds
        const char* folder;           // the folder as the other program names it
    };
    const Case cases[] = {
        {"one record", [] {}, [] {}, "data"},
        {"a record each", [] {},
         [&] { ::setenv("TOVELARI_WORK_RECORD", (data.parent_path() / "other" / "work-files.txt").c_str(), 1); },
         "data"},
        {"the folder through a link", [] {}, [] {}, "alias"},
        {"the record's name on a user's file",
         [&] {
             WriteRaw((data.parent_path() / "notes.txt").string(), "Call Ann at 10\r\n");
             ::setenv("TOVELARI_WORK_RECORD", (data.parent_path() / "notes.txt").c_str(), 1);
         },
         [] {}, "data"},
        {"a link planted as the lock file",
         [&] {
             WriteRaw((data.parent_path() / "mine.txt").string(), "mine");
             fs::create_symlink(data.parent_path() / "mine.txt", record + ".lock");
         },
         [] {}, "data"},
        {"a lock file of mode 000",
         [&] {
             WriteRaw(record + ".lock", "");
             fs::permissions(record + ".lock", fs::perms::none);
         },
         [] {}, "data"},
        {"a record whose folder cannot be made",
         [&] {
             WriteRaw((data.parent_path() / "blocker").string(), "a file");
             ::setenv("TOVELARI_WORK_RECORD", (data.parent_path() / "blocker" / "work-files.txt").c_str(), 1);
         },
         [] {}, "data"},
    };
    fs::create_directory_symlink(data, data.parent_path() / "alias");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("TOVELARI_WORK_RECORD", record_.c_str(), 1);
        fs::remove_all(fs::path(record_).parent_path());
        fs::create_directories(fs::path(record_).parent_path());
        c.both();
        const std::string theirs = (data.parent_path() / c.folder / "temp3.tmp").string();
        OtherProgram other([&](int step) {
            if (step == 1) {
                c.other();
                return WorkPath(theirs) == theirs ? 'y' : 'n';
            }
            std::ofstream(theirs, std::ios::binary) << "other";
            return 'w';
        });
        ASSERT_EQ(other.next(), 'y');
        const std::string mine = WorkPath("temp3.tmp");
        EXPECT_NE(mine, "temp3.tmp");
        ASSERT_EQ(other.next(), 'w');
        WriteRaw(mine, "mine");
        RemoveWorkFile("temp3.tmp");
        EXPECT_FALSE(Exists(mine));
        EXPECT_EQ(ReadRaw("temp3.tmp"), "other");
        EXPECT_TRUE(other.end());
        EndWorkFiles();
        EXPECT_EQ(ReadRaw("temp3.tmp"), "other");
        fs::remove("temp3.tmp");
        fs::remove(fs::path(record_ + ".lock"));
    }
}

// A work file that an earlier run left is taken by one of two programs that
// find it at once; the other works under a private name.
TEST_F(WorkFilesTest, AWorkFileLeftByAnEarlierRunIsTakenByOneProgram) {
    ASSERT_EQ(WorkPath("temp3.tmp"), "temp3.tmp");
    WriteRaw("temp3.tmp", "left");
    EndWorkFiles();
    OtherProgram other([](int step) {
        if (step == 1) return WorkPath("temp3.tmp") == "temp3.tmp" ? 'y' : 'n';
        std::ofstream("temp3.tmp", std::ios::binary) << "other";
        return 'w';
    });
    ASSERT_EQ(other.next(), 'y');
    EXPECT_NE(WorkPath("temp3.tmp"), "temp3.tmp");
    ASSERT_EQ(other.next(), 'w');
    RemoveWorkFile("temp3.tmp");
    EXPECT_EQ(ReadRaw("temp3.tmp"), "other");
    EXPECT_TRUE(other.end());
    // Ended, the other program leaves the file to the next one.
    EndWorkFiles();
    EXPECT_EQ(WorkPath("temp3.tmp"), "temp3.tmp");
}

// A program that deletes its work file gives the name back: another may take
// it then, and the first, asking again, works under a private name and
// leaves what the other wrote.
TEST_F(WorkFilesTest, ANameGivenBackIsTheNextProgramsToTake) {
    ASSERT_EQ(WorkPath("temp1.tmp"), "temp1.tmp");
    WriteRaw("temp1.tmp", "read");
    RemoveWorkFile("temp1.tmp");
    OtherProgram other([](int) {
        if (WorkPath("temp1.tmp") != "temp1.tmp") return 'n';
        std::ofstream("temp1.tmp", std::ios::binary) << "other";
        return 'y';
    });
    ASSERT_EQ(other.next(), 'y');
    const std::string mine = WorkPath("temp1.tmp");
    EXPECT_NE(mine, "temp1.tmp");
    WriteRaw(mine, "mine");
    RemoveWorkFile("temp1.tmp");
    EXPECT_EQ(ReadRaw("temp1.tmp"), "other");
    EXPECT_TRUE(other.end());
}

// A name taken and never written leaves no file once the program ends, and
// no line in the record.
TEST_F(WorkFilesTest, ANameTakenButNeverWrittenLeavesNothing) {
    ASSERT_EQ(WorkPath("temp5.tmp"), "temp5.tmp");
    ASSERT_EQ(WorkPath("temp4.tmp"), "temp4.tmp");
    WriteRaw("temp4.tmp", "work");
    EndWorkFiles();
    EXPECT_EQ(Files(), std::vector<std::string>{"temp4.tmp"});
    EXPECT_EQ(ReadRaw(record_).find("temp5.tmp"), std::string::npos);
    EXPECT_EQ(WorkPath("temp5.tmp"), "temp5.tmp");
    EXPECT_EQ(WorkPath("temp4.tmp"), "temp4.tmp");
}

// A read of a file the checker refuses, in one run and again in the next: the
// second works through "temp1.tmp" as the first did, and its log names it.
TEST_F(WorkFilesTest, ASecondRunReadsThroughTheFirstRunsWorkFile) {
    WriteRaw("bad.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5"}));
    for (int run = 1; run <= 3; ++run) {
        WorkFileReadLock lock;
        VectorData d;
        FileReadOptions o;
        o.path = "bad.csv";
        EXPECT_EQ(ReadVectorFile(lock, d, o).result, FileReadResult::CheckFailed) << run;
        EXPECT_EQ(ReadUtf8(kVectorLog).rfind("Filename: temp1.tmp\r\n", 0), 0u) << run;
        EndWorkFiles();
        EXPECT_EQ(Files(), (std::vector<std::string>{"VectorFileSize.log", "bad.csv", "temp1.tmp"})) << run;
    }
    // A sound read in a later run deletes both.
    WriteRaw("v.csv", Crlf({"vector", "pts", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5 , 105"}));
    WorkFileReadLock lock;
    VectorData d;
    FileReadOptions o;
    o.path = "v.csv";
    EXPECT_TRUE(ReadVectorFile(lock, d, o).ok);
    EndWorkFiles();
    EXPECT_EQ(Files(), (std::vector<std::string>{"bad.csv", "v.csv"}));
}

// The checkers' logs held by a user's files: no read replaces or deletes
// them; a failed read logs under a private name, which goes at the end.
TEST_F(WorkFilesTest, TheCheckersLogsOfAUserStay) {
    const std::string mine = "mine\r\n";
    WriteRaw("v.csv", Crlf({"vector", "pts", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5 , 105"}));
    WriteRaw("badv.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5"}));
    WriteRaw("r.csv", Crlf({"raster", "r", "variables, 1", "x, 2 , 0 , 20", "y, 1 , 100 , 110", "a", "1,2"}));
    WriteRaw("badr.csv", Crlf({"raster", "r", "variables, 1", "x, 2 , 0 , 20", "y, 1 , 100 , 110", "a", "1"}));
    struct Case {
        const char* file;
        bool raster, sound;
    };
    const Case cases[] = {
        {"v.csv", false, true}, {"badv.csv", false, false}, {"v.csv", false, true},
        {"r.csv", true, true},  {"badr.csv", true, false},  {"r.csv", true, true},
    };
    WriteRaw(kVectorLog, mine);
    WriteRaw(kRasterLog, mine);
    for (const Case& c : cases) {
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = c.file;
        VectorData v;
        RasterData r;
        const FileReadStatus st = c.raster ? ReadRasterFile(lock, r, o) : ReadVectorFile(lock, v, o);
        EXPECT_EQ(st.ok, c.sound) << c.file;
        const std::string log = WorkPath(c.raster ? kRasterLog : kVectorLog);
        EXPECT_EQ(!ReadRaw(log).empty(), !c.sound) << c.file;
        if (!c.sound) {
            EXPECT_NE(ReadUtf8(log).find("Filename: "), std::string::npos) << c.file;
        }
        EXPECT_EQ(ReadRaw(kVectorLog), mine) << c.file;
        EXPECT_EQ(ReadRaw(kRasterLog), mine) << c.file;
    }
    EndWorkFiles();
    EXPECT_EQ(Files(), (std::vector<std::string>{"RasterFileSize.log", "VectorFileSize.log", "badr.csv", "badv.csv",
                                                 "r.csv", "v.csv"}));
}

TEST_F(WorkFilesTest, TheDumpOfAVerticalRunLeavesAUsersFileOfItsName) {
    WriteRaw(kVerticalRunDump, "mine");
    FaultRing ring;
    ring.x = {0, 0};
    ring.y = {0, 1};
    EXPECT_TRUE(WriteVerticalRunDump(ring));
    EXPECT_EQ(ReadRaw(kVerticalRunDump), "mine");
    EXPECT_NE(ReadRaw(WorkPath(kVerticalRunDump)).find("cnode&"), std::string::npos);
}

}  // namespace
}  // namespace tv::testing
