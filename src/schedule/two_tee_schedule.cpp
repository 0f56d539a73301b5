#include "schedule/two_tee_schedule.h"

#include "schedule/schedule_run.h"
#include "ui/screen.h"

namespace {

// A pair of foursomes at each time, one from the first tee and one from the tenth; the pairs
// follow at 7 and 8 minutes in turn. The pairing runs on across page breaks.
constexpr ScheduleKind TwoTeeSchedule{"P R I N T  1 S T  A N D  1 0 T H  T E E  S C H E D U L E",
                                      77, TimeStep::EveryPair, TeeRule::FirstAndTenth,
                                      ReportKind::TwoTee};

}  // namespace

void PrintTwoTeeSchedule() {
    ClearScreen();
    RunSchedule(TwoTeeSchedule);
}
