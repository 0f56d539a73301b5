// The tee-off schedules, run whole through the harness from main menu choice 4. Printed pages
// are compared byte for byte with pages built here from the page layout: five empty lines, the
// eight heading lines, one line per foursome, and the six footer lines.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "harness.h"
#include "schedule/schedule_menu.h"
#include "ui/screen.h"

namespace {

using namespace keys;

const std::string CrLf = "\r\n";

struct Placed {
    int column;
    std::string text;
};

// A printed line (without its CR LF) holding each text at its column.
std::string LineOf(std::initializer_list<Placed> items) {
    std::string line;
    for (const Placed& item : items) {
        const auto start = static_cast<std::size_t>(item.column - 1);
        if (line.size() > start)
            ADD_FAILURE() << "\"" << item.text << "\" overlaps at " << item.column;
        line.resize(start, ' ');
        line += item.text;
    }
    return line;
}

std::string Rule(int column, int length) {
    return std::string(static_cast<std::size_t>(column - 1), ' ') +
           std::string(static_cast<std::size_t>(length), '=') + CrLf;
}

std::string EmptyLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += CrLf;
    return lines;
}

const std::string Margin = EmptyLines(5);

std::string Heading(const std::string& date, const std::string& location, int clubRule) {
    return Rule(1, 77) + std::string(8, ' ') + "O R L E M B A R  " + CrLf + Rule(2, clubRule) +
           " STARTING TIMES FOR TOURNAMENT ON " + date + CrLf + " AT THE " + location + CrLf +
           Rule(1, 77) +
           LineOf({{1, "TIME"},
                   {7, "|"},
                   {8, "Tee"},
                   {12, "|"},
                   {14, "   Player#1"},
                   {27, "|"},
                   {30, "   Player#2"},
                   {44, "|"},
                   {46, "   Player#3"},
                   {62, "|"},
                   {64, "Player#4"},
                   {76, "|"}}) +
           CrLf + Rule(1, 77);
}

std::string Footer(const std::string& pageWord) {
    return Rule(2, 77) + CrLf + LineOf({{36, "Page "}, {41, pageWord}}) + CrLf + EmptyLines(3);
}

struct Foursome {
    std::string time, tee, first, second, third, fourth;
};

// The schedule line of a foursome whose entries all fit their fields.
std::string LineFor(const Foursome& f) {
    return LineOf({{2, f.time},
                   {7, "|"},
                   {9, f.tee},
                   {12, "|"},
                   {14, f.first},
                   {27, "|"},
                   {29, f.second},
                   {44, "|"},
                   {46, f.third},
                   {62, "|"},
                   {64, f.fourth},
                   {78, "|"}}) +
           CrLf;
}

std::string PageOf(const std::string& date, const std::string& location, int clubRule,
                   const std::vector<Foursome>& lines, const std::string& pageWord) {
    std::string page = Margin + Heading(date, location, clubRule);
    for (const Foursome& f : lines)
        page += LineFor(f);
    return page + Footer(pageWord);
}

// hhmm of a time of day given in minutes: 13:45 is 1345.
std::string Hhmm(int minutes) {
    return std::to_string(minutes / 60 * 100 + minutes % 60);
}

// The four names of foursome n, short enough for every field.
Foursome NamesFor(int n) {
    const std::string number = std::to_string(n);
    return {"", "", "Ames" + number, "Bell" + number, "Cole" + number, "Dunn" + number};
}

// From the welcome key to the schedule option typed at the options screen.
void ChooseSchedule(Session& s, const std::string& option) {
    s.Keys({Any, "4"}).TypeLine(option);
}

void TypeNames(Session& s, const Foursome& f) {
    s.TypeLine(f.first).TypeLine(f.second).TypeLine(f.third).TypeLine(f.fourth);
}

bool AtMainMenu(const Session& s) {
    return s.At(2, 29, "     F A I R L O W     ") == "     F A I R L O W     ";
}

TEST(ScheduleOptions, ScreenExplainsTheThreeSchedulesAndAsksForOne) {
    Session s;
    s.Keys({Any, "4"}).Run();
    ExpectScreen(s, R"(

                  T E E O F F   S C H E D U L E  O P T I O N S

 Option number one is for all starts on first tee at 7 and 8 minute intervals.

 Option number two is for starts on both first and tenth tees at 7 and 8
 minute intervals. Scheduling tee off times to more than two hours may result
 in a pile up on the tenth tee when the first front nine group finishes the
 ninth hole.

 Option number three is for a shotgun start. The starting time.
 will be the same for all players. Usually two groups are started
 on each tee except for par 5s where three may be acceptable.

 Enter ESCAPE and then Carriage Return to exit from procedure.

 Enter number of option selected (1, 2, or 3):?
)");
    EXPECT_EQ(s.CursorRow(), 17);
    EXPECT_EQ(s.CursorColumn(), 49);
    EXPECT_EQ(s.Printed(), "");
}

