#include "reports/print_list.h"

// Not yet built: the menu returns straight to where it was.
void PrintList(GolferRecord& record) { (void)record; }
