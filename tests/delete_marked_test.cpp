// Deleting marked golfers: the confirmation, the log of dropped golfers, the new golfer file in
// key order, the screen texts, and the club kept whole through crashes, failures and left-overs.
#include "reports/delete_marked.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "reports/purge_files.h"
#include "store/data_file.h"
#include "store/file_check.h"
#include "store/file_replacement.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "text/blank_bytes.h"
#include "text/number_text.h"
#include "ui/screen.h"

namespace {

using namespace keys;

GolferRecord Marked(GolferRecord golfer) {
    golfer.Mark[0] = '*';
    return golfer;
}

std::vector<std::string> KeysOf(const std::vector<GolferRecord>& golfers) {
    std::vector<std::string> keys;
    for (const GolferRecord& golfer : golfers)
        keys.push_back(TrimmedField(golfer.KeyName));
    return keys;
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The score and course rating of rounds never entered, as the log writes them.
std::string ZeroPairs(int rounds) {
    std::string pairs;
    for (int k = 0; k < rounds; ++k)
        pairs += ",0,0";
    return pairs;
}

// The inside of a framed row (columns 2 to 79), trailing blanks removed.
std::string Inside(const Session& s, int row) {
    return TrimTrailingBlanks(s.Row(row).substr(1, 78));
}

// The welcome key, choice 6, Enter at the confirmation, the key after "Press any key".
void QueuePurge(Session& s) {
    s.Keys({Any, "6", Enter, Any});
}

// Five golfers out of key order, two of them marked, with rounds and handicaps to carry over.
std::vector<GolferRecord> Club() {
    GolferRecord watson =
        MakeGolfer("WATSON", "Watson", "Tom", "04/01/23", {{415, 80, 71.5f, 125}});
    watson.Handicap = 9.5f;
    GolferRecord miller =
        Marked(MakeGolfer("MILLER", "Miller", "Ann", "02/11/22", {{301, 95, 70.0f, 113}}));
    miller.Handicap = 22.1f;
    return {watson,
            MakeGolfer("ADAMS", "Adams", "Bob", "01/05/24",
                       {{501, 88, 70.5f, 120}, {412, 90, 71.2f, 118}}),
            miller, MakeGolfer("BROWN", "Brown", "Cy", "12/12/23"),
            Marked(MakeGolfer("CLARK", "Clark", "Di", "06/30/21"))};
}

// The kept golfers of Club(), in key order, byte for byte as they stood.
std::vector<GolferRecord> KeptOfClub() {
    const std::vector<GolferRecord> club = Club();
    return {club[1], club[3], club[0]};
}

// ---- The log of dropped golfers ----

TEST(DeletedLog, LineOfTheSmithExampleHas47FieldsByteForByte) {
    GolferRecord smith =
        Marked(MakeGolfer("SMITHJ", "Smith", "John", "01/15/24",
                          {{315, 85, 70.5f, 113}, {308, 88, 71.2f, 125}, {301, 90, 70.0f, 118}}));
    smith.Handicap = 14.5f;
    ASSERT_EQ(FieldText(smith.TotalScores), " 3 ");
    Session s;
    s.WriteGolfers({MakeGolfer("JONES"), smith});
    QueuePurge(s);
    s.Run();

    std::string expected =
        "\"SMITHJ              \",\"01/15/24\",\"Smith          \",\"John      \","
        "\"*\",14.5,\" 3 \",85,70.5,88,71.2,90,70";
    expected += ZeroPairs(17) + "\r\n";
    EXPECT_EQ(s.FileBytes("DELETED.seq"), expected);
    EXPECT_EQ(KeysOf(s.Golfers()), std::vector<std::string>{"JONES"});
}

TEST(DeletedLog, TextsAreWrittenAsStoredAndNumbersWithoutBlanks) {
    GolferRecord odd = Marked(MakeGolfer("Q\"UOTE", "O'Neil, Jr", "", "", {{1, -3, 0.5f, 0}}));
    odd.Handicap = -2.5f;
    SetField(odd.TotalScores, "100");
    EXPECT_EQ(DeletedLine(odd),
              "\"Q\"UOTE              \",\"        \",\"O'Neil, Jr     \","
              "\"          \",\"*\",-2.5,\"100\",-3,.5" +
                  ZeroPairs(19) + "\r\n");
}

TEST(DeletedLog, AControlByteInAFieldIsWrittenAsABlankSoTheLineIsOneGolfer) {
    GolferRecord damaged = Marked(MakeGolfer("CR\rLF\nX", "Tab\tBell\a", "Del\x7f"));
    damaged.StartDate[0] = '\0';
    EXPECT_EQ(DeletedLine(damaged),
              "\"CR LF X             \",\"        \",\"Tab Bell       \","
              "\"Del       \",\"*\",0,\" 0 \"" +
                  ZeroPairs(20) + "\r\n");
    // Bytes from 128 on are letters of the code page and stay.
    const GolferRecord accented = Marked(MakeGolfer("M\x81LLER"));
    EXPECT_EQ(DeletedLine(accented).substr(0, 9), "\"M\x81LLER  ");
}

// The line written the plain way, field by field, as the reference for the log's own.
std::string PlainDeletedLine(const GolferRecord& g) {
    std::string line;
    const auto text = [&line](std::string_view field) {
        line += '"';
        for (const char ch : field)
            line += PrintsAsBlank(static_cast<unsigned char>(ch)) ? ' ' : ch;
        line += "\",";
    };
    text(FieldText(g.KeyName));
    text(FieldText(g.StartDate));
    text(FieldText(g.LastName));
    text(FieldText(g.FirstName));
    text(FieldText(g.Mark));
    line += SingleDigits(g.Handicap) + ",";
    text(FieldText(g.TotalScores));
    for (const RoundEntry& round : g.Rounds)
        line += IntegerDigits(round.Score) + "," + SingleDigits(round.CourseRating) + ",";
    line.back() = '\r';
    return line + "\n";
}

// Golfers whose rounds take the scores and course ratings given, in turn.
std::vector<GolferRecord> GolfersWith(const std::vector<std::int16_t>& scores,
                                      const std::vector<float>& ratings) {
    std::vector<GolferRecord> golfers;
    for (std::size_t at = 0; at < std::max(scores.size(), ratings.size()); at += RoundsPerRecord) {
        GolferRecord g = Marked(MakeGolfer("G" + std::to_string(at), "Last", "First", "01/02/24"));
        for (std::size_t k = 0; k < RoundsPerRecord; ++k) {
            if (at + k < scores.size())
                g.Rounds[k].Score = scores[at + k];
            if (at + k < ratings.size())
                g.Rounds[k].CourseRating = ratings[at + k];
        }
        g.Handicap = ratings.empty() ? 0.0f : ratings[at % ratings.size()];
        golfers.push_back(g);
    }
    return golfers;
}

std::vector<GolferRecord> GolfersWithTexts(const std::vector<std::string>& texts) {
    std::vector<GolferRecord> golfers;
    for (const std::string& t : texts) {
        GolferRecord g = Marked(MakeGolfer(t, t, t, t));
        SetField(g.TotalScores, t);
        golfers.push_back(g);
    }
    return golfers;
}

TEST(DeletedLog, LinesOfManyGolfersAreTheFieldsWrittenOneByOne) {
    std::vector<std::int16_t> everyScore;
    for (int score = -32768; score <= 32767; score += 7)
        everyScore.push_back(static_cast<std::int16_t>(score));
    std::vector<float> manyRatings;  // more distinct values than the log keeps digits for
    for (int i = 0; i < 5000; ++i)
        manyRatings.push_back(static_cast<float>(i) * 0.37f - 600.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<GolferRecord> golfers;
    };
    const Case cases[] = {
        {"scores at the edges of their digits",
         GolfersWith({-32768, -32767, -1000, -999, -100, -99, -10,  -9,   -1,    0,
                      1,      9,      10,    99,   100,  999, 1000, 9999, 10000, 32767},
                     {})},
        {"every seventh score", GolfersWith(everyScore, {})},
        {"ratings of every written form",
         GolfersWith(
             {}, {0.0f, -0.0f,        70.5f,        0.5f,          -2.5f,   16.799999f,    99.95f,
                  1e7f, -1.234567e7f, 1.234567e-7f, -1.234567e-7f, 1e-40f,  3.4028235e38f, nan,
                  -nan, inf,          -inf,         113.0f,        0.0001f, 123456.7f})},
        {"more distinct ratings than are kept", GolfersWith({}, manyRatings)},
        {"the same ratings again after others took their places",
         GolfersWith({},
                     [&] {
                         std::vector<float> again(manyRatings.begin(), manyRatings.begin() + 2000);
                         again.insert(again.end(), manyRatings.begin(), manyRatings.begin() + 2000);
                         return again;
                     }())},
        {"control bytes and code page letters in every text",
         GolfersWithTexts({std::string("\0\x01\x1f ~", 5), "\x7f\x80\xff\r\n", "\t\"Q\",\x1b[",
                           std::string(20, '\x7f'), std::string(20, '\x81'), ""})},
    };
    for (const Case& c : cases) {
        DeletedLog log;
        std::string expected;
        for (const GolferRecord& golfer : c.golfers) {
            // Decoded as the purge decodes a dropped golfer: the head, then the rounds.
            const RecordBytes bytes = EncodeRecord(golfer);
            GolferRecord decoded;
            DecodeRecordHead(bytes.data(), decoded);
            DecodeRecordRounds(bytes.data(), decoded);
            AddDeletedLine(log, decoded);
            expected += PlainDeletedLine(golfer);
            ASSERT_EQ(DeletedLine(golfer), PlainDeletedLine(golfer)) << c.what;
        }
        EXPECT_EQ(log.pending, expected) << c.what;
    }
}

TEST(DeletedLog, TwoRunsAppendAndTheFirstRunsLinesStayInFront) {
    Session s;
    s.WriteGolfers(Club());
    QueuePurge(s);
    s.Run();
    const std::vector<GolferRecord> club = Club();
    const std::string firstRun = DeletedLine(club[4]) + DeletedLine(club[2]);  // CLARK, MILLER
    ASSERT_EQ(s.FileBytes("DELETED.seq"), firstRun);

    std::vector<GolferRecord> left = s.Golfers();  // ADAMS, BROWN, WATSON
    left[1] = Marked(left[1]);
    s.WriteGolfers(left);
    QueuePurge(s);
    s.Run();
    EXPECT_EQ(s.FileBytes("DELETED.seq"), firstRun + DeletedLine(left[1]));
    EXPECT_EQ(KeysOf(s.Golfers()), (std::vector<std::string>{"ADAMS", "WATSON"}));
}

TEST(DeletedLog, ALineTornByACrashIsEndedBeforeNewLinesGoAfterIt) {
    const std::string earlier = "\"EARLIER\"\r\n";
    struct Case {
        std::string before;
        std::string joint;  // what ends the torn line
    };
    const Case cases[] = {
        {earlier + "\"TORN", "\r\n"}, {earlier + "\"TORN\"\r", "\n"}, {earlier, ""}};
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        WriteFile("DELETED.seq", c.before);
        QueuePurge(s);
        s.Run();
        const std::vector<GolferRecord> club = Club();
        EXPECT_EQ(s.FileBytes("DELETED.seq"),
                  c.before + c.joint + DeletedLine(club[4]) + DeletedLine(club[2]));
    }
}

// ---- The purge ----

TEST(DeleteMarked, NoGolferMarkedRewritesTheSameGolfersInKeyOrder) {
    Session s;
    std::vector<GolferRecord> club = Club();
    club[2].Mark[0] = ' ';
    club[4].Mark[0] = ' ';
    s.WriteGolfers(club);
    s.Keys({Any, "6", Enter});
    s.Run();
    EXPECT_EQ(s.FileBytes("Scores.Ran"),
              GolferFileBytes({club[1], club[3], club[4], club[2], club[0]}));
    EXPECT_TRUE(s.Exists("DELETED.seq"));
    EXPECT_EQ(s.FileBytes("DELETED.seq"), "");
    EXPECT_EQ(Inside(s, 8), std::string(18, ' ') + "Putting 0 records in DELETED.seq") << s.Dump();
    EXPECT_EQ(Inside(s, 10), std::string(18, ' ') + "Scores.Ran now contains 5 records");
    EXPECT_EQ(Inside(s, 18), std::string(18, ' ') + " 5 records have been sorted and indexed");
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
    EXPECT_FALSE(s.Exists("Scores.Bak"));
}

TEST(DeleteMarked, EveryGolferMarkedLeavesAnEmptyFile) {
    Session s;
    std::vector<GolferRecord> club = Club();
    for (GolferRecord& golfer : club)
        golfer = Marked(golfer);
    s.WriteGolfers(club);
    s.Keys({Any, "6", Enter});
    s.Run();
    EXPECT_TRUE(s.Exists("Scores.Ran"));
    EXPECT_EQ(s.FileBytes("Scores.Ran"), "");
    EXPECT_EQ(Inside(s, 8), std::string(18, ' ') + "Putting 5 records in DELETED.seq") << s.Dump();
    EXPECT_EQ(Inside(s, 10), std::string(18, ' ') + "Scores.Ran now contains 0 records");
    EXPECT_EQ(Inside(s, 18), std::string(17, ' ') + "There are no records in the Scores.Ran file");
    std::string expectedLog;
    for (int i : {1, 3, 4, 2, 0})
        expectedLog += DeletedLine(club[static_cast<std::size_t>(i)]);
    EXPECT_EQ(s.FileBytes("DELETED.seq"), expectedLog);
    EXPECT_EQ(RecordCount, 0);
}

TEST(DeleteMarked, AnEmptyFileExaminesNothingAndStillSwaps) {
    Session s;
    s.Keys({Any, "6", Enter});
    s.Run();
    EXPECT_EQ(Inside(s, 6), "") << s.Dump();
    EXPECT_EQ(Inside(s, 8), std::string(18, ' ') + "Putting 0 records in DELETED.seq");
    EXPECT_EQ(Inside(s, 10), std::string(18, ' ') + "Scores.Ran now contains 0 records");
    EXPECT_EQ(Inside(s, 18), std::string(17, ' ') + "There are no records in the Scores.Ran file");
    EXPECT_TRUE(s.Exists("Scores.Ran"));
    EXPECT_EQ(s.FileBytes("Scores.Ran"), "");
    EXPECT_EQ(s.FileBytes("DELETED.seq"), "");
    EXPECT_TRUE(s.Exists("DELETED.seq"));
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
    EXPECT_FALSE(s.Exists("Scores.Bak"));
}

TEST(DeleteMarked, AMixKeepsTheUnmarkedInKeyOrderAndCountsOnTheScreen) {
    // 59 golfers written in descending key order; two of them marked.
    std::vector<GolferRecord> club;
    for (int i = 59; i >= 1; --i) {
        GolferRecord golfer =
            MakeGolfer("G" + std::to_string(100 + i), "Last", "First", "03/07/24",
                       {{i, 70 + i % 20, 70.0f + static_cast<float>(i) / 10, 113}});
        golfer.Handicap = static_cast<float>(i) / 4;
        if (i == 7 || i == 40)
            golfer = Marked(golfer);
        club.push_back(golfer);
    }
    Session s;
    s.WriteGolfers(club);
    s.Keys({Any, "6", Enter});
    s.Run();

    EXPECT_EQ(Inside(s, 6), std::string(18, ' ') + "Checking Record Number: 59") << s.Dump();
    EXPECT_EQ(Inside(s, 8), std::string(18, ' ') + "Putting 2 records in DELETED.seq");
    EXPECT_EQ(Inside(s, 10), std::string(18, ' ') + "Scores.Ran now contains 57 records");
    EXPECT_EQ(Inside(s, 18), std::string(18, ' ') + " 57 records have been sorted and indexed");
    EXPECT_EQ(s.Text(23), std::string(26, ' ') + "Press any key to continue...");

    std::vector<GolferRecord> kept;
    for (auto golfer = club.rbegin(); golfer != club.rend(); ++golfer) {
        if (golfer->Mark[0] != '*')
            kept.push_back(*golfer);
    }
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(kept));
    // Dropped in the order met: key order.
    EXPECT_EQ(s.FileBytes("DELETED.seq"), DeletedLine(club[52]) + DeletedLine(club[19]));
    EXPECT_EQ(WorkKey, "G159");
    EXPECT_EQ(WorkLastName, "Last");
    EXPECT_EQ(RecordCount, 57);