TEST(ScheduleOptions, AnyOtherEntryReturnsToTheMainMenuWithoutPrinting) {
    const std::vector<std::vector<std::string>> entries{
        {"4", Enter}, {"0", Enter},      {"1", "2", Enter}, {Enter},
        {Esc, Enter}, {"1", Esc, Enter}, {"3", Esc, Enter}, {"M", Enter}};
    for (const auto& entry : entries) {
        std::string typed;
        for (const std::string& key : entry)
            typed += key;
        SCOPED_TRACE(testing::PrintToString(typed));
        Session s;
        s.Keys({Any, "4"});
        for (const std::string& key : entry)
            s.Key(key);
        EXPECT_EQ(s.Run().end, RunEnd::ScriptEnded);
        EXPECT_TRUE(AtMainMenu(s)) << s.Dump();
        EXPECT_FALSE(s.Exists("PRINTER.PRN"));
    }
}

TEST(ScheduleOptions, LetterMReachesTheOptionsToo) {
    Session s;
    s.Keys({Any, "M"}).Run();
    ExpectRows(s, 2, "                  T E E O F F   S C H E D U L E  O P T I O N S");
}

// The first-tee schedule leaves its last screen standing when it returns; the two other
// schedules clear the screen on their way out.
TEST(ScheduleOptions, OnlyTheTwoTeeAndShotgunSchedulesClearTheScreenAfterwards) {
    for (const std::string option : {"1", "2", "3"}) {
        SCOPED_TRACE("option " + option);
        Session s;
        s.TypeLine(option).TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
        if (option == "1")
            s.TypeLine("");
        s.TypeLine("ZZ");
        bool returned = false;
        s.RunScreen("", [&] {
            ScheduleMenu();
            returned = true;
        });
        ASSERT_TRUE(returned) << s.Dump();
        if (option == "1") {
            EXPECT_TRUE(Shows(s, 14, 2, " First player in foursome. Enter ZZ to halt entry: ? ZZ"));
        } else {
            for (int row = 1; row <= 25; ++row)
                EXPECT_EQ(s.Text(row), "") << row << "\n" << s.Dump();
            EXPECT_EQ(s.CursorRow(), 1);
            EXPECT_EQ(s.CursorColumn(), 1);
        }
    }
}

