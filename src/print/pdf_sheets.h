// A print job drawn on sheets of paper, as a PDF.
//
// The printer bytes are code page 437 text in lines ended by CR LF. On paper each printed line
// is one line of type, each byte one column, in DejaVu Sans Mono (a monospaced font with every
// code page 437 glyph), sized so that 72 lines of 80 columns fit the printable area: a report's
// 66-line page fits with room for a few lines that a long name pushed onto a line of their own.
//
// A sheet ends where the report's own page ends (PrintJob::pageEnds). Where there are no page
// ends left (a golfer's record, the last page of a list, a printer file taken as one stream),
// a sheet holds 66 lines, the page of continuous paper. A page that runs past 72 lines goes on
// to another sheet rather than off the paper.
//
// The PDF is drawn by cairo, which hands the finished bytes to a write function of ours: cairo
// calls it back (a library's callback), and it writes through the file layer, so a full disk
// is reported with the PDF file's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print/print_job.h"

inline constexpr int SheetLineCapacity = 72;    // lines of type that fit a sheet
inline constexpr int SheetColumnCapacity = 80;  // columns of type that fit a sheet
inline constexpr int ContinuousPageLines = 66;  // a page of continuous printer paper

// A sheet of paper in PostScript points (1/72 inch), with the margins the printer cannot reach.
struct PaperSize {
    double width = 0, height = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};

// A4 with quarter-inch margins: the paper when nothing says otherwise.
PaperSize A4Paper();
// The paper of the locale's LC_PAPER (A4 for the C locale, Letter for en_US), with quarter-inch
// margins; A4 when the locale cannot be loaded.
PaperSize LocalePaper();

// The printed lines of one sheet, each the code page 437 bytes of a line without its CR LF.
using SheetLines = std::vector<std::string>;

// The sheets of a job: a new sheet at each page end, otherwise every 66 lines.
std::vector<SheetLines> SheetsOfJob(const PrintJob& job);
// The sheets of printer bytes taken as one continuous stream: every 66 lines.
std::vector<SheetLines> SheetsOfStream(std::string_view bytes);

// Where the PDF's bytes go: an open file, or memory.
struct PdfSink {
    int fd = -1;                    // the file written, when memory is null
    std::string* memory = nullptr;  // the bytes collected in memory (a job for a queue)
    int error = 0;                  // the errno of the first failed write, 0 while all is well
    std::string pending;  // bytes for the file not yet written: cairo hands over a few at a time
};

// Draws the sheets as a PDF with the given title into the sink. Returns 0, or the errno of the
// write that failed (the sink's file then holds an unfinished PDF). Throws ProgramFailure when
// the font cannot be found.
int DrawPdf(const std::vector<SheetLines>& sheets, const PaperSize& paper, const std::string& title,
            PdfSink& sink);

// The type size in points and the distance from one line to the next for a paper.
struct TypeLayout {
    double size = 0;     // the font size
    double pitch = 0;    // baseline to baseline
    double advance = 0;  // the width of one column
    double ascent = 0;   // from the top of a line to its baseline
};
TypeLayout LayoutFor(const PaperSize& paper);

// The title of a report's job, e.g. "Fairlow club list", and its short name for a file name,
// e.g. "club-list".
std::string ReportTitle(ReportKind report);
std::string ReportFileWord(ReportKind report);

// Lets go of the font and of cairo's and fontconfig's caches (at the end of the process).
void ReleasePdfFonts();
