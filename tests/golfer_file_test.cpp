// The 301-byte record, "Scores.Ran" and the key-name index.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include "harness.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "shell/run.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "ui/screen.h"

namespace {

// Checks golfer storage from the bottom up: the bytes of one encoded record, whole records read
// and written by one-based number in Scores.Ran, and the sorted key index built from that file.
// File tests run inside a Session, which writes the starting golfers and reads the bytes back
// independently of the code under test. The open data file, the index and the fault plan are
// globals, so tests close the file and clear the plan before they end. Where a test needs another
// user or a file size limit, it forks, and the child reports through its exit code.
std::string Bytes(const RecordBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(GolferRecordLayout, EncodesEveryFieldAtItsOffsetLittleEndian) {
    GolferRecord golfer;
    SetField(golfer.KeyName, "SMITHJ");
    SetField(golfer.StartDate, "01/15/2024");  // cut to 8
    SetField(golfer.FirstName, "John");
    SetField(golfer.LastName, "Smith");
    SetTotalScores(golfer, 3);
    golfer.Handicap = 14.5f;  // 0x41680000
    SetField(golfer.Mark, "*");
    Round(golfer, 1) = {-2, 85, 70.5f, 113.0f};  // 0xFFFE, 0x0055, 0x428D0000, 0x42E20000
    Round(golfer, 20) = {301, -1, 0.5f, 0.0f};   // 0x012D, 0xFFFF, 0x3F000000

    // The expected bytes are written out by hand, so a mistake made alike in encoding and decoding
    // cannot cancel itself out. The widths are 20 + 8 + 10 + 15 + 3 + 4 + 1 = 61 bytes before the
    // rounds, and twenty rounds of 12 bytes bring the total to 301.
    std::string expected;
    expected += "SMITHJ" + std::string(14, ' ');
    expected += "01/15/20";
    expected += "John      ";
    expected += "Smith          ";
    expected += " 3 ";
    // The length is passed because the literal begins with zero bytes; without it the string would
    // end before its first character.
    expected += std::string("\x00\x00\x68\x41", 4);
    expected += "*";
    expected += std::string("\xFE\xFF\x55\x00\x00\x00\x8D\x42\x00\x00\xE2\x42", 12);
    // Rounds 2 to 19 were never set, so this also pins that a new GolferRecord holds zeros in its
    // rounds.
    expected += std::string(12 * 18, '\0');
    expected += std::string("\x2D\x01\xFF\xFF\x00\x00\x00\x3F\x00\x00\x00\x00", 12);
    ASSERT_EQ(expected.size(), 301u);
    EXPECT_EQ(Bytes(EncodeRecord(golfer)), expected);

    const GolferRecord back = DecodeRecord(EncodeRecord(golfer).data());
    EXPECT_EQ(Bytes(EncodeRecord(back)), expected);
    // The 16-bit fields must come back signed: read as unsigned, FE FF would give 65534 instead of
    // -2.
    EXPECT_EQ(Round(back, 1).RoundDate, -2);
    EXPECT_EQ(Round(back, 20).Score, -1);
}

TEST(GolferRecordLayout, TotalScoresTextAndItsValue) {
    struct Case {
        long count;
        const char* text;
    };
    // The text is a sign place (blank or minus), then the digits, padded to three characters. A
    // count of 100 needs all three, so its blank is dropped, and 1000 is held at 999.
    const Case cases[] = {{0, " 0 "},  {5, " 5 "},   {20, " 20"},  {99, " 99"},
                          {-3, "-3 "}, {100, "100"}, {999, "999"}, {1000, "999"}};
    for (const Case& c : cases) {
        GolferRecord golfer;
        SetTotalScores(golfer, c.count);
        EXPECT_EQ(FieldText(golfer.TotalScores), c.text) << c.count;
        EXPECT_EQ(TotalScoresValue(golfer), c.count > 999 ? 999 : c.count) << c.count;
    }
    struct Stored {
        const char* text;
        long value;
    };
    // Reading the field back is lenient: no digits gives 0, blanks between digits are skipped, and
    // a half rounds to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    const Stored stored[] = {{"   ", 0}, {"abc", 0},  {"2.5", 2},
                             {"3.5", 4}, {"1 2", 12}, {"21 ", 21}};
    for (const Stored& s : stored) {
        GolferRecord golfer;
        SetField(golfer.TotalScores, s.text);
        EXPECT_EQ(TotalScoresValue(golfer), s.value) << s.text;
    }
}

TEST(GolferRecordLayout, TextsArePaddedAndCut) {
    GolferRecord golfer;
    SetField(golfer.KeyName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(FieldText(golfer.KeyName), "ABCDEFGHIJKLMNOPQRST");
    // FieldText keeps the padding, three letters and twelve blanks for this 15-byte field, while
    // TrimmedField drops it.
    SetField(golfer.LastName, "Lee");
    EXPECT_EQ(FieldText(golfer.LastName), "Lee            ");
    EXPECT_EQ(TrimmedField(golfer.LastName), "Lee");
}

TEST(ScoreHistoryCopies, UnpackAndPackMirrorEachOther) {
    GolferRecord golfer = MakeGolfer("A", "", "", "", {{101, 85, 70.5f, 113}, {102, 90, 71, 120}});
    // The arrays of ScoreHistory count from 1 like Round(), so the second round's slope is in
    // slopes[2]. Slot 3 has no round behind it and must be zero.
    UnpackRounds(golfer);
    EXPECT_EQ(ScoreHistory.dates[1], 101);
    EXPECT_EQ(ScoreHistory.slopes[2], 120.0f);
    EXPECT_EQ(ScoreHistory.scores[3], 0);
    // Slot 20 is the last one, so a copy loop that stops one short would be caught here. Round 1
    // is checked afterwards because packing must also bring back the slots nobody changed.
    ScoreHistory.scores[20] = 77;
    PackRounds(golfer);
    EXPECT_EQ(Round(golfer, 20).Score, 77);
    EXPECT_EQ(Round(golfer, 1).CourseRating, 70.5f);
}

// The data file, opened in a fresh directory.
class DataFile : public ::testing::Test {
  protected:
    // The open file is global and would stay open into the next test. TearDown runs before the
    // members are destroyed, so the file is closed while its Session still exists.
    void TearDown() override { CloseDataFile(); }
    Session session;
};

TEST_F(DataFile, MissingFileIsCreatedEmpty) {
    OpenDataFile();
    EXPECT_EQ(DataFileRecordCount(), 0);
    EXPECT_TRUE(session.Exists("Scores.Ran"));
}

TEST_F(DataFile, WritesAreWholeRecordsAtTheirOffsets) {
    session.WriteGolfers({MakeGolfer("AAA"), MakeGolfer("BBB")});
    OpenDataFile();
    GolferRecord golfer;
    // Record n starts at byte (n - 1) * 301, so record 2 is read from byte 301. Changing one field
    // and writing the record back must leave record 1 as it was.
    ReadRecord(2, golfer);
    EXPECT_EQ(TrimmedField(golfer.KeyName), "BBB");
    SetField(golfer.LastName, "Changed");
    WriteRecord(2, golfer);
    WriteRecord(3, MakeGolfer("CCC"));  // append
    EXPECT_EQ(DataFileRecordCount(), 3);
    const auto golfers = session.Golfers();
    ASSERT_EQ(golfers.size(), 3u);
    EXPECT_EQ(TrimmedField(golfers[0].KeyName), "AAA");
    EXPECT_EQ(TrimmedField(golfers[1].LastName), "Changed");
    EXPECT_EQ(TrimmedField(golfers[2].KeyName), "CCC");
}

TEST_F(DataFile, TrailingPartialRecordIsNeitherCountedNorLost) {
    session.WriteGolfers({MakeGolfer("AAA")});
    {
        // The inner block ends the stream's life, which flushes and closes it before OpenDataFile
        // looks at the file.
        std::ofstream out("Scores.Ran", std::ios::binary | std::ios::app);
        out << "torn";
    }
    OpenDataFile();
    // The file is 305 bytes long, and 305 / 301 gives one whole record.
    EXPECT_EQ(DataFileRecordCount(), 1);
    WriteRecord(2, MakeGolfer("BBB"));
    const std::string bytes = session.FileBytes("Scores.Ran");
    // Record 2 belongs at byte 301, where the four stray bytes were. The append has to move them
    // behind the new record, to byte 602, instead of writing over them.
    ASSERT_EQ(bytes.size(), 2u * 301 + 4);
    EXPECT_EQ(bytes.substr(301, 3), "BBB");
    EXPECT_EQ(bytes.substr(602), "torn");
}

// All the records at once, for the purge: the file's own pages where they can be mapped and
// read in ahead, the bytes read into memory where the system says it cannot, and a read error
// of either a failure naming the file, never a signal at a later touch.
TEST_F(DataFile, AllRecordsAreTheFilesWholeRecordsMappedOrReadAndAFailureNamesTheFile) {
    session.WriteGolfers({MakeGolfer("AAA"), MakeGolfer("BBB"), MakeGolfer("CCC")});
    {
        std::ofstream out("Scores.Ran", std::ios::binary | std::ios::app);
        out << "tail";  // not a record: left out
    }
    const std::string records = session.FileBytes("Scores.Ran").substr(0, 3 * 301);
    struct Case {
        const char* what;
        int mapError;  // the errno the mapping gives; 0 for none
        bool mapped;
        const char* failure;
    };
    // ENOTSUP must lead to the fallback that reads the bytes into memory, with the same three
    // records as a mapping. EIO is a real read error, so it must not be hidden by that fallback.
    const Case cases[] = {
        {"mapped", 0, true, ""},
        {"no read-ahead of a mapping on this system", ENOTSUP, false, ""},
        {"a read error", EIO, false, "Device I/O error: Scores.Ran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is opened before the plan is set, so reads made by the opening do not use up
        // call 1. The planned fault strikes once, which lets the fallback's own reads succeed
        // after ENOTSUP.
        OpenDataFile();
        // The mapping is the next read.
        FileFaults = {c.mapError == 0 ? FileFault::None : FileFault::Fail,
                      1,
                      c.mapError,
                      false,
                      0,
                      -1,
                      FileCall::Read};
        AllRecords all;
        std::string failure;
        try {
            TakeAllRecords(all);
        } catch (const ProgramFailure& thrown) {
            failure = thrown.what();
        }
        // The plan is cleared before the file is closed, so neither the closing nor the next
        // case's opening meets a planned fault.
        FileFaults = FileFaultPlan{};
        EXPECT_EQ(failure, c.failure);
        if (failure.empty()) {
            // A null mapped.bytes tells that the records were read into memory; all.bytes and
            // all.count serve both ways alike.
            EXPECT_EQ(all.mapped.bytes != nullptr, c.mapped);
            ASSERT_EQ(all.count, 3);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.bytes), records.size()),
                      records);
        }
        CloseDataFile();
    }
}

