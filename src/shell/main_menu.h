// MainMenu: the program's outermost loop, from the first key after the welcome screen until
// Esc or 7. Every return from a screen redraws the whole menu, so the record count it shows is
// always the current one.
#pragma once

void MainMenu();
