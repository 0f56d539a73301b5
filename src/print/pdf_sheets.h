// A print job drawn on sheets of paper, as a PDF.
//
// The printer bytes are code page 437 text in lines ended by CR LF. On paper each printed line
// is one line of type, each byte one column, in DejaVu Sans Mono (a monospaced font with every
// code page 437 glyph), sized so that 72 lines of 80 columns fit the printable area, or as many
// lines as the longest sheet of the job holds when that is more: one report page is always one
// sheet, however many of its lines long names pushed onto lines of their own.
//
// A sheet ends where the report's own page ends (PrintJob::pageEnds). Where there are no page
// ends left (a golfer's record, the last page of a list, a printer file taken as one stream),
// a sheet holds 66 lines, the page of continuous paper. The longest page that still prints on
// one sheet is 126 lines, a club list page whose every golfer line wrapped (60 golfers on two
// lines each and the footer): its type is about 5.5 points on A4 and 5.2 on Letter, small but
// legible. A page longer than that, which no report of Fairlow prints, goes on to another sheet
// rather than into type too small to read.
//
// The PDF is drawn by cairo, which hands the finished bytes to a write function of ours: cairo
// calls it back (a library's callback), and it writes through the file layer, so a full disk
// is reported with the PDF file's name. cairo gives every page a transparency group, whatever
// is drawn on it; CUPS's filters turn such a page into a picture of itself, so the group is
// blanked out of the bytes on their way to the sink and the text reaches paper as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "print/print_job.h"

inline constexpr int SheetLineCapacity = 72;    // lines of type that fit a sheet at the least
inline constexpr int LongestSheetLines = 126;   // the longest page kept on one sheet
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

// The PDF bytes without cairo's page transparency groups, each blanked to as many spaces so
// that every offset in the file stays right. Blanks only whole groups: a part of one at the end
// of the bytes is left for the next call, and the answer is how many bytes from the start are
// final.
std::size_t BlankPageGroups(std::string& bytes);

// Draws the sheets as a PDF with the given title into the sink, the type sized for the longest
// sheet (72 lines at the least). Returns 0, or the errno of the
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
// The type for sheets of `lines` lines at the most.
TypeLayout LayoutFor(const PaperSize& paper, int lines = SheetLineCapacity);

// The title of a report's job, e.g. "Fairlow club list", and its short name for a file name,
// e.g. "club-list".
std::string ReportTitle(ReportKind report);
std::string ReportFileWord(ReportKind report);

// Lets go of the font and of cairo's and fontconfig's caches (at the end of the process).
void ReleasePdfFonts();
