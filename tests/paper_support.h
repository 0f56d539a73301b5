// What the tests of printed paper share: reading a PDF back as a person's tools do (poppler's
// pdftotext gives each sheet's size, its text line by line with -layout and every word with its
// box with -bbox), checking its sheets against the printer lines they were drawn from, a club
// list as the printer gets it, and the paper locale and print destination pinned for a test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "print/pdf_sheets.h"
#include "print/print_destination.h"
#include "print/print_job.h"
#include "store/golfer_record.h"

struct PdfWord {
    std::string text;  // UTF-8
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfSheet {
    double width = 0, height = 0;     // points
    std::vector<PdfWord> words;       // in reading order
    std::vector<std::string> layout;  // the sheet's lines as pdftotext -layout gives them
};

// The sheets of a PDF file; empty when poppler cannot read it (the failure names the file).
std::vector<PdfSheet> ReadPdf(const std::string& path);

// The words of a text, split at blanks.
std::vector<std::string> WordsOf(const std::string& text);

// The printer lines of a sheet as UTF-8 (code page 437 shown as its glyphs).
std::string Cp437AsUtf8(const std::string& cp437);

// Checks that a sheet shows the printer lines: the words of each non-empty line in order
// (pdftotext -layout widens runs of blanks, so words, not blanks, are compared), and each word
// in the line and column it was printed in, a column being `advance` points and a line
// `pitch` points. Returns "" when it does, otherwise what differs.
std::string SheetDifference(const PdfSheet& sheet, const std::vector<std::string>& printerLines,
                            double advance, double pitch);

// The sheets of a PDF against the printer lines: each sheet its own lines, at their lines and
// columns, on the paper given, inside its printable area, in the type sized for the fullest.
void ExpectSheets(const std::vector<PdfSheet>& sheets,
                  const std::vector<std::vector<std::string>>& expected, const PaperSize& paper);

// The printer lines of some printer bytes, without their CR LF.
std::vector<std::string> PrinterLinesOf(const std::string& bytes);
// Up to `count` of the lines from `first` on: the lines one sheet should hold.
std::vector<std::string> Slice(const std::vector<std::string>& lines, std::size_t first,
                               std::size_t count);

class Session;

// n golfers with keys G1001, G1002, ...; golfer 50 in key order is "Müller".
std::vector<GolferRecord> ClubOf(int golfers);
// The keys that print the club list from the main menu (welcome key included).
void QueueClubList(Session& s);
// The keys that find the golfer whose key begins with `prefix` on the browse screen and print
// the whole record; the run then waits on the browse screen.
void QueueRecordPrint(Session& s, const std::string& prefix);
// The printer bytes of the club list of ClubOf(golfers), printed to "PRINTER.PRN" in a
// directory of its own.
std::string PrintedClubList(int golfers);

// The paper of the locale, pinned: C gives A4 whatever the machine's own locale says.
class PinnedPaperLocale {
  public:
    explicit PinnedPaperLocale(const char* locale);
    ~PinnedPaperLocale();
    PinnedPaperLocale(const PinnedPaperLocale&) = delete;
    PinnedPaperLocale& operator=(const PinnedPaperLocale&) = delete;

  private:
    std::optional<std::string> all_, paper_;
};

// The way a job goes, for one test; the printer file again afterwards.
class Destination {
  public:
    explicit Destination(PrintDestinationSetting setting) { PrintDestination = setting; }
    ~Destination() { PrintDestination = PrintDestinationSetting{}; }
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
};
