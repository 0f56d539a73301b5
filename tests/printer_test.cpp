// The printer's blocks: printed bytes wait in memory and reach "PRINTER.PRN" when a block is
// full, when the program waits for a key or a typed line, and when the report is done; never at
// the club list's look for Esc between two golfers.
#include "ui/printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/platform.h"
#include "reports/print_list.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/screen_toolkit.h"

namespace {

using namespace keys;

void PrintLine(const std::string& text) {
    WriteText(PrinterOut, text);
    EndLine(PrinterOut);
}

// "" when the texts are equal, otherwise the first printed line where they differ, both ways.
std::string FirstDifference(const std::string& printed, const std::string& expected) {
    std::size_t at = 0;
    for (int line = 1;; ++line) {
        const std::size_t printedEnd = printed.find("\r\n", at);
        const std::size_t expectedEnd = expected.find("\r\n", at);
        const std::string got = printed.substr(at, printedEnd - at);
        const std::string want = expected.substr(at, expectedEnd - at);
        if (got != want || printedEnd != expectedEnd)
            return "line " + std::to_string(line) + ": [" + got + "] instead of [" + want + "]";
        if (printedEnd == std::string::npos)
            return "";
        at = printedEnd + 2;
    }
}

class PrinterBlocks : public ::testing::Test {
  protected:
    void SetUp() override {
        PrinterOut.printerColumn = 1;
        Platform.scripted = true;
        Platform.scriptKeys.clear();
    }
    void TearDown() override { ClosePrinter(); }
    std::string OnDisk() const { return session.Printed(); }
    Session session;
};

TEST_F(PrinterBlocks, ALineWaitsInMemoryUntilTheProgramWaitsForAKey) {
    PrintLine("first line");
    EXPECT_FALSE(session.Exists("PRINTER.PRN"));
    // A look at the keyboard that finds a key is no wait: the club list's Esc poll.
    Platform.scriptKeys = {"x"};
    EXPECT_EQ(PollKey(), "x");
    EXPECT_FALSE(session.Exists("PRINTER.PRN"));
    // A key awaited (the message box, a prompt's keys) writes out what was printed first.
    Platform.scriptKeys = {" "};
    WaitAnyKey();
    EXPECT_EQ(OnDisk(), "first line\r\n");
}

TEST_F(PrinterBlocks, ATypedLineWritesOutWhatWasPrintedBeforeIt) {
    PrintLine("foursome one");
    Platform.scriptKeys = {"a", "b", "\r"};
    EXPECT_EQ(PromptText("Second player", Mark::Question), "ab");
    EXPECT_EQ(OnDisk(), "foursome one\r\n");
    PrintLine("foursome two");
    EXPECT_EQ(OnDisk(), "foursome one\r\n");  // the next wait, or the report's end, sends it
    ClosePrinter();
    EXPECT_EQ(OnDisk(), "foursome one\r\nfoursome two\r\n");
}

TEST_F(PrinterBlocks, AFullBlockIsWrittenAtTheEndOfItsLine) {
    const std::string line(78, 'x');  // 80 bytes with CR LF
    const long writesBefore = PrinterWriteCount();
    std::size_t printed = 0;
    while (printed < PrinterBlockSize) {
        PrintLine(line);
        printed += 80;
        EXPECT_EQ(session.Exists("PRINTER.PRN"), printed >= PrinterBlockSize) << printed;
    }
    EXPECT_EQ(OnDisk().size(), printed);  // the block and the rest of the line that filled it
    EXPECT_EQ(PrinterWriteCount() - writesBefore, 1);
    PrintLine("tail");
    ClosePrinter();
    EXPECT_EQ(OnDisk().size(), printed + 6);
    EXPECT_EQ(PrinterWriteCount() - writesBefore, 2);
}

TEST_F(PrinterBlocks, TheClubListGoesOutInOneWriteAtItsEnd) {
    std::vector<GolferRecord> golfers;
    for (int i = 0; i < 110; ++i)
        golfers.push_back(MakeGolfer("G" + std::to_string(1000 + i), "Last", "First", "01/01/24"));
    session.WriteGolfers(golfers);
    session.TypeLine("hilltop").TypeLine("Mar 7 2024").Key(Enter);
    for (int i = 0; i < 110; ++i)
        session.Key(NoKey);  // each golfer's look for Esc finds no key
    long writesDuringList = -1;
    bool onDiskDuringList = true;
    const long writesBefore = PrinterWriteCount();
    session.RunScreen("", [&] {
        PrintList(RecordBuffer);
        writesDuringList = PrinterWriteCount() - writesBefore;
        onDiskDuringList = session.Exists("PRINTER.PRN");
    });
    EXPECT_EQ(writesDuringList, 0);
    EXPECT_FALSE(onDiskDuringList);
    EXPECT_EQ(PrinterWriteCount() - writesBefore, 1);
    // 12 heading lines, 110 golfer lines, 2 footers of 6 lines, the closing line.
    EXPECT_EQ(LineCount(OnDisk()), 12u + 110u + 12u + 1u);
}

// A club larger than one read of the file, its keys in the reverse of file order, with more
// distinct handicaps than the list keeps worked-out pictures of: every line shows its own
// golfer's values.
TEST(ClubListFromMemory, EveryGolferOfALargeClubShowsItsOwnValues) {
    Session s;
    constexpr int count = 5000;
    std::vector<GolferRecord> golfers;
    for (int i = count; i >= 1; --i) {
        std::string key = std::to_string(i);
        key = "K" + std::string(5 - key.size(), '0') + key;
        GolferRecord g = MakeGolfer(key, "L" + key, "F" + std::to_string(i % 97), "01/02/24");
        SetTotalScores(g, i % 21);
        g.Handicap = static_cast<float>(i % 1999) * 0.05f;
        golfers.push_back(g);
    }
    s.WriteGolfers(golfers);
    s.TypeLine("hilltop").TypeLine("d").Key(Enter);
    s.RunScreen("", [] { PrintList(RecordBuffer); });

    auto zone = [](std::string text) {
        text.resize(14, ' ');
        return text;
    };
    std::string expected;
    int page = 0;
    for (int i = 1; i <= count; ++i) {
        std::string key = std::to_string(i);
        key = "K" + std::string(5 - key.size(), '0') + key;
        expected += zone("L" + key) + zone("F" + std::to_string(i % 97)) + zone("01/02/24") +
                    zone(NumberForm(static_cast<long>(i % 21))) +
                    PictureForm(static_cast<float>(i % 1999) * 0.05f) + "\r\n";
        if (i == 48 || (i > 48 && (i - 48) % 60 == 0))
            expected +=
                "\r\n\r\nPage #:" + NumberForm(static_cast<long>(++page)) + "\r\n\r\n\r\n\r\n";
    }
    expected += std::string(77, '=') + "\r\n";
    const std::string printed = s.Printed();
    const std::size_t headingEnd = printed.find("HANDICAP\r\n") + 10 + 79;
    ASSERT_LT(headingEnd, printed.size());
    EXPECT_EQ(FirstDifference(printed.substr(headingEnd), expected), "");
    EXPECT_EQ(IndexPos, count);
    EXPECT_EQ(WorkKey, "K05000");
    EXPECT_EQ(TrimmedField(RecordBuffer.LastName), "LK05000");
}

}  // namespace
