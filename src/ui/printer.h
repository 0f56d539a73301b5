// The printer: a byte sink on continuous paper.
//
// Printed bytes go to the file "PRINTER.PRN" in the current directory, opened for appending
// (created when missing) when the first of them is written. They are held in memory and written
// in large blocks: when the block is full, whenever the program waits for a key or a typed line
// (so a schedule reaches a pipe or a printer foursome by foursome while the next one is typed),
// and when the report is done. The club list's look at the keyboard for Esc between two golfers
// is no wait and writes nothing.
// A report is done when a menu next waits for its key: the file is then closed, so between
// reports it may be sent to a printer and removed, and the next report opens it anew. Prompts
// keep it open, so a schedule typed in foursome by foursome stays in one file.
// A named pipe or a device under that name works the same way, so the stream can be pointed at
// a real printer. The bytes themselves are fixed by the printer LineWriter (ui/line_writer.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr const char* PrinterFileName = "PRINTER.PRN";
// Printed bytes held before they are written: a block of the printer file.
inline constexpr std::size_t PrinterBlockSize = 64 * 1024;

// Printed bytes not yet written; only the printer's routines change it.
extern std::string PrinterPending;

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
// The report is done (a menu waits for its key): what is queued is written and the file closed.
// A close that fails is a printer failure like a failed write.
void ClosePrinter();
// write() calls made on the printer file so far in this run, for tests and benchmarks.
long PrinterWriteCount();