TEST_F(DataFile, AFailureNamesTheErrorAndTheFile) {
    session.WriteGolfers({MakeGolfer("AAA")});
    chmod("Scores.Ran", 0444);
    // Root may write any file, so the refusal is tried by an ordinary user in a child process.
    const pid_t child = fork();
    if (child == 0) {
        // The user is changed in the child, so the parent keeps its rights for the tests that
        // follow. The child leaves by _exit, which skips the fixture's destructors and the test
        // report that belong to the parent; code 4 means the user could not be changed.
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(4);
        try {
            OpenDataFile();
        } catch (const ProgramFailure& failure) {
            _exit(std::string(failure.what()) == "Permission denied: Scores.Ran" ? 0 : 2);
        }
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit code exists only if the child ended by itself, so a death by signal has to be ruled
    // out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: opened a read-only file for writing; 2: other text";
}

TEST_F(DataFile, ADirectoryInTheWayEndsTheWholeRunWithOneLine) {
    // A directory cannot be opened for writing. Run must turn the failure into its result instead
    // of letting the exception reach the test.
    std::filesystem::create_directory("Scores.Ran");
    const RunResult result = session.Run();
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(result.failure, "Is a directory: Scores.Ran");
}

TEST_F(DataFile, AnAppendStoppedByAFullDiskLeavesNoTornRecord) {
    session.WriteGolfers({MakeGolfer("AAA")});
    {
        std::ofstream out("Scores.Ran", std::ios::binary | std::ios::app);
        out << "tail";  // a partial record already there stays as it was
    }
    const std::string before = session.FileBytes("Scores.Ran");
    const pid_t child = fork();
    if (child == 0) {
        // Room for only part of the new record: the write stops short, then fails with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        // The limit is 401 bytes. The new record would fill bytes 301 to 601, so 100 of its bytes
        // fit before the write is refused. With SIGXFSZ ignored the refusal arrives as an error
        // instead of ending the child.
        const rlimit limit{301 + 100, 301 + 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            OpenDataFile();
            WriteRecord(2, MakeGolfer("BBB"));
        } catch (const ProgramFailure& failure) {
            _exit(std::string(failure.what()) == "File too large: Scores.Ran" ? 0 : 2);
        }
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed append was not reported as one";
    // The file must again be the same 305 bytes: nothing left of BBB, and "tail" back at byte 301,
    // although the append had to write over that place.
    EXPECT_EQ(session.FileBytes("Scores.Ran"), before);
}

TEST(DataFileFull, DiskFullEndsTheRunWithOneLine) {
    // The day's copy is taken first and the journal's write goes through; the golfer file's
    // own write finds the disk full.
    Session s;
    s.WriteGolfers({MakeGolfer("AAA")});
    const std::string before = s.FileBytes("Scores.Ran");
    OpenDataFile();
    TakeDailyCopy();
    // Writes are counted from here: the first is the journal's, the second the golfer file's. The
    // fault then stays on, so the unchanged file cannot depend on a later write getting through.
    FileFaults = {FileFault::Fail, 2, ENOSPC, true, 0, -1, FileCall::Write};
    try {
        WriteRecord(1, MakeGolfer("BBB"));
        ADD_FAILURE() << "a write to a full disk was reported as done";
    } catch (const ProgramFailure& failure) {
        EXPECT_STREQ(failure.what(), "Disk full: Scores.Ran");
    }
    // The plan is cleared first so that closing works normally. This test has no fixture, so it
    // closes the global file itself.
    FileFaults = {};
    CloseDataFile();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
}

// A named pipe in the golfer file's place, or a link to one, would show an empty club and take
// a new golfer where it is never read back: the run ends at once naming what is there.
TEST(DataFileKind, APipeInTheGolferFilesPlaceEndsTheRunWithOneLine) {
    for (const bool throughALink : {false, true}) {
        SCOPED_TRACE(throughALink ? "a link to a pipe" : "a pipe");
        Session s;
        ASSERT_EQ(mkfifo(throughALink ? "pipe" : "Scores.Ran", 0644), 0);
        if (throughALink) {
            // The failure line must name Scores.Ran here too, not the pipe the link points to.
            ASSERT_EQ(symlink("pipe", "Scores.Ran"), 0);
        }
        const RunResult result = s.Run();
        EXPECT_EQ(result.end, RunEnd::Failed);
        EXPECT_EQ(result.failure, "Scores.Ran is a named pipe (FIFO), not a file of golfers");
    }
}

// A record cut short at the end is not counted, so the welcome screen names the golfer whose
// key its bytes still hold rather than show one golfer fewer without a word.
TEST(DataFileKind, APartRecordAtTheEndIsNamedOnTheWelcomeScreen) {
    Session s;
    // The cut leaves record 1 and the first 40 bytes of record 2. The key takes 20 of those, so
    // SMITHJ can still be read although the record is not counted.
    const std::string whole = GolferFileBytes({MakeGolfer("AAA"), MakeGolfer("SMITHJ")});
    std::ofstream("Scores.Ran", std::ios::binary) << whole.substr(0, 301 + 40);
    s.Run();
    EXPECT_TRUE(Shows(
        s, 20, 1, "     Scores.Ran ends in part of a record (SMITHJ); fairlow --check names it"))
        << s.Dump();
    // Naming the part record must not change the file: the run neither trims nor completes it.
    EXPECT_EQ(s.FileBytes("Scores.Ran"), whole.substr(0, 301 + 40));
}

// The index, built from a file of the given keys in the order given.
class Index : public ::testing::Test {
  protected:
    // A key's place in the list is its record number, counted from 1, and the key is stored as the
    // last name too, so a test can tell that a whole record was loaded. The file must be written
    // before BuildKeyIndex reads it.
    void Build(std::initializer_list<const char*> keys) {
        std::vector<GolferRecord> golfers;
        for (const char* key : keys)
            golfers.push_back(MakeGolfer(key, key));
        session.WriteGolfers(golfers);
        Platform.scripted = true;
        ClearScreen();
        BuildKeyIndex();
    }
    void TearDown() override { CloseDataFile(); }
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (long pos = 1; pos <= RecordCount; ++pos)
            keys.push_back(IndexKey(pos));
        return keys;
    }
    Session session;
};

TEST_F(Index, BuildSortsByKeyAndReportsOnRowEighteen) {
    Build({"SMITHERS", "ASMITH", "SMITH", "JONES", "ZED"});
    EXPECT_EQ(RecordCount, 5);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"ASMITH", "JONES", "SMITH", "SMITHERS", "ZED"}));
    // SMITH is third in key order and also third in the file; ASMITH is first in key order but
    // second in the file, so a position and a record number cannot be mixed up unnoticed.
    EXPECT_EQ(KeyIndex[3].recordNumber, 3);
    EXPECT_EQ(KeyIndex[1].recordNumber, 2);
    EXPECT_EQ(ScreenRowText(18), std::string(19, ' ') + " 5 records have been sorted and indexed");
    EXPECT_EQ(TrimmedField(RecordBuffer.KeyName), "ZED");  // the file's last record
    EXPECT_EQ(Screen.cursorScanStart, 11);
}

