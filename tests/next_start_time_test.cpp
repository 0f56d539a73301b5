// The start-time step of the tee-off schedules and the footer's page words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schedule/schedule_run.h"

namespace {

TEST(NextStartTime, StepsRollOverAndReadTheNumberAtTheStart) {
    struct Case {
        std::string previous;
        int minutes;
        std::string next;
    };
    const std::vector<Case> cases{
        {"0800", 7, "807"},  // no leading zero in a worked-out time
        {"807", 8, "815"},
        {"852", 8, "900"},  // 60 minutes roll into the next hour
        {"1252", 8, "1300"},
        {"2352", 8, "2400"},  // the hour never wraps
        {"0850", 7, "857"},
        {"857", 8, "905"},  // past 60 as well, not only at exactly 60
        {"959", 7, "1006"},
        {"8:00", 7, "15"},  // the number at the start is 8
        {"", 7, "7"},       // no number counts as 0
        {"noon", 8, "8"},
        {"  0800", 7, "807"},  // leading blanks are no part of the number
        {"807.5", 8, "816"},   // a half goes to the even neighbour: 808
        {"806.5", 8, "814"},
        {"-5", 7, "2"},
        {"32752", 7, "32759"},  // the last time of day a 16-bit time value holds
        {"32759", 8, "32759"},  // 32767 rolls over to 32807, which does not fit: kept
        {"32767", 7, "32767"},  // the next one does not fit: kept as it stands
        {"32755", 7, "32755"},  // 32762 rolls over to 32802, which does not fit
        {"40000", 7, "40000"},  // beyond 16 bits: kept, never wrapped
        {"-40000", 8, "-40000"},
        {"32767.5", 7, "32767.5"},  // rounds to 32768
        {"1E9", 8, "1E9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextStartTime(c.previous, c.minutes), c.next)
            << "\"" << c.previous << "\" + " << c.minutes;
    }
}

TEST(PageWordFor, WordsUpToFourThenTheNumber) {
    const std::vector<std::pair<long, std::string>> cases{
        {1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}, {5, "5"}, {12, "12"}, {100, "100"}};
    for (const auto& [page, word] : cases)
        EXPECT_EQ(PageWordFor(page), word) << page;
}

}  // namespace
