#include "screens/add_scores.h"

// Not yet built: the menu returns straight to where it was.
void AddScores(GolferRecord& record) { (void)record; }
