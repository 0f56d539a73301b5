// A CUPS print queue, reached through libcups: a job goes to it as one PDF document.
//
// The queue is looked up once at start (a queue CUPS does not know is refused then) and kept
// for the run. Each job connects anew, with a 10 s limit on the connection and on every answer
// the queue owes; a queue that cannot be reached in time, or that does not accept the job,
// gives a refusal, never a failure of the run. Once the queue has accepted a job, CUPS owns it.
#pragma once

#include <string>
#include <vector>

#include "print/pdf_sheets.h"
#include "print/print_job.h"

// Looks the queue up ("default" is CUPS's default destination) and keeps it for the run; false
// with one line in *why when CUPS does not know it.
bool FindPrintQueue(const std::string& queue, std::string* why);

// Draws the sheets on the queue's default paper (the locale's when the queue names none) and
// sends them to the queue as one job with the title.
JobDelivery SendSheetsToQueue(const std::vector<SheetLines>& sheets, const std::string& title,
                              const std::string& queue);

// Forgets the queue looked up at start.
void ForgetPrintQueue();
