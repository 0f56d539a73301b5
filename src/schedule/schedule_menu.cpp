#include "schedule/schedule_menu.h"

// Not yet built: the menu returns straight to where it was.
void ScheduleMenu() {}