    // The key after "Press any key" goes back to the main menu with the new count.
    s.Key(Any).Run();
    const std::string count = "There are currently 57 records in the file ";
    EXPECT_EQ(s.At(4, 20, count), count);
}

TEST(DeleteMarked, GolfersSharingAKeyAreEachKeptOrDroppedOnce) {
    // A file made elsewhere: two SMITHs kept, one SMITH marked, and a golfer between them.
    const GolferRecord ann = MakeGolfer("SMITH", "Smith", "Ann");
    const GolferRecord bob = MakeGolfer("SMITH", "Smith", "Bob");
    const GolferRecord cy = Marked(MakeGolfer("SMITH", "Smith", "Cy"));
    const GolferRecord jones = MakeGolfer("JONES", "Jones", "Dee");
    Session s;
    s.WriteGolfers({ann, cy, jones, bob});
    QueuePurge(s);
    s.Run();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes({jones, ann, bob}));
    EXPECT_EQ(s.FileBytes("DELETED.seq"), DeletedLine(cy));
}

TEST(DeleteMarked, APartialRecordAtTheEndOfTheFileIsCarriedOver) {
    Session s;
    s.WriteGolfers(Club());
    WriteFile("Scores.Ran", s.FileBytes("Scores.Ran") + "torn tail");
    QueuePurge(s);
    s.Run();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(KeptOfClub()) + "torn tail");
}