// "ZZ" or "zz" as the very first player: a page with its heading and footer, no schedule line.
TEST(ScheduleRun, StopSignalAsFirstPlayerPrintsTheEmptyPage) {
    struct Case {
        std::string option;
        bool asksTee;
        int clubRule;
        std::string stop;
    };
    const std::vector<Case> cases{{"1", true, 22, "ZZ"},  {"1", true, 22, "zz"},
                                  {"2", false, 77, "ZZ"}, {"2", false, 77, "zz"},
                                  {"3", false, 77, "ZZ"}, {"3", false, 77, "zz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("option " + c.option + " " + c.stop);
        Session s;
        ChooseSchedule(s, c.option);
        s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
        if (c.asksTee)
            s.TypeLine("");
        s.TypeLine(c.stop);
        EXPECT_EQ(s.Run().end, RunEnd::ScriptEnded);
        EXPECT_EQ(s.Printed(),
                  Margin + Heading("03/15/24", "Fairlow Links", c.clubRule) + Footer("One"));
        EXPECT_TRUE(AtMainMenu(s)) << s.Dump();
    }
}

struct ScreenText {
    int row, column;
    std::string text;
};

void ExpectScreenTexts(const Session& s, const std::vector<ScreenText>& texts) {
    for (const ScreenText& t : texts) {
        EXPECT_EQ(s.At(t.row, t.column, t.text), t.text) << "row " << t.row << "\n" << s.Dump();
    }
}

TEST(FirstTeeSchedule, FirstFoursomeIsAskedOnTheFramedPage) {
    Session s;
    ChooseSchedule(s, "1");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800").TypeLine("");
    s.TypeLine("Adams").TypeLine("Baker").TypeLine("Clark");
    s.Run();
    EXPECT_EQ(Utf8(s.Row(1).substr(0, 1)), "╔");
    EXPECT_EQ(Utf8(s.Row(20).substr(79, 1)), "╝");
    ExpectScreenTexts(
        s, {{5, 7, "Tournament Date is ? 03/15/24"},
            {6, 7, "Tournament Location is ? Fairlow Links"},
            {7, 7, "Put paper in printer on first line below perforation."},
            {10, 2, " Press <CR> to begin entering schedule."},
            {11, 2, " To stop Entries type ZZ for First Player name after last name entry."},
            {12, 2, " Enter Starting Time (For example, 0800 or 1300). Do not use AM or PM ? 0800"},
            {13, 2, " Starting Tee. If all starts on are on first tee, enter a CR.? "},
            {14, 2, " First player in foursome. Enter ZZ to halt entry: ? Adams"},
            {15, 2, " Second player in foursome is: ? Baker"},
            {16, 2, " Third player in foursome is: ? Clark"},
            {17, 2, " Fourth player in foursome is: ? "},
            {18, 2, std::string(78, ' ')}});
    EXPECT_EQ(s.CursorRow(), 17);
    EXPECT_EQ(s.CursorColumn(), 35);
    // The heading is on paper before the first foursome is typed.
    EXPECT_EQ(s.Printed(), Margin + Heading("03/15/24", "Fairlow Links", 22));
}

// From the second foursome of a page on, the prompts stand on a cleared screen, and the start
// time is not asked again.
TEST(FirstTeeSchedule, LaterFoursomesAreAskedOnAClearedScreen) {
    Session s;
    ChooseSchedule(s, "1");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800").TypeLine("");
    TypeNames(s, NamesFor(1));
    s.TypeLine("10");
    s.Run();
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(s.Text(row), "") << row << "\n" << s.Dump();
    ExpectScreenTexts(s,
                      {{13, 2, " Starting Tee. If all starts on are on first tee, enter a CR.? 10"},
                       {14, 2, " First player in foursome. Enter ZZ to halt entry: ? "}});
    for (int row = 15; row <= 25; ++row)
        EXPECT_EQ(s.Text(row), "") << row;
    Foursome first = NamesFor(1);
    first.time = "0800";
    first.tee = "1";
    EXPECT_EQ(s.Printed(), Margin + Heading("03/15/24", "Fairlow Links", 22) + LineFor(first));
}

// The worked example from 0800: 7 and 8 minutes in turn, 852 + 8 rolling over to 900. An empty
// tee is the first tee; "Zz" and "zZ" are names, not the stop signal.
TEST(FirstTeeSchedule, TimesFrom0800AndTeesAsTyped) {
    const std::vector<std::string> times{"0800", "807", "815", "822", "830",
                                         "837",  "845", "852", "900", "907"};
    Session s;
    ChooseSchedule(s, "1");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
    std::vector<Foursome> printed;
    for (int n = 1; n <= 10; ++n) {
        Foursome f = NamesFor(n);
        if (n == 3)
            f.first = "Zz";
        if (n == 4)
            f.first = "zZ";
        const std::string teeTyped = n == 2 ? "10" : n == 5 ? "  18  " : "";
        s.TypeLine(teeTyped);
        TypeNames(s, f);
        f.time = times[static_cast<std::size_t>(n - 1)];
        f.tee = n == 2 ? "10" : n == 5 ? "18" : "1";
        printed.push_back(f);
    }
    s.TypeLine("").TypeLine("ZZ");
    s.Run();
    EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 22, printed, "One"));
}

// The first line prints the time as typed; the later ones are worked out from the number at
// its start, 7 and 8 minutes on in turn.
TEST(FirstTeeSchedule, LaterTimesFollowTheNumberAtTheStartOfTheTypedTime) {
    struct Case {
        std::string typed;
        std::vector<std::string> times;
    };
    const std::vector<Case> cases{
        {"1245", {"1245", "1252", "1300", "1307"}},
        {"800", {"800", "807", "815", "822"}},
        {"8:00", {"8:00", "15", "23", "30"}},
        {"noon", {"noon", "7", "15", "22"}},
        {"", {"", "7", "15", "22"}},
        {"2345", {"2345", "2352", "2400", "2407"}},
        // Off the quarter-hour pattern: 857 + 8 goes on to 905, never to 865.
        {"0850", {"0850", "857", "905", "912"}},
        // A quoted answer keeps its blanks; the printed time drops the leading ones.
        {"\"  0845\"", {"0845", "852", "900", "907"}},
        // No time of day fits beyond 16 bits: the time as typed is repeated, never wrapped.
        {"40000", {"40000", "40000", "40000", "40000"}},
        {"32752", {"32752", "32759", "32759", "32759"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        Session s;
        ChooseSchedule(s, "1");
        s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine(c.typed);
        std::vector<Foursome> printed;
        for (int n = 1; n <= 4; ++n) {
            Foursome f = NamesFor(n);
            s.TypeLine("");
            TypeNames(s, f);
            f.time = c.times[static_cast<std::size_t>(n - 1)];
            f.tee = "1";
            printed.push_back(f);
        }
        s.TypeLine("").TypeLine("ZZ");
        EXPECT_EQ(s.Run().end, RunEnd::ScriptEnded);
        EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 22, printed, "One"));
    }
}

