// ScheduleMenu: the tee-off schedule options screen (main menu choice 4).
#pragma once

void ScheduleMenu();
