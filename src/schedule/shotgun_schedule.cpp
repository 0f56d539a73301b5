#include "schedule/shotgun_schedule.h"

#include "schedule/schedule_run.h"
#include "ui/screen.h"

namespace {

// Every foursome starts at the time typed for the first, three to a tee: tee 1 for foursomes
// 1 to 3, tee 2 for 4 to 6, and on past tee 18 when the field is larger than the course.
constexpr ScheduleKind ShotgunSchedule{"P R I N T  S H O T G U N  S T A R T  S C H E D U L E ", 77,
                                       TimeStep::Unchanged, TeeRule::ThreeToATee,
                                       ReportKind::Shotgun};

}  // namespace

void PrintShotgunSchedule() {
    ClearScreen();
    RunSchedule(ShotgunSchedule);
}