// 47 foursomes fill a page; the 48th is asked for after the footer, the next top margin, a new
// date and location and a new heading, and its time goes on from the 47th.
TEST(FirstTeeSchedule, FullPageEndsAndTheNextPageContinuesTheTimes) {
    Session s;
    ChooseSchedule(s, "1");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
    std::vector<Foursome> page1, page2;
    for (int n = 1; n <= 49; ++n) {
        if (n == 48)
            s.TypeLine("03/16/24").TypeLine("Orlembar Downs");
        Foursome f = NamesFor(n);
        s.TypeLine("");
        TypeNames(s, f);
        // Two foursomes to the quarter hour: 8:00, 8:07, 8:15, ...
        f.time = n == 1 ? "0800" : Hhmm(8 * 60 + (n - 1) / 2 * 15 + (n - 1) % 2 * 7);
        f.tee = "1";
        (n <= 47 ? page1 : page2).push_back(f);
    }
    s.TypeLine("").TypeLine("ZZ");
    s.Run();
    ASSERT_EQ(page1.back().time, "1345");
    ASSERT_EQ(page2[0].time, "1352");
    ASSERT_EQ(page2[1].time, "1400");
    EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 22, page1, "One") +
                               PageOf("03/16/24", "Orlembar Downs", 22, page2, "Two"));
}

TEST(FirstTeeSchedule, NewPageAsksDateAndLocationAfterItsMarginAndNoStartTime) {
    const std::string page1Start = Margin + Heading("03/15/24", "Fairlow Links", 22);
    std::string page1Lines;
    {
        Session s;
        ChooseSchedule(s, "1");
        s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
        for (int n = 1; n <= 47; ++n) {
            Foursome f = NamesFor(n);
            s.TypeLine("");
            TypeNames(s, f);
            f.time = n == 1 ? "0800" : Hhmm(8 * 60 + (n - 1) / 2 * 15 + (n - 1) % 2 * 7);
            f.tee = "1";
            page1Lines += LineFor(f);
        }
        s.Run();
        EXPECT_EQ(s.Printed(), page1Start + page1Lines + Footer("One") + Margin);
        EXPECT_EQ(Utf8(s.Row(1).substr(0, 1)), "╔");
        ExpectScreenTexts(s, {{5, 7, "Tournament Date is ? "}});
        EXPECT_EQ(s.CursorRow(), 5);
        EXPECT_EQ(s.CursorColumn(), 28);
    }
    {
        Session s;
        ChooseSchedule(s, "1");
        s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
        for (int n = 1; n <= 47; ++n) {
            s.TypeLine("");
            TypeNames(s, NamesFor(n));
        }
        s.TypeLine("03/16/24").TypeLine("Orlembar Downs").TypeLine("");
        s.Run();
        EXPECT_EQ(s.Printed(), page1Start + page1Lines + Footer("One") + Margin +
                                   Heading("03/16/24", "Orlembar Downs", 22));
        ExpectScreenTexts(
            s, {{10, 2, " Press <CR> to begin entering schedule."},
                {12, 2, std::string(78, ' ')},
                {13, 2, " Starting Tee. If all starts on are on first tee, enter a CR.? "},
                {14, 2, " First player in foursome. Enter ZZ to halt entry: ? "}});
    }
}

