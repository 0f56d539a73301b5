// The printer's output: the printed bytes of the open print job and where they go, without the
// screen. What a print job is, and the one line a refused job gets on the message rows, is in
// ui/printer.h, above the toolkit; the line writer and the key reader reach the printer here.
//
// Where a job goes is chosen at start (print/print_destination.h):
//   - by default it is appended to "PRINTER.PRN" in the data directory (created when missing).
//     The bytes wait in memory and are written in blocks: when a block is full, whenever the
//     program waits for a key or a typed line (so a schedule reaches a pipe or a printer
//     foursome by foursome while the next one is typed), and at the job's end. The club list's
//     look at the keyboard for Esc between two golfers is no wait and writes nothing. The file
//     is opened at the job's first write and closed at its end, so between jobs it may be sent
//     to a printer and moved away, and the next job starts it anew.
//     While it is open, a plain file is held under an exclusive flock, so a script can wait for
//     the job's end: `flock PRINTER.PRN mv PRINTER.PRN sent.prn`. Once the lock is taken the open
//     file is compared with the name, and the name opened again when the file was moved in the
//     meantime. Before the lock is let go, the job's page ends and its end are appended to
//     "PRINTER.PRN.idx", so that the file can later be drawn on sheets as the jobs were (a file
//     started anew starts its index anew). A named pipe or a device under the name takes the
//     bytes the same way, unlocked and without an index;
//     it never hangs the program: a pipe without a reader is tried again every 100 ms, a write
//     that makes no progress is waited on with poll, and after 10 s of either (or of waiting
//     for the lock) the run ends with "Device timeout: PRINTER.PRN".
//   - for a print queue or a PDF folder the job is collected whole in memory and handed over at
//     its end. A job the queue refuses is appended to "PRINTER.PRN" instead.
// A run that ends with a job open (a failure, a signal) appends the job's bytes so far to
// "PRINTER.PRN". The bytes themselves are fixed by the printer LineWriter (ui/line_writer.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "print/print_job.h"

inline constexpr const char* PrinterFileName = "PRINTER.PRN";
// Beside a plain "PRINTER.PRN": where its jobs and their report pages end, as byte offsets in
// the file, one line for each ("page 4233", "job 8466"), appended at each job's end under the
// file's lock.
inline constexpr const char* PrinterIndexName = "PRINTER.PRN.idx";
// Printed bytes held before they are written to "PRINTER.PRN": a block of the file.
inline constexpr std::size_t PrinterBlockSize = 64 * 1024;

// Printed bytes of the open job not yet written (all of them for a queue or a PDF folder);
// only the printer's routines change it.
extern std::string PrinterPending;

// Test seam: how long a printer that takes no bytes, or a lock that is not given, is waited
// for, in milliseconds; 10 s in the program.
extern int PrinterPatienceMs;

// The open job has printed something (written already or still waiting).
bool PrintJobHasBytes();
// A new job of that kind is open; nothing of an earlier one is kept.
void BeginPrintJob(ReportKind report);
// The report's own page ends here (after a page footer).
void MarkPageEnd();

// Queues one printed byte.
inline void PrinterSend(char byte) {
    PrinterPending.push_back(byte);
}
// Queues printed bytes that are all printable and end before column 80.
inline void PrinterSendRun(std::string_view bytes) {
    PrinterPending.append(bytes);
}
// A printed line has ended: a full block is written now.
void PrinterLineDone();
// The program is about to wait for a key or a typed line: every byte printed so far is written.
void FlushPrinter();
// The open job, if any, is finished and goes where jobs go: the rest of it written to
// "PRINTER.PRN" and the file let go, or the whole job handed to the queue or the folder. The
// answer says whether a queue or a folder took it; a refused job is in "PRINTER.PRN" by then.
JobDelivery SendOffPrintJob();
// The run ends: an open job's bytes so far go to "PRINTER.PRN". A close that fails is a printer
// failure like a failed write.
void ClosePrinter();
// Forgets any job and closes the printer file without writing (a fresh start of the program
// state).
void ResetPrinter();

// The open job as it stands: its kind, the bytes not yet written (all of them for a queue or a
// PDF folder) and its page ends so far. For tests.
PrintJob PrintJobSoFar();

// write() calls made on the printer file so far in this run, for tests and benchmarks.
long PrinterWriteCount();
