#include "screens/correct_scores.h"

// Not yet built: the menu returns straight to where it was.
void CorrectScores(GolferRecord& record) { (void)record; }