TEST_F(Index, UnsignedByteOrderPutsCodePageLettersLast) {
    // Byte 0x82 is 130, above 'Z' at 90. Compared as a signed char it would be -126 and sort
    // before ABEL.
    Build({"\x82TIENNE", "ZORRO", "ABEL"});
    EXPECT_EQ(Keys(), (std::vector<std::string>{"ABEL", "ZORRO", "\x82TIENNE"}));
}

TEST_F(Index, EmptyFileReportsNoRecordsAndSearchesFail) {
    Build({});
    EXPECT_EQ(ScreenRowText(18),
              std::string(18, ' ') + "There are no records in the Scores.Ran file");
    GolferRecord golfer;
    // An empty prefix matches any key, yet with no entries there is nothing to find.
    EXPECT_FALSE(FindKeyPrefix("", golfer));
    EXPECT_FALSE(FindExactKey("A", golfer));
}

TEST_F(Index, PrefixSearchFindsTheFirstMatchInKeyOrder) {
    // The key order is ASMITH, BROWN, SMALL, SMITH, SMITHERS, SMITHSON, SMYTHE. SMITHERS comes
    // first in the file, so a search in file order would answer "SMI" wrongly.
    Build({"SMITHERS", "SMITH", "ASMITH", "SMITHSON", "SMYTHE", "BROWN", "SMALL"});
    GolferRecord golfer;
    struct Case {
        const char* prefix;
        bool found;
        const char* key;
    };
    const Case cases[] = {
        {"SMI", true, "SMITH"}, {"SMITHS", true, "SMITHSON"}, {"", true, "ASMITH"},
        {"SM", true, "SMALL"},  {"SMITHERSON", false, ""},    {"ZZZ", false, ""},
        {"AAA", false, ""},     {"smi", false, ""},
    };
    for (const Case& c : cases) {
        // Position 99 and the key UNCHANGED are planted so that a failed search can be seen to
        // leave both IndexPos and the caller's record alone.
        IndexPos = 99;
        SetField(golfer.KeyName, "UNCHANGED");
        EXPECT_EQ(FindKeyPrefix(c.prefix, golfer), c.found) << c.prefix;
        if (c.found) {
            EXPECT_EQ(TrimmedField(golfer.KeyName), c.key) << c.prefix;
            EXPECT_EQ(IndexKey(IndexPos), c.key);
        } else {
            EXPECT_EQ(IndexPos, 99) << c.prefix;
            EXPECT_EQ(TrimmedField(golfer.KeyName), "UNCHANGED") << c.prefix;
        }
    }
}

