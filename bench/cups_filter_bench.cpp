// The club list of 10,000 golfers through CUPS's own filters for a cups-pdf queue (cupsfilter
// with the driver's PPD, to the PostScript its backend gets), as the PDF Fairlow draws and, in
// the same iteration, as the plain printer file. The PDF's text must stay text: a sheet turned
// into a picture costs many times the plain file. The counters give the plain file's median
// time and the ratio of the medians (kept within 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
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
#include "store/key_index.h"
#include "ui/printer.h"

namespace {

const char* const CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Seconds that cupsfilter took on the file of that type; negative when it failed.
double FilterSeconds(const std::string& file, const std::string& type) {
    const std::string command = std::string("cupsfilter -p ") + CupsPdfPpd + " -i " + type +
                                " -m application/vnd.cups-postscript " + file +
                                " > filtered.ps 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    return status == 0 ? SecondsSince(start) : -1;
}

void BM_ClubListThroughCupsFilters(benchmark::State& state) {
    ClubDirectory club(state.range(0));
    ResetProgramState();
    Platform.scripted = true;
    Platform.fixedClock = ClockReading{2026, 12, 24, 9, 30, 0};
    BuildKeyIndex();
    PrintTheListToPrinterFile();
    const PrintJob job = ClubListJob(FileBytes(PrinterFileName));
    std::filesystem::create_directory("pdf");
    PrintDestination = {PrintWay::PdfFolder, "pdf"};
    const bool saved = DeliverJob(job).delivered;
    PrintDestination = {};
    std::string pdf;
    for (const auto& entry : std::filesystem::directory_iterator("pdf"))
        pdf = entry.path().string();
    std::vector<double> textSeconds, pdfSeconds;
    for (auto _ : state) {
        if (!saved || pdf.empty()) {
            state.SkipWithError("the PDF was not saved");
            break;
        }
        textSeconds.push_back(FilterSeconds(PrinterFileName, "text/plain"));
        pdfSeconds.push_back(FilterSeconds(pdf, "application/pdf"));
        if (textSeconds.back() < 0 || pdfSeconds.back() < 0) {
            state.SkipWithError(
                "cupsfilter failed (Debian: cups-filters, printer-driver-cups-pdf)");
            break;
        }
        state.SetIterationTime(pdfSeconds.back());
    }
    if (!textSeconds.empty()) {
        state.counters["plain_text_ms"] = 1000 * Median(textSeconds);
        state.counters["ratio_to_plain_text"] = Median(pdfSeconds) / Median(textSeconds);
    }
    CloseDataFile();
    ReleasePdfLibraries();
}

}  // namespace

BENCHMARK(BM_ClubListThroughCupsFilters)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
