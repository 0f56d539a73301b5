// PrintTwoTeeSchedule: schedule option 2, foursomes in pairs from the first and tenth tees.
#pragma once

void PrintTwoTeeSchedule();