TEST_F(Index, ExactSearchComparesTrimmedKeys) {
    Build({"SMITHERS", "ASMITH", "SMITH", "ABCDEFGHIJKLMNOPQRST"});
    GolferRecord golfer;
    EXPECT_TRUE(FindExactKey("SMITH", golfer));
    EXPECT_EQ(TrimmedField(golfer.KeyName), "SMITH");
    EXPECT_EQ(IndexKey(IndexPos), "SMITH");
    EXPECT_TRUE(FindExactKey("ABCDEFGHIJKLMNOPQRST", golfer));
    // The 21-letter text agrees with a stored key in all 20 letters the field can hold. It must
    // still fail, so the searched text may not be cut to the field's width.
    EXPECT_FALSE(FindExactKey("ABCDEFGHIJKLMNOPQRSTU", golfer));
    EXPECT_FALSE(FindExactKey("SMIT", golfer));
    EXPECT_EQ(ExactKeyPosition("SMITHERS"), 4);
    // Positions start at 1, which leaves 0 free to mean not found.
    EXPECT_EQ(ExactKeyPosition("NOBODY"), 0);
}

TEST_F(Index, ExactSearchPassesLongerAndShorterKeysProbedFirst) {
    // Six keys: the halving probes SMITHERS (3), then ASMITH (1), then SMITH (2).
    Build({"ZED", "SMITHERS", "YORK", "SMITH", "XAVIER", "ASMITH"});
    GolferRecord golfer;
    ASSERT_TRUE(FindExactKey("SMITH", golfer));
    EXPECT_EQ(IndexPos, 2);
    EXPECT_EQ(TrimmedField(golfer.KeyName), "SMITH");
    // The last name is not part of the index, so it shows that record 4 was read from the file for
    // position 2.
    EXPECT_EQ(TrimmedField(golfer.LastName), "SMITH");
}

