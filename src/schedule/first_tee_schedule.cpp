#include "schedule/first_tee_schedule.h"

#include "schedule/schedule_run.h"

namespace {

// Foursomes at 7 and 8 minutes in turn, two to the quarter hour, each from the tee typed for
// it (the first tee when none is typed).
constexpr ScheduleKind FirstTeeSchedule{"P R I N T  F I R S T  T E E  O N L Y  S C H E D U L E", 22,
                                        TimeStep::EveryFoursome, TeeRule::Asked,
                                        ReportKind::FirstTee};

}  // namespace

// The title goes over the options screen, which stays until the first page clears it.
void PrintFirstTeeSchedule() {
    RunSchedule(FirstTeeSchedule);
}