TEST(DeleteMarked, ALinkedGolferFileIsReplacedWhereItPointsAndTheLinkStays) {
    Session s;
    std::filesystem::create_directory("club");
    s.WriteGolfers(Club());
    std::filesystem::rename("Scores.Ran", "club/golfers.dat");
    std::filesystem::create_symlink("club/golfers.dat", "Scores.Ran");
    QueuePurge(s);
    const RunResult result = s.Run();
    ASSERT_EQ(result.end, RunEnd::ScriptEnded) << result.failure;
    EXPECT_TRUE(std::filesystem::is_symlink("Scores.Ran"));
    EXPECT_EQ(std::filesystem::read_symlink("Scores.Ran"), "club/golfers.dat");
    EXPECT_EQ(s.FileBytes("club/golfers.dat"), GolferFileBytes(KeptOfClub()));
    EXPECT_EQ(s.FileBytes("DELETED.seq"), DeletedLine(Club()[4]) + DeletedLine(Club()[2]));
    for (const char* name : {"GolfFILT.DAT", "Scores.Bak", "Purge.Int"}) {
        EXPECT_FALSE(s.Exists(name)) << name;
        EXPECT_FALSE(s.Exists(std::string("club/") + name)) << name;
    }
}

// The index after a purge is made from the golfers it kept: the new file is not read back, and
// the index, the record in memory and the screen are what reading the file would have given.
TEST(DeleteMarked, TheNewIndexComesFromTheKeptGolfersWithoutReadingTheNewFile) {
    struct Case {
        const char* name;
        std::vector<GolferRecord> golfers;
        std::string tail;  // a partial record after the golfers
    };
    std::vector<GolferRecord> allMarked = Club();
    for (GolferRecord& golfer : allMarked)
        golfer = Marked(golfer);
    std::vector<GolferRecord> noneMarked = Club();
    for (GolferRecord& golfer : noneMarked)
        golfer.Mark[0] = ' ';
    const std::vector<GolferRecord> sharedKey = {
        MakeGolfer("SMITH", "Smith", "Ann"), Marked(MakeGolfer("SMITH", "Smith", "Cy")),
        MakeGolfer("JONES", "Jones", "Dee"), MakeGolfer("SMITH", "Smith", "Bob")};
    const std::vector<Case> cases = {
        {"two of five marked", Club(), ""},
        {"none marked", noneMarked, ""},
        {"all marked", allMarked, ""},
        {"a key shared", sharedKey, ""},
        {"a partial record at the end", Club(), "torn tail"},
        {"no golfers", {}, ""},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(c.golfers);
        WriteFile("Scores.Ran", s.FileBytes("Scores.Ran") + c.tail);
        s.Keys({Any, "6", Enter});
        const long readsBefore = DataFileReadCount();
        s.Run();
        // The start-up's index and the purge's one read of the club, nothing after.
        const long golfers = static_cast<long>(c.golfers.size());
        EXPECT_EQ(DataFileReadCount() - readsBefore, 2 * golfers) << c.name;
        const std::vector<IndexEntry> index(KeyIndex.begin() + 1,
                                            KeyIndex.begin() + RecordCount + 1);
        const RecordBytes record = EncodeRecord(RecordBuffer);
        const std::string screen = s.ScreenText();

        CloseDataFile();
        BuildKeyIndex();
        ASSERT_EQ(RecordCount, static_cast<long>(index.size())) << c.name;
        for (long pos = 1; pos <= RecordCount; ++pos) {
            const IndexEntry& built = KeyIndex[static_cast<std::size_t>(pos)];
            const IndexEntry& kept = index[static_cast<std::size_t>(pos - 1)];
            EXPECT_EQ(kept.recordNumber, built.recordNumber) << c.name << " " << pos;
            EXPECT_EQ(kept.keyName, built.keyName) << c.name << " " << pos;
        }
        EXPECT_EQ(record, EncodeRecord(RecordBuffer)) << c.name;
        EXPECT_EQ(screen, s.ScreenText()) << c.name;
        CloseDataFile();
    }
}