TEST_F(Index, AddedEntryTakesItsPlaceInKeyOrder) {
    Build({"CAT", "ANT", "EEL"});
    // BEE goes between ANT and CAT, ZEBRA to the end and AARDVARK to the front, each raising
    // RecordCount by one. Records 4 to 6 are not in the file; adding an entry needs just the
    // number and the key.
    AddIndexEntry(4, MakeGolfer("BEE").KeyName);
    AddIndexEntry(5, MakeGolfer("ZEBRA").KeyName);
    AddIndexEntry(6, MakeGolfer("AARDVARK").KeyName);
    EXPECT_EQ(RecordCount, 6);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"AARDVARK", "ANT", "BEE", "CAT", "EEL", "ZEBRA"}));
    // BEE entered at position 2 and AARDVARK pushed it to 3; its record number must move along
    // with it.
    EXPECT_EQ(KeyIndex[3].recordNumber, 4);
}

TEST_F(Index, EqualKeysKeepFileOrderAndBothStayIndexed) {
    Build({"TWIN", "ALPHA", "TWIN"});
    EXPECT_EQ(Keys(), (std::vector<std::string>{"ALPHA", "TWIN", "TWIN"}));
    EXPECT_EQ(KeyIndex[2].recordNumber, 1);
    EXPECT_EQ(KeyIndex[3].recordNumber, 3);
}

