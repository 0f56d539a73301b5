// The club list of 100,000 golfers (about 1,700 sheets) saved as a PDF, beside printing the
// same list to "PRINTER.PRN", both measured in each iteration on the same club. The PDF is made
// the way --pdf makes it: the printed job split into sheets at its page ends, drawn by cairo
// and written to a new file in a folder, flushed to disk. The counters give the printer file's
// median time, the ratio of the medians, the sheets and the PDF's size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "club_list_job.h"
#include "platform/platform.h"
#include "print/pdf_sheets.h"
#include "print/print_destination.h"
#include "reports/print_list.h"
#include "shell/run.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/printer.h"

namespace {

void BM_ClubListAsPdf(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    ResetProgramState();
    Platform.scripted = true;
    Platform.fixedClock = ClockReading{2026, 12, 24, 9, 30, 0};
    BuildKeyIndex();
    std::filesystem::create_directory("pdf");
    std::vector<double> printerFileSeconds, pdfSeconds;
    std::size_t sheets = 0;
    for (auto _ : state) {
        std::filesystem::remove(PrinterFileName);
        std::filesystem::remove_all("pdf");
        std::filesystem::create_directory("pdf");
        auto start = std::chrono::steady_clock::now();
        PrintTheListToPrinterFile();
        printerFileSeconds.push_back(SecondsSince(start));

        const PrintJob job = ClubListJob(FileBytes(PrinterFileName));
        PrintDestination = {PrintWay::PdfFolder, "pdf"};
        start = std::chrono::steady_clock::now();
        const JobDelivery saved = DeliverJob(job);
        pdfSeconds.push_back(SecondsSince(start));
        PrintDestination = {};
        state.SetIterationTime(pdfSeconds.back());
        if (!saved.delivered) {
            state.SkipWithError("the PDF was not saved");
            break;
        }
        sheets = SheetsOfJob(job).size();
    }
    state.counters["printer_file_ms"] = 1000 * Median(printerFileSeconds);
    state.counters["ratio_to_printer_file"] = Median(pdfSeconds) / Median(printerFileSeconds);
    state.counters["sheets"] = static_cast<double>(sheets);
    double pdfBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator("pdf"))
        pdfBytes += static_cast<double>(entry.file_size());
    state.counters["pdf_MB"] = pdfBytes / 1e6;
    state.SetLabel(FileSystemName("."));
    CloseDataFile();
    ReleasePdfLibraries();
}

}  // namespace

BENCHMARK(BM_ClubListAsPdf)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
