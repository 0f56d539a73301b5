#include "screens/change_record.h"

// Not yet built: the menu returns straight to where it was.
void ChangeRecord(GolferRecord& record) { (void)record; }