TEST_F(Index, LargeClubFileIsIndexedWhole) {
    std::vector<GolferRecord> golfers;
    for (int i = 0; i < 100000; ++i) {
        // 7919 shares no factor with 100000, so the remainders are the numbers 0 to 99999, once
        // each and out of order. The largest product, about 792 million, fits an int.
        golfers.push_back(MakeGolfer("G" + std::to_string((i * 7919) % 100000)));
    }
    session.WriteGolfers(golfers);
    Platform.scripted = true;
    BuildKeyIndex();
    EXPECT_EQ(RecordCount, 100000);
    for (long pos = 2; pos <= RecordCount; ++pos) {
        // The comparison is strict, which holds because no key occurs twice. It is text order, so
        // G10 comes before G2.
        ASSERT_LT(IndexKey(pos - 1), IndexKey(pos)) << pos;
    }
    GolferRecord golfer;
    EXPECT_TRUE(FindExactKey("G99999", golfer));
    EXPECT_EQ(TrimmedField(golfer.KeyName), "G99999");
    // G5000 sorts before G50000 to G50009, so the shortest match is the first one.
    EXPECT_TRUE(FindKeyPrefix("G5000", golfer));
    EXPECT_EQ(TrimmedField(golfer.KeyName), "G5000");
}

}  // namespace
