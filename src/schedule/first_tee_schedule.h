// PrintFirstTeeSchedule: schedule option 1, every foursome from a tee the operator types.
#pragma once

void PrintFirstTeeSchedule();
