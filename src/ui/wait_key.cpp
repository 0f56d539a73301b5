#include "ui/wait_key.h"

#include "ui/clock_key.h"
#include "ui/printer.h"

std::string LastKey;

void ResetLastKey() {
    LastKey.clear();
}

void WaitKeyWithClock() {
    // A report is done by the time a menu waits for its key: its print job ends here and goes
    // where jobs go ("PRINTER.PRN" is let go, so it can be sent and moved away between reports).
    // Prompts keep the job open, so a schedule stays one job.
    EndPrintJob();
    LastKey = ReadKeyWithClock();
    // A word the job's end left on the message row stays until this key, which is acted on.
    PutBackPrintNoticeRow();
}
