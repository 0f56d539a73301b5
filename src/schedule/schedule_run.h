// The tee-off schedules: one run shared by the three kinds of starting list.
//
// A schedule is typed in foursome by foursome; each foursome's line goes to the printer as soon
// as its four names are in. A printed page is 66 lines on continuous paper:
//
//   lines  1..5   top margin, empty
//   lines  6..13  the heading: rules, the club's name, date, location and the column heads
//   lines 14..60  up to 47 schedule lines, one per foursome
//   then          the footer: a rule, an empty line, "Page One", three empty lines
//
// A kind of schedule brings only four things to the run (ScheduleKind): its screen title, the
// length of the rule under the club's name, how the start time moves on from one foursome to
// the next, and how the tee is chosen. Nothing is read from or written to the golfer file: the
// player names are free text, printed as typed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "print/print_job.h"

// The club's name as every schedule page prints it.
inline constexpr std::string_view ClubHeading = "O R L E M B A R  ";

// How the start time moves on before each foursome after the first.
enum class TimeStep {
    EveryFoursome,  // 7 and 8 minutes in turn, foursome by foursome
    EveryPair,      // pairs share a time; the pairs follow at 7 and 8 minutes in turn
    Unchanged,      // every foursome starts at the time typed for the first
};

// Where the Tee column's text comes from.
enum class TeeRule {
    Asked,          // typed for every foursome; an empty answer is the first tee
    FirstAndTenth,  // tees 1 and 10 in turn
    ThreeToATee,    // tee 1 for foursomes 1 to 3, tee 2 for 4 to 6, and so on, past 18
};

struct ScheduleKind {
    std::string_view title;  // centred on row 2 when the run starts
    int headingRuleLength;   // the rule of "=" under the club's name
    TimeStep timeStep;
    TeeRule teeRule;
    ReportKind report;  // the kind of print job the schedule makes
};

// The working state of one run: it starts empty at every run and does not outlive it.
struct ScheduleRun {
    std::string tournamentDate;          // as typed for the current page
    std::string tournamentLocation;      // as typed for the current page
    long pageNumber = 0;                 // pages ended so far
    int pageLines = 0;                   // printer lines of the current page: 13 after the heading
    long groupCount = 0;                 // schedule lines printed in this run, over all pages
    std::string timeText;                // the current foursome's start time as printed
    std::string teeText;                 // the current foursome's Tee column
    std::array<std::string, 4> players;  // as typed; the first one doubles as the stop signal
    std::string pageWord;                // the word after "Page " in the footer
    long teeNumber = 0;                  // the shotgun start's last tee given out
};

// Runs one whole schedule of the given kind, from its title to the footer of its last page.
void RunSchedule(const ScheduleKind& kind);

// The start time that follows a time text by the given minutes (7 or 8). The time value is the
// whole number at the start of the text (hours times 100 plus minutes, 807 for 8:07; 0 when the
// text does not begin with a number), rounded half to even; the result is the value plus the
// minutes in plain digits ("807", never "0807"). Minutes that come to 60 or more roll into the
// next hour (850 + 7 is 857, 857 + 8 is 905); the hour never wraps (2352 + 8 is 2400).
//
// The time value is a 16-bit number. A text whose value, or whose next time, lies outside
// -32768..32767 is no time of day and no time can be worked out from it: it is given back
// unchanged, so the following foursomes repeat it as typed rather than print a made-up time.
std::string NextStartTime(std::string_view previousTime, int minutes);

// The word printed after "Page " in a page's footer: "One" to "Four", then the page's number
// in digits ("5", "12"), which a reader takes in at once and which no page count outruns.
std::string PageWordFor(long pageNumber);
