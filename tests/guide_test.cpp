// The secretary's guide shows the program's own screens: each screen block of docs/guide.md is
// rendered here from the keys that lead to it, and a block that no longer matches fails.
//
// In the guide a screen is a fenced text block after a marker line, "<!-- screen: NAME -->".
// After a deliberate change to a screen, FAIRLOW_UPDATE_GUIDE=1 writes the rendered screens
// back into the guide (read the difference before committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

using namespace keys;

namespace {

const char* const GuidePath = FAIRLOW_SOURCE_DIR "/docs/guide.md";

// The club every screen of the guide is shown with.
std::vector<GolferRecord> GuideClub() {
    GolferRecord smith = MakeGolfer("SMITHJ", "Smith", "John", "04/02/23",
                                    {{612, 88, 70.5f, 113.0f},
                                     {605, 92, 71.2f, 125.0f},
                                     {529, 85, 70.5f, 113.0f},
                                     {522, 90, 69.8f, 118.0f},
                                     {515, 87, 70.5f, 113.0f},
                                     {508, 94, 71.2f, 125.0f}});
    smith.Handicap = 13.9f;
    GolferRecord brown = MakeGolfer("BROWNM", "Brown", "Mary", "05/10/21",
                                    {{612, 101, 70.5f, 113.0f}, {605, 99, 70.5f, 113.0f}});
    GolferRecord gone = MakeGolfer("OLDHAMP", "Oldham", "Peter", "03/01/19");
    gone.Mark[0] = '*';
    return {smith, brown, gone};
}

const KeyScript FindSmith = KeyScript{Any, "5", Enter}.TypeLine("smi");
const KeyScript AddGreen =
    KeyScript{Any, "1", Enter}.TypeLines({"greenw", "06/19/24", "Green", "William"});

// Every screen the guide shows, and the keys from start-up that lead to it.
const std::map<std::string, KeyScript> GuideScreens = {
    {"welcome", {}},
    {"main-menu", {Any}},
    {"browse-title", {Any, "5"}},
    {"browse-find", {Any, "5", Enter, "s", "m", "i"}},
    {"browse-record", FindSmith},
    {"add-scores", KeyScript(FindSmith).Keys({"A"}).TypeLines({"619", "86", "70.5", "113"})},
    {"correct-scores", KeyScript(FindSmith).Keys({"C", Enter})},
    {"change-record", KeyScript(FindSmith).Keys({"R", Enter, Any})},
    {"print-record", KeyScript(FindSmith).Keys({"P"})},
    {"add-golfers-identity", AddGreen},
    {"add-golfers-rounds", KeyScript(AddGreen).TypeLines({"2", "612", "95", "71.2", "125"})},
    {"add-golfers-confirm",
     KeyScript(AddGreen).TypeLines({"2", "612", "95", "71.2", "125", "619", "91", "70.5", "113"})},
    {"print-list", KeyScript{Any, "3"}.TypeLines({"Fairlow Golf Club", "06/19/24"})},
    {"schedule-options", {Any, "4"}},
    {"schedule-entry",
     KeyScript{Any, "4"}.TypeLines({"1", "06/22/24", "North course", "0800", "", "Smith"})},
    {"delete-marked", {Any, "6"}},
    {"delete-done", {Any, "6", Enter}},
};

struct GuideBlock {
    std::size_t begin = std::string::npos;  // offset of the block's first row in the guide
    std::size_t end = std::string::npos;    // offset of the closing fence
    std::string text;                       // the rows, each ended by a newline
};

// The screen blocks of the guide by name. A marker without a fenced block is an empty block.
std::map<std::string, GuideBlock> GuideBlocks(const std::string& guide) {
    std::map<std::string, GuideBlock> blocks;
    const std::string marker = "<!-- screen: ";
    for (std::size_t at = guide.find(marker); at != std::string::npos;
         at = guide.find(marker, at + 1)) {
        const std::size_t nameEnd = guide.find(" -->", at);
        const std::string name = guide.substr(at + marker.size(), nameEnd - at - marker.size());
        GuideBlock block;
        const std::size_t fence = guide.find("```text\n", nameEnd);
        if (fence != std::string::npos) {
            block.begin = fence + 8;
            block.end = guide.find("```\n", block.begin);
        }
        if (block.end != std::string::npos && block.end > block.begin)
            block.text = guide.substr(block.begin, block.end - block.begin);
        blocks[name] = block;
    }
    return blocks;
}

// The rendered screen as the guide writes it: trailing blank rows left out.
std::string ScreenBlock(const Session& s) {
    std::string text = s.ScreenText();
    while (text.size() >= 2 && text.ends_with("\n\n"))
        text.pop_back();
    return text;
}

// The guide's screens show a June morning.
ClockReading GuideClock() {
    return ClockReading{2024, 6, 19, 10, 30, 0};
}

std::string RenderScreen(const KeyScript& keys) {
    Session s;
    Platform.fixedClock = GuideClock();
    s.WriteGolfers(GuideClub());
    s.Keys(keys);
    s.Run();
    Platform.fixedClock = TestClock();
    return ScreenBlock(s);
}

TEST(Guide, EveryScreenItShowsIsTheProgramsScreen) {
    std::string guide = FileText(GuidePath);
    ASSERT_FALSE(guide.empty()) << "cannot read " << GuidePath;
    std::map<std::string, GuideBlock> blocks = GuideBlocks(guide);
    for (const auto& [name, block] : blocks)
        EXPECT_TRUE(GuideScreens.contains(name)) << "the guide shows an unknown screen " << name;

    const bool update = std::getenv("FAIRLOW_UPDATE_GUIDE") != nullptr;
    // From the last block to the first, so an update leaves the earlier offsets as they were.
    std::vector<std::pair<std::size_t, std::string>> order;
    for (const auto& [name, keys] : GuideScreens) {
        ASSERT_TRUE(blocks.contains(name)) << "the guide does not show the screen " << name;
        ASSERT_NE(blocks[name].end, std::string::npos) << "no text block after the marker " << name;
        order.emplace_back(blocks[name].begin, name);
    }
    std::sort(order.rbegin(), order.rend());
    for (const auto& [begin, name] : order) {
        const std::string rendered = RenderScreen(GuideScreens.at(name));
        const GuideBlock& block = blocks[name];
        if (update)
            guide.replace(block.begin, block.end - block.begin, rendered);
        else
            EXPECT_EQ(block.text, rendered)
                << "the guide's screen " << name << " is not the program's; it shows:\n"
                << rendered;
    }
    if (update)
        std::ofstream(GuidePath, std::ios::binary) << guide;
}

// The steps the guide's text tells, key for key, on the guide's club.
class GuideSteps : public testing::Test {
  protected:
    void SetUp() override {
        Platform.fixedClock = GuideClock();
        s.WriteGolfers(GuideClub());
    }
    void TearDown() override { Platform.fixedClock = TestClock(); }
    Session s;
};

TEST_F(GuideSteps, TheRecordPrintWaitsForEnterAfterA) {
    s.Keys(KeyScript(FindSmith).Keys({"P", "A"}));
    s.Run();
    EXPECT_EQ(s.Printed(), "") << "A alone printed";
    EXPECT_TRUE(Shows(s, 7, 1, "Enter choice? A"));
    s.Keys(KeyScript(FindSmith).Keys({"P", "A", Enter}));
    s.Run();
    EXPECT_EQ(LineCount(s.Printed()), 32u) << "A and Enter print the whole record";
    EXPECT_TRUE(Shows(s, 21, 6, "Press <PgUp> for Previous record"));
}

TEST_F(GuideSteps, AfterSTheCorrectionWaitsForAKeyWithNoPromptAndItsTitlesEscGoesToTheGolfer) {
    s.Keys(KeyScript(FindSmith).Keys({"C", Enter, "S"}));
    s.Run();
    EXPECT_TRUE(Shows(s, 2, 24, "C O R R E C T"));
    EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:"));
    for (const int row : {21, 22, 23})
        EXPECT_EQ(s.Text(row), "") << "row " << row;
    s.Keys(KeyScript(FindSmith).Keys({"C", Enter, "S", Any}));
    s.Run();
    EXPECT_TRUE(Shows(s, 4, 25, "Press <Enter> to correct records"));
    s.Keys(KeyScript(FindSmith).Keys({"C", Enter, "S", Any, Esc}));
    s.Run();
    EXPECT_TRUE(Shows(s, 21, 6, "Press <PgUp> for Previous record"));
    EXPECT_TRUE(Shows(s, 5, 7, "(1) Key Name: SMITHJ"));
}

TEST_F(GuideSteps, TheClubListTakesTheNameFirstAndEnterAloneLeavesItEmpty) {
    s.Keys(KeyScript{Any, "3"}.TypeLines({"Fairlow Golf Club", "06/19/24"}).Keys({Any}));
    s.Run();
    EXPECT_NE(s.Printed().find(" * * * FAIRLOW GOLF CLUB * * * "), std::string::npos);
    s.Keys(KeyScript{Any, "3", Enter}.TypeLine("06/19/24").Keys({Any}));
    s.Run();
    EXPECT_NE(s.Printed().find(" * * *  * * * "), std::string::npos);
}

TEST_F(GuideSteps, TheWeeklyRoutinePostsARound) {
    s.Keys(KeyScript{Any, "2", Enter}
               .TypeLine("smi")
               .Keys({"A"})
               .TypeLines({"619", "86", "70.5", "113"})
               .Keys({"S", "N"}));
    s.Run();
    const std::vector<GolferRecord> golfers = s.Golfers();
    ASSERT_EQ(golfers.size(), 3u);
    EXPECT_EQ(golfers[0].Rounds[0].RoundDate, 619);
    EXPECT_EQ(golfers[0].Rounds[0].Score, 86);
    EXPECT_TRUE(Shows(s, 21, 6, "Press <PgUp> for Previous record"));
}

}  // namespace
