// Placeholder until the terminal front end lands.
#include "shell/run.h"
int main() { return RunFairlow().end == RunEnd::Quit ? 0 : 1; }
