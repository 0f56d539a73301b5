// The three tee-off schedules of the options screen, one row each of one table: what each kind
// brings to the shared run (schedule_run.h) and whether the screen is cleared around it.
#pragma once

enum class ScheduleOption {
    FirstTee,  // option 1: every foursome from the tee typed for it, at 7 and 8 minutes in turn
    TwoTee,    // option 2: pairs of foursomes from the first and the tenth tee
    Shotgun,   // option 3: one start time for all, three foursomes to a tee
};

// Prints one whole schedule. The first-tee schedule's title goes over the options screen,
// which stays until its first page clears it, and its last screen stays when it returns; the
// two other schedules start and end on a cleared screen.
void PrintSchedule(ScheduleOption option);