// ---- The confirmation ----

TEST(DeleteMarkedConfirmation, ShowsTheTitleAndAnEmptyBox) {
    Session s;
    s.WriteGolfers(Club());
    s.Keys({Any, "D"});
    s.Run();
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║          F I L T E R   R E C O R D S           ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                       ┌─────────────────────────────┐                        ║
║                       │                             │                        ║
║                       └─────────────────────────────┘                        ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
}

TEST(DeleteMarkedConfirmation, EscLeavesEveryFileUntouched) {
    Session s;
    s.WriteGolfers(Club());
    WriteFile("DELETED.seq", "\"EARLIER\"\r\n");
    const std::string before = s.FileBytes("Scores.Ran");
    s.Keys({Any, "6", Esc});
    const RunResult result = s.Run();
    EXPECT_EQ(result.end, RunEnd::ScriptEnded);
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    EXPECT_EQ(s.FileBytes("DELETED.seq"), "\"EARLIER\"\r\n");
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
    EXPECT_FALSE(s.Exists("Scores.Bak"));
    const std::string count = "There are currently 5 records in the file ";
    EXPECT_EQ(s.At(4, 20, count), count) << s.Dump();

    Session fresh;  // Esc creates no log either
    fresh.Keys({Any, "6", Esc});
    fresh.Run();
    EXPECT_FALSE(fresh.Exists("DELETED.seq"));
}

TEST(DeleteMarkedConfirmation, OtherKeysAreIgnored) {
    Session s;
    s.WriteGolfers(Club());
    const std::string before = s.FileBytes("Scores.Ran");
    s.Keys({Any, "6", "Y", "N", " ", "7", F1, PgDn, Backspace});
    s.Run();
    EXPECT_EQ(s.At(2, 27, "F I L T E R   R E C O R D S"), "F I L T E R   R E C O R D S");
    EXPECT_EQ(Utf8(s.Row(8).substr(24, 31)), "│" + std::string(29, ' ') + "│");
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    EXPECT_FALSE(s.Exists("DELETED.seq"));

    s.Keys({Any, "6", "N", "Y", Enter, Any});
    s.Run();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(KeptOfClub()));
}

// ---- Left-overs, crashes and failures ----

std::string WithoutLeadingBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// Without an intent record nothing but working files was touched: beside the club they go,
// and the welcome screen says so; without "Scores.Ran" nothing proves them whole, so Fairlow
// refuses to start in one line naming them and changes nothing.
TEST(PurgeLeftOvers, StartUpRemovesWhatAnInterruptedPurgeLeftOrRefusesWithoutTheClub) {
    const std::string club = GolferFileBytes(Club());
    const std::string kept = GolferFileBytes(KeptOfClub());
    const std::string notDeleted =
        "A deletion of marked records did not finish; no golfer was deleted";
    struct Case {
        const char* what;
        std::map<std::string, std::string> before;  // name -> bytes; a missing name is absent
        std::string message;                        // row 20 of the welcome screen, or the refusal
    };
    const Case cases[] = {
        {"a stale new file beside the club",
         {{"Scores.Ran", club}, {"GolfFILT.DAT", kept.substr(0, 400)}},
         notDeleted},
        {"a stale backup beside the club",
         {{"Scores.Ran", kept}, {"Scores.Bak", club}},
         "Scores.Bak, left by an earlier deletion, was removed"},
        {"all three",
         {{"Scores.Ran", kept}, {"Scores.Bak", club}, {"GolfFILT.DAT", "junk"}},
         notDeleted},
        {"the club only under the backup name",
         {{"Scores.Bak", club}, {"GolfFILT.DAT", kept.substr(0, 400)}},
         "Scores.Ran is missing and Scores.Bak and GolfFILT.DAT cannot be proven whole; Fairlow "
         "does not start (see the guide)"},
        {"the golfers only under the new file's name",
         {{"GolfFILT.DAT", kept}},
         "Scores.Ran is missing and GolfFILT.DAT cannot be proven whole; Fairlow does not start "
         "(see the guide)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        for (const auto& [name, bytes] : c.before)
            WriteFile(name, bytes);
        const RunResult result = s.Run();  // start-up to the welcome screen
        if (!c.before.contains("Scores.Ran")) {
            EXPECT_EQ(result.end, RunEnd::Failed);
            EXPECT_EQ(result.failure, c.message);
            for (const auto& [name, bytes] : c.before)
                EXPECT_EQ(s.FileBytes(name), bytes) << name;
            EXPECT_FALSE(s.Exists("Scores.Ran"));
            continue;
        }
        EXPECT_EQ(s.FileBytes("Scores.Ran"), c.before.at("Scores.Ran"));
        EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
        EXPECT_FALSE(s.Exists("Scores.Bak"));
        EXPECT_EQ(WithoutLeadingBlanks(s.Text(20)), c.message) << s.Dump();
    }
}

TEST(PurgeLeftOvers, APurgeNeverAppendsToAStaleNewFile) {
    // Left-overs that appear after start-up: the purge itself removes them.
    Session s;
    s.WriteGolfers(Club());
    s.RunScreen("", [&] {
        WriteFile("GolfFILT.DAT", GolferFileBytes(Club()));
        WriteFile("Scores.Bak", "old");
        Platform.scriptKeys = {Enter, Any};
        DeleteMarked(RecordBuffer);
    });
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(KeptOfClub()));
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
    EXPECT_FALSE(s.Exists("Scores.Bak"));
}

