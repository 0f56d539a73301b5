#include "reports/delete_marked.h"

// Not yet built: the menu returns straight to where it was.
void DeleteMarked(GolferRecord& record) { (void)record; }
