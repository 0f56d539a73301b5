// The club list printed to PRINTER.PRN and read back as one print job, for the benchmarks that
// turn it into PDF sheets or send it through CUPS's filters.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "print/print_job.h"
#include "reports/print_list.h"
#include "store/golfer_record.h"
#include "ui/printer.h"

// Prints the whole list of the indexed club (group name, date, Enter) and closes the printer.
inline void PrintTheListToPrinterFile() {
    Platform.scriptKeys.clear();
    for (char ch : std::string("hilltop\r03/07/24\r\r"))
        Platform.scriptKeys.emplace_back(1, ch);
    PrintList(RecordBuffer);
    ClosePrinter();
}

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The printed list as one job, its pages ending after each page footer (the page-number line
// and the three empty lines after it).
inline PrintJob ClubListJob(std::string bytes) {
    PrintJob job{ReportKind::ClubList, std::move(bytes), {}};
    for (std::size_t at = job.bytes.find("Page #:"); at != std::string::npos;
         at = job.bytes.find("Page #:", at + 1))
        job.pageEnds.push_back(job.bytes.find("\r\n", at) + 2 + 3 * 2);
    return job;
}