// The working files that a settled purge, or a start-up after any crash, never leaves.
void ExpectNoWorkingFile(const Session& s) {
    for (const char* name : {"GolfFILT.DAT", "Scores.Bak", "Purge.Int", "Scores.Jnl"})
        EXPECT_FALSE(s.Exists(name)) << name;
}

// The two states the club and the log may be in after a purge of Club() and a restart.
enum class PurgeState { NotDone, Done, Broken };

const std::string EarlierLog = "\"EARLIER\"\r\n";

std::string PurgeLines() {
    const std::vector<GolferRecord> club = Club();
    return DeletedLine(club[4]) + DeletedLine(club[2]);  // CLARK, MILLER: key order
}

PurgeState StateOfPurge(const Session& s) {
    const std::string club = s.FileBytes("Scores.Ran");
    const std::string log = s.FileBytes("DELETED.seq");
    if (club == GolferFileBytes(Club()) && log == EarlierLog)
        return PurgeState::NotDone;
    if (club == GolferFileBytes(KeptOfClub()) && log == EarlierLog + PurgeLines())
        return PurgeState::Done;
    return PurgeState::Broken;
}

const char* const CompletedLine = "An interrupted deletion of marked records was completed";
const char* const UndoneLine = "An interrupted deletion of marked records was undone";
const char* const NotDeletedLine =
    "A deletion of marked records did not finish; no golfer was deleted";

// A purge that ends after a step as a crash would, the state a restart leaves, and the line it
// says on row 20 of the welcome screen ("" for none).
struct CrashCase {
    PurgeStep step;
    PurgeState afterRestart;
    const char* message;
};

// Club() and a log of one earlier line, then a purge in a child process that ends after the step
// as a crash would.
void CrashPurgeOfClubAfter(Session& s, PurgeStep step) {
    s.WriteGolfers(Club());
    WriteFile("DELETED.seq", EarlierLog);
    const ChildEnd crash = RunInChild(s, [&] {
        PurgeCrashAfterStep = step;
        QueuePurge(s);
    });
    ASSERT_EQ(crash.exitCode, PurgeCrashExitCode) << crash.failure;
}

TEST(PurgeCrash, AtEveryStepTheRestartFindsThePurgeDoneOrNotDoneAndSaysWhichItDid) {
    using Case = CrashCase;
    const Case cases[] = {
        {FilterFileCreated, PurgeState::NotDone, NotDeletedLine},
        {FilterRecordsWritten, PurgeState::NotDone, NotDeletedLine},
        {FilterFileFlushed, PurgeState::NotDone, NotDeletedLine},
        {IntentWritten, PurgeState::NotDone, UndoneLine},
        {DeletedLogFlushed, PurgeState::NotDone, UndoneLine},
        {BackupLinked, PurgeState::NotDone, UndoneLine},
        {FilterFileRenamed, PurgeState::Done, CompletedLine},
        {PurgeSettled, PurgeState::Done, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("crash after step " + std::to_string(c.step));
        Session s;
        ASSERT_NO_FATAL_FAILURE(CrashPurgeOfClubAfter(s, c.step));

        // A copy of the folder (new inode numbers) is put right as the folder itself is.
        {
            Session copy;
            CopyFolderFiles(s.Dir(), copy.Dir());
            copy.Run();
            EXPECT_EQ(StateOfPurge(copy), c.afterRestart) << "in the copy";
            EXPECT_EQ(WithoutLeadingBlanks(copy.Text(20)), c.message) << copy.Dump();
            ExpectNoWorkingFile(copy);
        }

        // The restart: start-up only, up to the welcome screen's wait.
        s.Run();
        EXPECT_EQ(StateOfPurge(s), c.afterRestart);
        EXPECT_EQ(WithoutLeadingBlanks(s.Text(20)), c.message) << s.Dump();
        EXPECT_TRUE(Shows(s, 18, 20, " 5 records") || Shows(s, 18, 20, " 3 records"));
        ExpectNoWorkingFile(s);

        // The purge run again to its end: each dropped golfer is in the log once.
        QueuePurge(s);
        s.Run();
        EXPECT_EQ(StateOfPurge(s), PurgeState::Done);
        ExpectNoWorkingFile(s);
    }
}

// A club of several chunks of the purge's work (some 4,096 index positions each, more of them
// than are under way at once), out of key order, every seventh and every thirteenth marked.
std::vector<GolferRecord> ChunkedClub() {
    std::vector<GolferRecord> golfers;
    for (int i = 0; i < 21000; ++i) {
        const int key = (i * 7919) % 21000;
        GolferRecord golfer = MakeGolfer(
            "K" + std::to_string(100000 + key), "Last" + std::to_string(key % 97),
            "First" + std::to_string(key % 31), "01/02/24",
            {{static_cast<std::int16_t>(300 + key % 50), static_cast<std::int16_t>(70 + key % 30),
              70.0f + static_cast<float>(key % 9) / 10.0f, 113.0f + static_cast<float>(key % 20)}});
        golfer.Handicap = static_cast<float>(key % 250) / 10.0f;
        golfers.push_back(i % 7 == 0 || i % 13 == 0 ? Marked(golfer) : golfer);
    }
    return golfers;
}

// Everything a purge leaves: the files, the screen, the record buffer, the working texts and
// the index.
struct PurgeLeft {
    std::string club, log, screen;
    RecordBytes record{};
    std::string workKey, workLast, workFirst, workDate;
    long indexPos = 0;
    std::vector<long> recordNumbers;
    bool operator==(const PurgeLeft&) const = default;
};

PurgeLeft PurgeOf(const std::vector<GolferRecord>& golfers, bool alone) {
    Session s;
    s.WriteGolfers(golfers);
    PurgeWithoutHelperThreads = alone;
    s.Keys({Any, "6", Enter});
    s.Run();
    PurgeWithoutHelperThreads = false;
    PurgeLeft left;
    left.club = s.FileBytes("Scores.Ran");
    left.log = s.FileBytes("DELETED.seq");
    left.screen = s.ScreenText();
    left.record = EncodeRecord(RecordBuffer);
    left.workKey = WorkKey;
    left.workLast = WorkLastName;
    left.workFirst = WorkFirstName;
    left.workDate = WorkDate;
    left.indexPos = IndexPos;
    for (long pos = 1; pos <= RecordCount; ++pos)
        left.recordNumbers.push_back(KeyIndex[static_cast<std::size_t>(pos)].recordNumber);
    CloseDataFile();
    return left;
}

// The golfers are taken on a helper thread while the program's thread writes; where no thread
// can be started the same steps run on the program's thread. Both leave the club purged in key
// order and everything else alike.
TEST(DeleteMarked, WithHelperThreadsOrWithoutTheClubOfManyChunksIsPurgedAlike) {
    const std::vector<GolferRecord> golfers = ChunkedClub();
    std::vector<GolferRecord> byKey = golfers;
    std::sort(byKey.begin(), byKey.end(),
              [](const GolferRecord& a, const GolferRecord& b) { return a.KeyName < b.KeyName; });
    std::vector<GolferRecord> kept;
    std::string lines;
    for (const GolferRecord& golfer : byKey) {
        if (golfer.Mark[0] == '*') {
            lines += DeletedLine(golfer);
        } else {
            kept.push_back(golfer);
        }
    }
    const PurgeLeft helped = PurgeOf(golfers, false);
    EXPECT_EQ(helped.club, GolferFileBytes(kept));
    EXPECT_EQ(helped.log, lines);
    EXPECT_EQ(helped.recordNumbers.size(), kept.size());
    EXPECT_EQ(TrimmedField(RecordBuffer.KeyName), TrimmedField(byKey.back().KeyName));
    const PurgeLeft alone = PurgeOf(golfers, true);
    EXPECT_TRUE(alone == helped) << alone.screen << helped.screen;
}

// An index that names a record past the file's end, as no screen leaves it, met in a later
// chunk: the purge ends the run with one line, with or without its helper threads, and the
// club and the log are as they were.
TEST(DeleteMarked, ARecordPastTheEndInALaterChunkFailsAndLeavesTheClubAsItWas) {
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "alone" : "with helper threads");
        Session s;
        s.WriteGolfers(ChunkedClub());
        WriteFile("DELETED.seq", EarlierLog);
        const std::string club = s.FileBytes("Scores.Ran");
        std::string failure;
        s.Keys({Enter, Any});
        PurgeWithoutHelperThreads = alone;
        s.RunScreen("", [&] {
            KeyIndex[9000].recordNumber = RecordCount + 5;
            try {
                DeleteMarked(RecordBuffer);
            } catch (const ProgramFailure& thrown) {
                failure = thrown.what();
            }
        });
        PurgeWithoutHelperThreads = false;
        EXPECT_EQ(failure, "Bad record number: Scores.Ran");
        EXPECT_EQ(s.FileBytes("Scores.Ran"), club);
        EXPECT_EQ(s.FileBytes("DELETED.seq"), EarlierLog);
        for (const char* name : {"GolfFILT.DAT", "Scores.Bak", "Purge.Int"})
            EXPECT_FALSE(s.Exists(name)) << name;
    }
}

