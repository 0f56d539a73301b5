// The printer: a byte sink on continuous paper.
//
// Printed bytes go to the file "PRINTER.PRN" in the current directory, opened for appending
// when the first byte is printed (created when missing) and written through at every line end.
// The file is closed whenever a menu waits for its key, so between reports it may be sent to a
// printer and removed; the next report opens it anew.
// A named pipe or a device under that name works the same way, so the stream can be pointed at
// a real printer. The bytes themselves are fixed by the printer LineWriter (ui/line_writer.h).
#pragma once

inline constexpr const char* PrinterFileName = "PRINTER.PRN";

// Queues one byte of the current line.
void PrinterSend(char byte);
// The line has ended: its bytes go to the printer now.
void PrinterLineDone();
// Sends what is queued and closes the printer file (at the end of the run).
void ClosePrinter();
