// A CUPS print queue, reached as lp reaches it: a job goes to it as one PDF document.
//
// The queue lives on the print server that libcups names (CUPS_SERVER, ServerName in the
// user's or the machine's client.conf, else the local socket), and every request goes over a
// connection to that server; only a destination that is a printer of its own (one libcups
// found on the network, unknown to the server) is reached at the printer itself.
//
// At start the server is asked for the queue: a queue the server does not know is refused,
// but a server that cannot be reached is no reason not to start, and each job tries again. A
// job counts as delivered only once the server has said so: the job created, its document
// taken, and the job read back (it exists, holds its document, and is neither aborted nor
// canceled). Each answer is waited for 10 s at the most and the whole delivery 30 s; anything
// short of that fails the job, what the server holds of it is canceled as far as it still
// answers, and the caller keeps the job in "PRINTER.PRN".
//
// The job goes as lp sends one: on the queue's own default paper (the locale's when the queue
// names none) and with the user's options for the queue (lpoptions).
#pragma once

#include <string>
#include <vector>

#include "print/pdf_sheets.h"
#include "print/print_job.h"

// Test seams: the longest wait for one answer of the server and for the whole delivery of a
// job, in milliseconds; 10 s and 30 s in the program.
extern int QueueAnswerLimitMs;
extern int QueueJobLimitMs;

// How the queue stood at start.
enum class QueueAtStart {
    Known,          // the server knows it (or it is a printer of its own)
    Unknown,        // the server was asked and does not know it
    ServerUnknown,  // the server could not be reached, so nobody could say
};

// Asks for the queue ("default" is the user's or the server's default destination); for
// Unknown, one line in *why.
QueueAtStart FindPrintQueue(const std::string& queue, std::string* why);

// Draws the sheets on the queue's paper and sends them to the queue as one job with the title.
JobDelivery SendSheetsToQueue(const std::vector<SheetLines>& sheets, const std::string& title,
                              const std::string& queue);

// Forgets what was looked up at start.
void ForgetPrintQueue();
