#include "screens/browse_records.h"

// Not yet built: the menu returns straight to where it was.
void BrowseRecords(GolferRecord& record) { (void)record; }
void ToggleMark(GolferRecord& record) { (void)record; }
