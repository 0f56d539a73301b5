#include "reports/print_record.h"

// Not yet built: the menu returns straight to where it was.
void PrintRecord(GolferRecord& record) { (void)record; }
