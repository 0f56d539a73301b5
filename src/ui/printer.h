// The printer: a byte sink on continuous paper, and the print jobs that go through it.
//
// A print job is everything printed from the start of a report (StartPrintJob, called by the
// record, the club list and the schedules with their kind) to the next single-key menu wait
// (EndPrintJob, called by the menus' key reader). The report marks where its own pages end
// (MarkPageEnd after each page footer); those places travel with the job, outside its bytes.
// A job that printed nothing is no job: nothing is sent anywhere.
//
// Where the bytes go ("PRINTER.PRN", a print queue, a PDF folder) and how they are written is
// in print/printer_output.h, which sits below the screen toolkit. The job's start and end are here,
// above it: a job the queue refuses is appended to "PRINTER.PRN" instead, and one line on the
// message rows says so until a key, which is not acted on.
#pragma once

#include "print/print_job.h"
#include "print/printer_output.h"

// A report begins: what it prints is one job of that kind. A job still open with bytes in it
// ends first.
void StartPrintJob(ReportKind report);
// A single-key menu wait: the job, if one is open, is finished and goes where jobs go. A job
// kept in "PRINTER.PRN" says so on the message row until a key, which is thrown away; a job
// delivered with a word to say ("Queued: office is stopped: toner change") leaves it on the
// message row until the menu's key, which is acted on as usual.
void EndPrintJob();
// The menu's key came: the row under a delivery's word is as it was.
void PutBackPrintNoticeRow();
