#include "schedule/schedule_kinds.h"

#include <array>

#include "schedule/schedule_run.h"
#include "ui/screen.h"

namespace {

struct ScheduleChoice {
    ScheduleKind kind;
    bool clearsTheScreen;  // before the run and after it
};

// In the order of ScheduleOption.
constexpr std::array<ScheduleChoice, 3> ScheduleChoices{{
    // Foursomes at 7 and 8 minutes in turn, two to the quarter hour, each from the tee typed
    // for it (the first tee when none is typed).
    {{"P R I N T  F I R S T  T E E  O N L Y  S C H E D U L E", 22, TimeStep::EveryFoursome,
      TeeRule::Asked, ReportKind::FirstTee},
     false},
    // A pair of foursomes at each time, one from the first tee and one from the tenth; the
    // pairs follow at 7 and 8 minutes in turn. The pairing runs on across page breaks.
    {{"P R I N T  1 S T  A N D  1 0 T H  T E E  S C H E D U L E", 77, TimeStep::EveryPair,
      TeeRule::FirstAndTenth, ReportKind::TwoTee},
     true},
    // Every foursome starts at the time typed for the first, three to a tee: tee 1 for
    // foursomes 1 to 3, tee 2 for 4 to 6, and on past tee 18 when the field is larger than the
    // course.
    {{"P R I N T  S H O T G U N  S T A R T  S C H E D U L E ", 77, TimeStep::Unchanged,
      TeeRule::ThreeToATee, ReportKind::Shotgun},
     true},
}};

}  // namespace

void PrintSchedule(ScheduleOption option) {
    const ScheduleChoice& choice = ScheduleChoices[static_cast<std::size_t>(option)];
    if (choice.clearsTheScreen)
        ClearScreen();
    RunSchedule(choice.kind);
    if (choice.clearsTheScreen)
        ClearScreen();
}