// The intent record as an earlier version wrote it: magic "FLPURGE2" and every proof by the
// word mix, the lengths as they are.
void RewriteIntentAsTheEarlierVersionWroteIt(const Session& s) {
    std::string bytes = s.FileBytes("Purge.Int");
    ASSERT_EQ(bytes.size(), 96u);
    const auto wordMix = [](const std::string& text) {
        return ProofOfBytes(text.data(), text.size(), ChecksumKind::WordMix).checksum;
    };
    const auto put = [&](std::size_t at, std::uint64_t value) {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    };
    std::memcpy(bytes.data(), "FLPURGE2", 8);
    put(16, wordMix(GolferFileBytes(Club())));
    put(32, wordMix(GolferFileBytes(KeptOfClub())));
    put(64, wordMix(EarlierLog));  // the log's last line before the purge
    put(80, wordMix(PurgeLines()));
    put(88, ContentChecksum(bytes.data(), 88));
    WriteFile("Purge.Int", bytes);
}

// Known answers of the word mix, as the earlier version computed them: a change it left cut
// short is proven by them.
TEST(PurgeCrash, TheEarlierVersionsWordMixIsTheOneItWrote) {
    struct Case {
        std::string bytes;
        std::uint64_t checksum;
    };
    const Case cases[] = {
        {"", 0xaf63bd49fd1c5dbbULL},         {"a", 0xfcbe3d1b3637bd0dULL},
        {"12345678", 0x397f28cab4b565a4ULL}, {"123456789", 0x412fc33d53e151b0ULL},
        {EarlierLog, 0x57f96cc1e15b6b81ULL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProofOfBytes(c.bytes.data(), c.bytes.size(), ChecksumKind::WordMix).checksum,
                  c.checksum)
            << c.bytes;
    }
    // Taken in pieces that split a word, as a file read block by block.
    RunningChecksum pieces(ChecksumKind::WordMix);
    AddToChecksum(pieces, "1234", 4);
    AddToChecksum(pieces, "56789", 5);
    EXPECT_EQ(ProofOf(pieces).checksum, 0x412fc33d53e151b0ULL);
    EXPECT_EQ(ProofOf(pieces).length, 9);
}

