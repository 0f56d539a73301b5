// PrintShotgunSchedule: schedule option 3, one start time for all, three foursomes to a tee.
#pragma once

void PrintShotgunSchedule();
