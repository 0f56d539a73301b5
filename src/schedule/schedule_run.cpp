#include "schedule/schedule_run.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace {

constexpr int TopMarginLines = 5;
constexpr int HeadingEndLine = 13;  // the page's last heading line
constexpr int FullPageLine = 60;    // the page's last schedule line: 47 foursomes to a page
constexpr int WideRuleLength = 77;

// The columns shared by the column heads and the schedule lines.
constexpr int TimeColumn = 2;
constexpr int TeeColumn = 9;
constexpr std::array<int, 4> PlayerColumns{14, 29, 46, 64};
// The bars before the tee, between the names, and closing the line; the heads close at 76.
constexpr std::array<int, 6> LineBars{7, 12, 27, 44, 62, 78};

void PrintAt(int column, std::string_view text) {
    TabTo(PrinterOut, column);
    WriteText(PrinterOut, text);
}

void PrintRuleLine(int column, int length) {
    PrintAt(column, std::string(static_cast<std::size_t>(length), '='));
    EndLine(PrinterOut);
}

// A whole number as a time value, when it fits the 16 bits a time value has.
std::optional<std::int16_t> TimeValueOf(long value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::string WithoutLeadingBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

bool IsStopSignal(const std::string& firstPlayer) {
    return firstPlayer == "ZZ" || firstPlayer == "zz";
}

// Printer lines 6 to 13 of a page.
void ScheduleHeading(const ScheduleRun& run, const ScheduleKind& kind) {
    PrintRuleLine(1, WideRuleLength);
    PrintAt(9, ClubHeading);
    EndLine(PrinterOut);
    PrintRuleLine(2, kind.headingRuleLength);
    PrintAt(2, "STARTING TIMES FOR TOURNAMENT ON ");
    WriteText(PrinterOut, run.tournamentDate);
    EndLine(PrinterOut);
    PrintAt(2, "AT THE ");
    WriteText(PrinterOut, run.tournamentLocation);
    EndLine(PrinterOut);
    PrintRuleLine(1, WideRuleLength);
    PrintAt(1, "TIME");
    PrintAt(7, "|");
    PrintAt(8, "Tee");
    PrintAt(12, "|");
    PrintAt(14, "   Player#1");
    PrintAt(27, "|");
    PrintAt(30, "   Player#2");
    PrintAt(44, "|");
    PrintAt(46, "   Player#3");
    PrintAt(62, "|");
    PrintAt(64, "Player#4");
    PrintAt(76, "|");
    EndLine(PrinterOut);
    PrintRuleLine(1, WideRuleLength);
}

// One foursome's line. An entry too long for its field pushes the rest of the line on by the
// column rule, so a long name never runs into the next one.
void ScheduleLine(const ScheduleRun& run) {
    PrintAt(TimeColumn, run.timeText);
    PrintAt(LineBars[0], "|");
    PrintAt(TeeColumn, run.teeText);
    for (std::size_t player = 0; player < run.players.size(); ++player) {
        PrintAt(LineBars[player + 1], "|");
        PrintAt(PlayerColumns[player], run.players[player]);
    }
    PrintAt(LineBars[5], "|");
    EndLine(PrinterOut);
}

// Ends the page in hand: the closing rule and the page word.
void PageFooter(ScheduleRun& run) {
    ++run.pageNumber;
    run.pageWord = PageWordFor(run.pageNumber);
    PrintRuleLine(2, WideRuleLength);
    EndLine(PrinterOut);
    PrintAt(36, "Page ");
    PrintAt(41, run.pageWord);
    EndLine(PrinterOut);
    for (int line = 0; line < 3; ++line)
        EndLine(PrinterOut);
    MarkPageEnd();
}

// 7 and 8 minutes in turn, counted in steps since the first start time.
int StepMinutes(long step) {
    return step % 2 != 0 ? 7 : 8;
}

void StepStartTime(ScheduleRun& run, TimeStep step) {
    const long k = run.groupCount;
    switch (step) {
        case TimeStep::EveryFoursome:
            run.timeText = NextStartTime(run.timeText, StepMinutes(k));
            break;
        case TimeStep::EveryPair:
            // The tenth-tee foursome of a pair shares the first-tee foursome's time.
            if (k % 2 == 0)
                run.timeText = NextStartTime(run.timeText, StepMinutes(k / 2));
            break;
        case TimeStep::Unchanged:
            break;
    }
}

void ChooseTee(ScheduleRun& run, TeeRule rule) {
    const long k = run.groupCount;
    switch (rule) {
        case TeeRule::Asked:
            MoveCursor(13, 2);
            run.teeText = PromptText(
                " Starting Tee. If all starts on are on first tee, enter a CR.", Mark::Question);
            if (run.teeText.empty())
                run.teeText = "1";
            break;
        case TeeRule::FirstAndTenth:
            run.teeText = k % 2 == 0 ? "1" : "10";
            break;
        case TeeRule::ThreeToATee:
            if (k % 3 == 0)
                ++run.teeNumber;
            run.teeText = IntegerDigits(run.teeNumber);
            break;
    }
}

// The four names of a foursome; false when the first one is the stop signal.
bool ReadFoursome(ScheduleRun& run) {
    MoveCursor(14, 2);
    run.players[0] =
        PromptText(" First player in foursome. Enter ZZ to halt entry: ", Mark::Question);
    if (IsStopSignal(run.players[0]))
        return false;
    MoveCursor(15, 2);
    run.players[1] = PromptText(" Second player in foursome is: ", Mark::Question);
    MoveCursor(16, 2);
    run.players[2] = PromptText(" Third player in foursome is: ", Mark::Question);
    MoveCursor(17, 2);
    run.players[3] = PromptText(" Fourth player in foursome is: ", Mark::Question);
    return true;
}

enum class PageEnd { Full, Stopped };

// One printed page: margin, date and location, heading, then foursomes until the page is full
// or the stop signal is typed, and the footer.
PageEnd SchedulePage(ScheduleRun& run, const ScheduleKind& kind) {
    for (int line = 0; line < TopMarginLines; ++line)
        EndLine(PrinterOut);
    ClearScreen();
    ClearWorkArea();
    DrawScreenFrame();
    // Asked on every page: a tournament may move on to another course on a later page.
    MoveCursor(5, 7);
    run.tournamentDate = PromptText("Tournament Date is ", Mark::Question);
    MoveCursor(6, 7);
    run.tournamentLocation = PromptText("Tournament Location is ", Mark::Question);
    WriteAt(7, 7, "Put paper in printer on first line below perforation.");
    ScheduleHeading(run, kind);
    run.pageLines = HeadingEndLine;
    WriteAt(10, 2, " Press <CR> to begin entering schedule.");
    WriteAt(11, 2, " To stop Entries type ZZ for First Player name after last name entry.");
    for (;;) {
        if (run.groupCount == 0) {
            // The one start time of the run; every later time is worked out from it.
            MoveCursor(12, 2);
            run.timeText =
                PromptText(" Enter Starting Time (For example, 0800 or 1300). Do not use AM or PM ",
                           Mark::Question);
        } else {
            StepStartTime(run, kind.timeStep);
        }
        ChooseTee(run, kind.teeRule);
        if (!ReadFoursome(run)) {
            PageFooter(run);
            return PageEnd::Stopped;
        }
        WriteAt(18, 2, " Press Enter (CR) to print out line of schedule.");
        run.timeText = WithoutLeadingBlanks(run.timeText);
        ScheduleLine(run);
        ++run.pageLines;
        ++run.groupCount;
        if (run.pageLines == FullPageLine) {
            PageFooter(run);
            return PageEnd::Full;
        }
        ClearScreen();
    }
}

}  // namespace

void RunSchedule(const ScheduleKind& kind) {
    StartPrintJob(kind.report);
    ScheduleRun run;
    CenterText(2, kind.title);
    while (SchedulePage(run, kind) == PageEnd::Full) {
    }
}

std::string NextStartTime(std::string_view previousTime, int minutes) {
    const std::optional<std::int16_t> timeValue =
        TimeValueOf(RoundHalfEven(NumberAtStart(previousTime)));
    if (!timeValue)
        return std::string(previousTime);
    long next = long{*timeValue} + minutes;
    // Any minutes past 59 belong to the next hour, not only exactly 60: a start time off the
    // quarter-hour pattern (0850) must go on to 905, never to 865.
    if (next % 100 >= 60)
        next += 40;
    if (!TimeValueOf(next))
        return std::string(previousTime);
    return IntegerDigits(next);
}

std::string PageWordFor(long pageNumber) {
    switch (pageNumber) {
        case 1:
            return "One";
        case 2:
            return "Two";
        case 3:
            return "Three";
        case 4:
            return "Four";
        default:
            return IntegerDigits(pageNumber);
    }
}
