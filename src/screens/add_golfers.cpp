#include "screens/add_golfers.h"

// Not yet built: the menu returns straight to where it was.
void AddGolfers(GolferRecord& record) { (void)record; }