// An entry too long for its field pushes the rest of the line on by the column rule.
TEST(ScheduleLine, OverLongNamesPushTheRestOfTheLineOn) {
    const std::string before4 = LineOf({{2, "0800"},
                                        {7, "|"},
                                        {9, "1"},
                                        {12, "|"},
                                        {14, "Ames"},
                                        {27, "|"},
                                        {29, "Bell"},
                                        {44, "|"},
                                        {46, "Cole"},
                                        {62, "|"}});
    struct Case {
        std::string first, fourth;
        std::string lines;
    };
    const std::vector<Case> cases{
        // The longest names that keep the line whole: 13, 15, 16 and 14 characters.
        {"Abercrombie J", "Fitzsimmons PJ",
         LineOf({{2, "0800"},
                 {7, "|"},
                 {9, "1"},
                 {12, "|"},
                 {14, "Abercrombie J"},
                 {27, "|"},
                 {29, "Bell"},
                 {44, "|"},
                 {46, "Cole"},
                 {62, "|"},
                 {64, "Fitzsimmons PJ"},
                 {78, "|"}}) +
             CrLf},
        // 14 characters from column 14 reach column 27: the bar goes to column 27 of a new line.
        {"Abercrombie JR", "Dunn",
         LineOf({{2, "0800"}, {7, "|"}, {9, "1"}, {12, "|"}, {14, "Abercrombie JR"}}) + CrLf +
             LineOf({{27, "|"},
                     {29, "Bell"},
                     {44, "|"},
                     {46, "Cole"},
                     {62, "|"},
                     {64, "Dunn"},
                     {78, "|"}}) +
             CrLf},
        // 15 to 17 characters stay at column 64; the closing bar goes to column 78 of a new line.
        {"Ames", "Fitzsimmons PJR",
         before4 + " Fitzsimmons PJR" + CrLf + LineOf({{78, "|"}}) + CrLf},
        {"Ames", "Fitzsimmons PJRX",
         before4 + " Fitzsimmons PJRX" + CrLf + LineOf({{78, "|"}}) + CrLf},
        // 17 characters end in column 80, which ends the printed line by itself.
        {"Ames", "Fitzsimmons PJRXY",
         before4 + " Fitzsimmons PJRXY" + CrLf + LineOf({{78, "|"}}) + CrLf},
        // 18 characters or more do not fit after column 63: the name starts a new line.
        {"Ames", "Fitzsimmons PJRXYZ",
         before4 + " " + CrLf + LineOf({{1, "Fitzsimmons PJRXYZ"}, {78, "|"}}) + CrLf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.fourth);
        Session s;
        ChooseSchedule(s, "1");
        s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800").TypeLine("");
        TypeNames(s, {"", "", c.first, "Bell", "Cole", c.fourth});
        s.TypeLine("").TypeLine("ZZ");
        s.Run();
        EXPECT_EQ(s.Printed(),
                  Margin + Heading("03/15/24", "Fairlow Links", 22) + c.lines + Footer("One"));
    }
}

// Pairs from the first and tenth tees share a time; the pairs follow at 7 and 8 minutes in turn.
// Stopping after an odd number leaves the last first-tee foursome without a partner.
TEST(TwoTeeSchedule, PairsShareTheirTimeFrom0800) {
    const std::vector<std::string> times{"0800", "0800", "807", "807", "815",
                                         "815",  "822",  "822", "830"};
    Session s;
    ChooseSchedule(s, "2");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
    std::vector<Foursome> printed;
    for (int n = 1; n <= 9; ++n) {
        Foursome f = NamesFor(n);
        TypeNames(s, f);
        f.time = times[static_cast<std::size_t>(n - 1)];
        f.tee = n % 2 == 1 ? "1" : "10";
        printed.push_back(f);
    }
    s.TypeLine("ZZ");
    s.Run();
    EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 77, printed, "One"));
    EXPECT_TRUE(AtMainMenu(s)) << s.Dump();
}

// The pairing follows the count over the whole run: the 47th foursome (tee 1) ends page 1 and
// its tenth-tee partner, at the same time, opens page 2.
TEST(TwoTeeSchedule, PairingRunsOnAcrossThePageBreak) {
    Session s;
    ChooseSchedule(s, "2");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("800");
    std::vector<Foursome> page1, page2;
    for (int k = 0; k < 49; ++k) {
        if (k == 47)
            s.TypeLine("03/16/24").TypeLine("Orlembar Downs");
        Foursome f = NamesFor(k + 1);
        TypeNames(s, f);
        const int pair = k / 2;
        f.time = pair == 0 ? "800" : Hhmm(8 * 60 + pair / 2 * 15 + pair % 2 * 7);
        f.tee = k % 2 == 0 ? "1" : "10";
        (k < 47 ? page1 : page2).push_back(f);
    }
    s.TypeLine("ZZ");
    s.Run();
    ASSERT_EQ(page1[16].time, "900");  // the 17th foursome: 852 + 8 rolled over
    ASSERT_EQ(page1.back().time, "1052");
    ASSERT_EQ(page2[0].time, "1052");
    EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 77, page1, "One") +
                               PageOf("03/16/24", "Orlembar Downs", 77, page2, "Two"));
}

