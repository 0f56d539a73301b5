// A print job: everything printed from the start of a report to the next single-key menu wait.
//
// The printer collects a job's bytes exactly as they go to paper (code page 437, CR LF line
// ends, no form feeds) together with the places where the report's own pages end, so that a
// job rendered on sheets breaks where the report does rather than every 66 lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class ReportKind {
    Record,    // one golfer's record
    ClubList,  // the list of all golfers
    FirstTee,  // the first-tee schedule
    TwoTee,    // the first and tenth tee schedule
    Shotgun,   // the shotgun start schedule
};

struct PrintJob {
    ReportKind report = ReportKind::Record;
    std::string bytes;                  // the printer's bytes of the whole job
    std::vector<std::size_t> pageEnds;  // offsets into bytes at which a report page ends
};

// What became of a finished job handed to a print queue or a PDF folder.
struct JobDelivery {
    bool delivered = false;  // the queue accepted the job, or its PDF file is saved
    std::string refusal;     // when not delivered: why, in a few words for the message row
    std::string notice;      // when delivered: a word for the message row, e.g. a stopped queue
};