// A purge an earlier version left cut short is settled by its own proofs, both ways.
TEST(PurgeCrash, AnIntentRecordOfTheEarlierVersionIsStillSettled) {
    using Case = CrashCase;
    const Case cases[] = {
        {IntentWritten, PurgeState::NotDone, UndoneLine},
        {FilterFileRenamed, PurgeState::Done, CompletedLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("crash after step " + std::to_string(c.step));
        Session s;
        ASSERT_NO_FATAL_FAILURE(CrashPurgeOfClubAfter(s, c.step));
        RewriteIntentAsTheEarlierVersionWroteIt(s);
        s.Run();
        EXPECT_EQ(StateOfPurge(s), c.afterRestart);
        EXPECT_EQ(WithoutLeadingBlanks(s.Text(20)), c.message) << s.Dump();
        ExpectNoWorkingFile(s);
    }
}

// Every file call of a purge in turn is where the process dies: killed before the call acts,
// or (for a write) after half its bytes are written, the rest lost as in a power cut.
TEST(PurgeCrash, AKillAtAnyFileCallLeavesThePurgeDoneOrNotDoneWithNoBrokenLine) {
    for (const FileFault fault : {FileFault::Crash, FileFault::Tear}) {
        int done = 0;
        int notDone = 0;
        for (long call = 1;; ++call) {
            SCOPED_TRACE(std::string(fault == FileFault::Crash ? "kill" : "tear") +
                         " at file call " + std::to_string(call));
            Session s;
            s.SkipFlushes();
            s.WriteGolfers(Club());
            WriteFile("DELETED.seq", EarlierLog);
            const ChildEnd end = RunInChild(s, [&] {
                s.Faults({fault, call, 0, false, 0});
                QueuePurge(s);
            });
            if (end.exitCode == 0)
                break;  // the purge ran to its end before the chosen call
            ASSERT_EQ(end.exitCode, 128 + SIGKILL) << end.failure;
            s.Run();
            const PurgeState state = StateOfPurge(s);
            ASSERT_NE(state, PurgeState::Broken) << s.FileBytes("DELETED.seq");
            (state == PurgeState::Done ? done : notDone) += 1;
            ExpectNoWorkingFile(s);
            QueuePurge(s);
            s.Run();
            EXPECT_EQ(StateOfPurge(s), PurgeState::Done);
            ASSERT_LT(call, 200) << "the purge never ran to its end";
        }
        // Kills came both before and after the new file went in.
        EXPECT_GT(done, 0);
        EXPECT_GT(notDone, 0);
    }
}

// A club large enough that the new file goes out in several blocks and the log lines in one
// large write: each write in turn is torn half-way, and the restart finds the purge done (the
// marked golfers gone, each logged once) or not done (the club and the log as they were).
TEST(PurgeCrash, ALargeClubTornAtEveryWriteIsDoneOrNotDone) {
    std::vector<GolferRecord> club;
    std::string kept;
    std::string lines;
    for (int i = 0; i < 10000; ++i) {
        GolferRecord golfer = MakeGolfer("G" + std::to_string(100000 + i), "Last", "First",
                                         "03/07/24", {{i % 500, 70 + i % 30, 71.5f, 120}});
        if (i % 10 == 3) {
            golfer = Marked(golfer);
            lines += DeletedLine(golfer);
        } else {
            kept += GolferFileBytes({golfer});
        }
        club.push_back(golfer);
    }
    const std::string old = GolferFileBytes(club);
    int done = 0;
    int notDone = 0;
    for (long write = 1;; ++write) {
        SCOPED_TRACE("tear at write " + std::to_string(write));
        Session s;
        s.SkipFlushes();
        s.WriteGolfers(club);
        WriteFile("DELETED.seq", EarlierLog);
        const ChildEnd end = RunInChild(s, [&] {
            s.Faults({FileFault::Tear, write, 0, false, 0, -1, FileCall::Write, true});
            QueuePurge(s);
        });
        if (end.exitCode == 0)
            break;
        ASSERT_EQ(end.exitCode, 128 + SIGKILL) << end.failure;
        s.Run();
        const std::string now = s.FileBytes("Scores.Ran");
        const std::string log = s.FileBytes("DELETED.seq");
        if (now == kept) {
            EXPECT_EQ(log, EarlierLog + lines);
            ++done;
        } else {
            EXPECT_EQ(now, old);
            EXPECT_EQ(log, EarlierLog);
            ++notDone;
        }
        ExpectNoWorkingFile(s);
        ASSERT_LT(write, 100) << "the purge never ran to its end";
    }
    EXPECT_GT(notDone, 3);  // the day's copy, the new file's blocks, the log, the intent record
    EXPECT_EQ(done, 0);     // no write comes after the new file is in
}

TEST(PurgeCrash, ALinkedGolferFileIsPutRightBesideItsTarget) {
    for (const PurgeStep step : {DeletedLogFlushed, FilterFileRenamed}) {
        SCOPED_TRACE(step);
        Session s;
        std::filesystem::create_directory("club");
        s.WriteGolfers(Club());
        std::filesystem::rename("Scores.Ran", "club/golfers.dat");
        std::filesystem::create_symlink("../" + s.Dir().filename().string() + "/club/golfers.dat",
                                        "Scores.Ran");
        const ChildEnd crash = RunInChild(s, [&] {
            PurgeCrashAfterStep = step;
            QueuePurge(s);
        });
        ASSERT_EQ(crash.exitCode, PurgeCrashExitCode) << crash.failure;
        ASSERT_TRUE(s.Exists("club/Purge.Int"));
        s.Run();
        EXPECT_TRUE(std::filesystem::is_symlink("Scores.Ran"));
        EXPECT_EQ(s.FileBytes("club/golfers.dat"), step == DeletedLogFlushed
                                                       ? GolferFileBytes(Club())
                                                       : GolferFileBytes(KeptOfClub()));
        EXPECT_FALSE(s.Exists("club/Purge.Int"));
        EXPECT_FALSE(s.Exists("club/GolfFILT.DAT"));
        EXPECT_FALSE(s.Exists("club/Scores.Bak"));
    }
}

// A purge cut short, then "Scores.Ran" moved away by hand: a working file that the intent
// record proves to be the old club (or the new one, with the log holding the new lines) is put
// back under the name, the purge undone (or completed), and the welcome screen says so.
TEST(PurgeCrash, AMissingGolferFileIsPutBackOnlyFromAWorkingFileProvenWhole) {
    using Case = CrashCase;
    const Case cases[] = {
        {BackupLinked, PurgeState::NotDone,
         "Scores.Ran was put back from Scores.Bak; the deletion was undone"},
        {DeletedLogFlushed, PurgeState::Done,
         "Scores.Ran was put back from GolfFILT.DAT; the deletion was completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Session s;
        ASSERT_NO_FATAL_FAILURE(CrashPurgeOfClubAfter(s, c.step));
        std::filesystem::remove("Scores.Ran");
        const RunResult restart = s.Run();
        EXPECT_EQ(restart.end, RunEnd::ScriptEnded) << restart.failure;
        EXPECT_EQ(StateOfPurge(s), c.afterRestart);
        EXPECT_EQ(WithoutLeadingBlanks(s.Text(20)), c.message) << s.Dump();
        ExpectNoWorkingFile(s);
    }
    // Both working files changed after the crash: nothing proves them, so nothing is taken.
    Session s;
    ASSERT_NO_FATAL_FAILURE(CrashPurgeOfClubAfter(s, BackupLinked));
    std::filesystem::remove("Scores.Ran");
    const std::string filter = s.FileBytes("GolfFILT.DAT") + "more";
    WriteFile("GolfFILT.DAT", filter);
    WriteFile("Scores.Bak", GolferFileBytes(Club()) + "more");
    const RunResult restart = s.Run();
    EXPECT_EQ(restart.end, RunEnd::Failed);
    EXPECT_EQ(restart.failure,
              "Scores.Ran is missing and Scores.Bak and GolfFILT.DAT cannot be "
              "proven whole; Fairlow does not start (see the guide)");
    EXPECT_FALSE(s.Exists("Scores.Ran"));
    EXPECT_EQ(s.FileBytes("GolfFILT.DAT"), filter);
    EXPECT_TRUE(s.Exists("Purge.Int"));
}

// A purge cut short, then a golfer file or log that is neither side of it (changed by hand, a
// folder put together from different copies): nothing is changed, the welcome screen names
// what was found, the check names it, and a new purge is refused until it is settled.
TEST(PurgeCrash, WhatNeitherSideProvesIsLeftAsItIsNamedAndBlocksANewPurge) {
    std::vector<GolferRecord> other = KeptOfClub();
    other.push_back(MakeGolfer("ZANE", "Zane", "Al"));
    struct Case {
        const char* what;
        PurgeStep step;
        std::string club;  // "Scores.Ran" put in by hand after the crash
        std::string log;   // "DELETED.seq" likewise
        const char* found;
    };
    const Case cases[] = {
        {"another golfer file", DeletedLogFlushed, GolferFileBytes(other),
         EarlierLog + PurgeLines(), "Scores.Ran is neither the club before nor after it"},
        {"the new club with the log of before", FilterFileRenamed, GolferFileBytes(KeptOfClub()),
         EarlierLog, "DELETED.seq is not the log it left"},
        {"the old club with another log", IntentWritten, GolferFileBytes(Club()), "\"OTHER\"\r\n",
         "DELETED.seq is not the log it started from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        ASSERT_NO_FATAL_FAILURE(CrashPurgeOfClubAfter(s, c.step));
        WriteFile("Scores.Ran", c.club);
        WriteFile("DELETED.seq", c.log);
        const std::string intent = s.FileBytes("Purge.Int");

        s.Run();
        EXPECT_EQ(WithoutLeadingBlanks(s.Text(20)),
                  std::string("Deletion not settled: ") + c.found);
        EXPECT_EQ(s.FileBytes("Scores.Ran"), c.club);
        EXPECT_EQ(s.FileBytes("DELETED.seq"), c.log);
        EXPECT_EQ(s.FileBytes("Purge.Int"), intent);

        ClubCheck check;
        std::string why;
        ASSERT_TRUE(CheckClubFiles(".", ".", check, &why)) << why;
        const std::vector<std::string>& findings = check.findings;
        EXPECT_NE(std::find_if(findings.begin(), findings.end(),
                               [&](const std::string& line) {
                                   return line.starts_with("Purge.Int: ") &&
                                          line.find(c.found) != std::string::npos;
                               }),
                  findings.end());

        // The purge asked for again: refused in one line, every file as it was.
        s.Keys({Any, "6", Enter}).Run();
        EXPECT_EQ(WithoutLeadingBlanks(s.Text(22)),
                  "Purge.Int is left by a deletion that is not settled; see fairlow --check");
        EXPECT_EQ(s.FileBytes("Scores.Ran"), c.club);
        EXPECT_EQ(s.FileBytes("DELETED.seq"), c.log);
        EXPECT_EQ(s.FileBytes("Purge.Int"), intent);
    }
}

// A limit on the size of any file the child writes: its writes beyond it fail with EFBIG.
void LimitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(PurgeFailure, AFileThatCannotBeWrittenEndsTheProgramAndLeavesTheClubAsItWas) {
    struct Case {
        const char* what;
        std::string logBefore;
        rlim_t limit;
        const char* failure;
    };
    const std::string longLog(1000, 'x');
    const Case cases[] = {
        // Three kept golfers need 903 bytes.
        {"the new file", "\"EARLIER\"\r\n", 700, "File too large: GolfFILT.DAT"},
        // The first log line fits only in part: what was appended is taken back.
        {"the log", longLog + "\r\n", 1100, "File too large: DELETED.seq"},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        WriteFile("DELETED.seq", c.logBefore);
        const std::string before = s.FileBytes("Scores.Ran");
        const ChildEnd end = RunInChild(s, [&] {
            LimitFileSize(c.limit);
            QueuePurge(s);
        });
        EXPECT_EQ(end.exitCode, 1) << c.what;
        EXPECT_EQ(end.failure, c.failure) << c.what;
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before) << c.what;
        EXPECT_EQ(s.FileBytes("DELETED.seq"), c.logBefore) << c.what;
        EXPECT_FALSE(s.Exists("GolfFILT.DAT")) << c.what;
        EXPECT_FALSE(s.Exists("Scores.Bak")) << c.what;
    }
}

TEST(PurgeFailure, AFailedCloseOfTheNewFileTheLogOrTheDirectoryIsAFailure) {
    std::vector<std::string> failures;
    for (long close = 1; close <= 12; ++close) {
        SCOPED_TRACE("close " + std::to_string(close));
        Session s;
        s.WriteGolfers(Club());
        WriteFile("DELETED.seq", EarlierLog);
        QueuePurge(s);
        s.Faults({FileFault::Fail, close, EIO, false, 0, -1, FileCall::Close});
        const RunResult result = s.Run();
        if (result.end != RunEnd::Failed)
            continue;
        failures.push_back(result.failure);
        // A close of the directory fails after its flush: once the new file is in, the purge
        // stays done, and the line names the directory.
        if (result.failure == "Device I/O error: current directory") {
            EXPECT_NE(StateOfPurge(s), PurgeState::Broken);
        } else {
            EXPECT_EQ(StateOfPurge(s), PurgeState::NotDone) << result.failure;
        }
        ExpectNoWorkingFile(s);
    }
    EXPECT_NE(std::find(failures.begin(), failures.end(), "Device I/O error: GolfFILT.DAT"),
              failures.end());
    EXPECT_NE(std::find(failures.begin(), failures.end(), "Device I/O error: DELETED.seq"),
              failures.end());
    EXPECT_NE(std::find(failures.begin(), failures.end(), "Device I/O error: current directory"),
              failures.end());
}

TEST(PurgeFailure, ARefusedBackupNameTakesBackTheLogLines) {
    Session s;
    s.WriteGolfers(Club());
    const std::string before = s.FileBytes("Scores.Ran");
    QueuePurge(s);
    PurgeLinkError = EACCES;
    const RunResult result = s.Run();
    PurgeLinkError = 0;
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(result.failure, "Permission denied: Scores.Bak");
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    EXPECT_EQ(s.FileBytes("DELETED.seq"), "");
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
    EXPECT_FALSE(s.Exists("Scores.Bak"));
}

TEST(PurgeFailure, WithoutHardLinksTheRenameAloneReplacesTheFile) {
    Session s;
    s.WriteGolfers(Club());
    QueuePurge(s);
    PurgeLinkError = EPERM;  // as a FAT file system answers
    const RunResult result = s.Run();
    PurgeLinkError = 0;
    EXPECT_EQ(result.end, RunEnd::ScriptEnded) << result.failure;
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(KeptOfClub()));
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
    EXPECT_FALSE(s.Exists("Scores.Bak"));
}

}  // namespace