// Neither the two-tee nor the shotgun schedule ever asks for a tee.
TEST(ScheduleRun, TwoTeeAndShotgunNeverShowTheTeePrompt) {
    for (const std::string option : {"2", "3"}) {
        for (int foursomes : {0, 1}) {
            SCOPED_TRACE("option " + option + " after " + std::to_string(foursomes));
            Session s;
            ChooseSchedule(s, option);
            s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0800");
            if (foursomes == 1)
                TypeNames(s, NamesFor(1));
            s.Run();
            ExpectScreenTexts(s,
                              {{13, 2, std::string(78, ' ')},
                               {14, 2, " First player in foursome. Enter ZZ to halt entry: ? "}});
        }
    }
}

// One start time on every line of every page, three foursomes to a tee, and the tees counting
// on across the page break and past the 18th: the 47th and 48th foursomes share tee 16, the
// 55th is alone on tee 19.
TEST(ShotgunSchedule, OneTimeThreeToATeeAcrossThePageBreak) {
    Session s;
    ChooseSchedule(s, "3");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0830");
    std::vector<Foursome> page1, page2;
    for (int n = 1; n <= 55; ++n) {
        if (n == 48)
            s.TypeLine("03/16/24").TypeLine("Orlembar Downs");
        Foursome f = NamesFor(n);
        TypeNames(s, f);
        f.time = "0830";
        f.tee = std::to_string((n - 1) / 3 + 1);
        (n <= 47 ? page1 : page2).push_back(f);
    }
    s.TypeLine("ZZ");
    s.Run();
    ASSERT_EQ(page1.back().tee, "16");
    ASSERT_EQ(page2.front().tee, "16");
    ASSERT_EQ(page2.back().tee, "19");
    EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 77, page1, "One") +
                               PageOf("03/16/24", "Orlembar Downs", 77, page2, "Two"));
    EXPECT_TRUE(AtMainMenu(s)) << s.Dump();
}

// The shotgun time is printed as typed, whatever it is.
TEST(ShotgunSchedule, TimeIsPrintedAsTyped) {
    for (const std::string typed : {"", "8:30", "40000"}) {
        SCOPED_TRACE("typed \"" + typed + "\"");
        Session s;
        ChooseSchedule(s, "3");
        s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine(typed);
        std::vector<Foursome> printed;
        for (int n = 1; n <= 4; ++n) {
            Foursome f = NamesFor(n);
            TypeNames(s, f);
            f.time = typed;
            f.tee = n <= 3 ? "1" : "2";
            printed.push_back(f);
        }
        s.TypeLine("ZZ");
        s.Run();
        EXPECT_EQ(s.Printed(), PageOf("03/15/24", "Fairlow Links", 77, printed, "One"));
    }
}

// Page words beyond "Four" are the page's number: a five-page schedule ends "Page 5".
TEST(ScheduleRun, PagesAfterTheFourthShowTheirNumber) {
    const std::vector<std::string> words{"One", "Two", "Three", "Four", "5"};
    Session s;
    ChooseSchedule(s, "3");
    s.TypeLine("03/15/24").TypeLine("Fairlow Links").TypeLine("0830");
    std::string expected;
    std::vector<Foursome> page;
    for (int n = 1; n <= 4 * 47; ++n) {
        Foursome f = NamesFor(n);
        TypeNames(s, f);
        f.time = "0830";
        f.tee = std::to_string((n - 1) / 3 + 1);
        page.push_back(f);
        if (n % 47 == 0) {
            const std::string date = "03/" + std::to_string(14 + n / 47) + "/24";
            expected += PageOf(date, "Fairlow Links", 77, page,
                               words[static_cast<std::size_t>(n / 47 - 1)]);
            page.clear();
            s.TypeLine("03/" + std::to_string(15 + n / 47) + "/24").TypeLine("Fairlow Links");
        }
    }
    s.TypeLine("ZZ");
    s.Run();
    expected += PageOf("03/19/24", "Fairlow Links", 77, {}, "5");
    EXPECT_EQ(s.Printed(), expected);
}

}  // namespace
