// The harness's own whole-screen check: what it accepts and what a mismatch reports.
#include "harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ui/screen.h"

namespace {

void DrawTwoRows() {
    ClearScreen();
    MoveCursor(1, 3);
    for (char ch : std::string("Hello"))
        PutScreenChar(static_cast<std::uint8_t>(ch));
    MoveCursor(3, 1);
    PutScreenChar(0xC9);  // a double box corner
}

TEST(ExpectScreen, AcceptsTheScreenAsItReadsWithTrailingRowsLeftOut) {
    Session s;
    DrawTwoRows();
    EXPECT_EQ(s.ScreenText(), "  Hello\n\n╔\n" + std::string(22, '\n'));
    ExpectScreen(s, R"(
  Hello

╔
)");
    ExpectScreen(s, "\n  Hello   \n\n╔");  // trailing blanks on a line do not count
}

TEST(ExpectScreen, AMismatchMarksTheRowsThatDiffer) {
    Session s;
    DrawTwoRows();
    EXPECT_NONFATAL_FAILURE(ExpectScreen(s, "\n  Hullo\n\n╔\n"), "-  1|  Hullo\n+  1|  Hello");
    EXPECT_NONFATAL_FAILURE(ExpectScreen(s, "\n  Hello\n"), "+  3|╔");
    EXPECT_NONFATAL_FAILURE(ExpectScreen(s, "\n  Hello\n\n╔\nmore"), "-  4|more");
}

TEST(ExpectRows, LooksOnlyAtTheRowsOfTheBlock) {
    Session s;
    DrawTwoRows();
    ExpectRows(s, 2, R"(

╔
)");
    ExpectRows(s, 1, "  Hello");
    EXPECT_NONFATAL_FAILURE(ExpectRows(s, 3, "\n╗"), "-  3|╗\n+  3|╔");
    EXPECT_NONFATAL_FAILURE(ExpectRows(s, 25, "\n\nbelow"), "- 26|below");
}

}  // namespace
