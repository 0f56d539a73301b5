#include "shell/outside_terminal.h"

#include "print/print_destination.h"
#include "reports/export_club.h"
#include "store/file_check.h"

namespace {

// The check and the export read DIR; one that cannot be read is a golfer file that cannot be.
int RunReadingMode(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    std::string why;
    if (!DataDirectoryUsable(options, &why)) {
        err << why << "\n";
        return ExitUnreadable;
    }
    if (options.mode == ProgramMode::Check)
        return RunFileCheck(options.dataDir, options.dataDirGiven, out, err);
    return RunExport(options.dataDir, options.dataDirGiven, out, err);
}

// The printer file is only read; the PDF is written whole or not at all.
int RunPdfFrom(const ProgramOptions& options, std::ostream& err) {
    std::string why;
    if (RenderPrinterFileAsPdf(options.pdfFromPrinterFile, options.pdfFromOutput, &why))
        return ExitOk;
    err << "fairlow: " << why << "\n";
    return ExitFailed;
}

}  // namespace

bool RunWithoutTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                        int* status) {
    switch (options.mode) {
        case ProgramMode::Interactive:
            return false;
        case ProgramMode::Check:
        case ProgramMode::Export:
            *status = RunReadingMode(options, out, err);
            return true;
        case ProgramMode::PdfFrom:
            *status = RunPdfFrom(options, err);
            return true;
        case ProgramMode::Help:
            out << UsageText();
            break;
        case ProgramMode::Version:
            out << VersionText() << '\n';
            break;
    }
    out.flush();
    *status = ExitOk;
    if (!out) {
        // A full disk or a closed pipe behind standard output: the text did not arrive.
        err << "fairlow: cannot write to standard output\n";
        *status = ExitFailed;
    }
    return true;
}
