// A printout through CUPS's own filters, as a cups-pdf queue turns it into the PDF a member
// reads: Fairlow's PDF filtered by cupsfilter for the cups-pdf driver's PPD (PostScript, as the
// queue's backend gets it), then made a PDF again by Ghostscript, as that backend does. The
// text must come out as text in the font, not as a picture of each sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "paper_support.h"
#include "print/pdf_sheets.h"
#include "print/print_destination.h"

namespace {

const std::string CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// The lines of a poppler listing after its two heading lines.
std::vector<std::string> ListingRows(const std::string& listing) {
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (int line = 0; at < listing.size(); ++line) {
        const std::size_t end = listing.find('\n', at);
        if (line >= 2)
            rows.push_back(listing.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return rows;
}

TEST(PrintFilters, TheClubListStaysTextThroughTheFiltersOfACupsPdfQueue) {
    ASSERT_TRUE(std::filesystem::exists(CupsPdfPpd))
        << "the cups-pdf driver is missing (Debian: printer-driver-cups-pdf)";
    PinnedPaperLocale paper("C");
    const std::string lines = PrintedClubList(110);
    Session s;
    std::filesystem::create_directory("pdf");
    {
        Destination to({PrintWay::PdfFolder, (s.Dir() / "pdf").string()});
        PrintJob job{ReportKind::ClubList, lines, {}};
        ASSERT_TRUE(DeliverJob(job).delivered);
    }
    std::filesystem::path saved;
    for (const auto& entry : std::filesystem::directory_iterator(s.Dir() / "pdf"))
        saved = entry.path();
    ASSERT_FALSE(saved.empty());
    // No page is a transparency group: that is what makes the filters draw it as a picture.
    EXPECT_EQ(FileText(saved).find("/Transparency"), std::string::npos);

    const std::string filtered = (s.Dir() / "filtered.ps").string();
    const std::string reprinted = (s.Dir() / "reprinted.pdf").string();
    const ShellResult filter =
        Shell("cupsfilter -p " + ShellQuoted(CupsPdfPpd) + " -m application/vnd.cups-postscript " +
              ShellQuoted(saved.string()) + " > " + ShellQuoted(filtered) + " 2>/dev/null");
    ASSERT_EQ(filter.status, 0);
    const ShellResult pdf = Shell(
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=" + ShellQuoted(reprinted) +
        " " + ShellQuoted(filtered));
    ASSERT_EQ(pdf.status, 0);

    const ShellResult images = Shell("pdfimages -list " + ShellQuoted(reprinted));
    ASSERT_EQ(images.status, 0);
    EXPECT_EQ(ListingRows(images.output), std::vector<std::string>{}) << images.output;
    const ShellResult fonts = Shell("pdffonts " + ShellQuoted(reprinted));
    ASSERT_EQ(fonts.status, 0);
    EXPECT_NE(fonts.output.find("DejaVuSansMono"), std::string::npos) << fonts.output;
    // And the words are there to be found: the sheets read back as they were printed.
    const std::vector<PdfSheet> sheets = ReadPdf(reprinted);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(WordsOf(sheets[1].layout.at(1)).at(0), "Müller");
}

}  // namespace
