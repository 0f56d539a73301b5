// Printed reports as PDF: which printer lines land on which sheet, the type that fits 72 lines
// of 80 columns on the paper, the saved files' names, a disk that fills up while one is
// written, and a printer file made earlier rendered the same way. The PDFs are read back with
// poppler's pdftotext, as a person's tools would.
#include "print/pdf_sheets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "paper_support.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "print/print_destination.h"
#include "store/golfer_record.h"

namespace {

using namespace keys;

std::string Lines(int first, int count) {
    std::string bytes;
    for (int i = first; i < first + count; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

std::vector<std::size_t> SheetSizes(const std::vector<SheetLines>& sheets) {
    std::vector<std::size_t> sizes;
    for (const SheetLines& sheet : sheets)
        sizes.push_back(sheet.size());
    return sizes;
}

TEST(PdfSheets, ASheetEndsAtEachPageEndOrElseEvery66Lines) {
    const std::string page66 = Lines(1, 66);
    const std::string page67 = Lines(1, 67);  // a long name pushed one line onto a line of its own
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::size_t> pageEnds;
        std::vector<std::size_t> sheetSizes;
    } cases[] = {
        {"a record: no page ends", Lines(1, 32), {}, {32}},
        {"no page ends, 70 lines", Lines(1, 70), {}, {66, 4}},
        {"exactly 66 lines", page66, {}, {66}},
        {"a 67-line page stays on its sheet", page67 + Lines(1, 3), {page67.size()}, {67, 3}},
        {"a job ending at a page end has no empty sheet", page66, {page66.size()}, {66}},
        {"a 75-line page stays on its sheet", Lines(1, 75), {Lines(1, 75).size()}, {75}},
        {"a page of 126 lines, every golfer line wrapped, stays on its sheet",
         Lines(1, 126),
         {Lines(1, 126).size()},
         {126}},
        {"a page past 126 lines goes on to another sheet",
         Lines(1, 130),
         {Lines(1, 130).size()},
         {126, 4}},
        {"two pages and the tail",
         page66 + page67 + Lines(1, 10),
         {page66.size(), page66.size() + page67.size()},
         {66, 67, 10}},
        {"the tail after the last page end every 66 lines",
         page66 + Lines(1, 70),
         {page66.size()},
         {66, 66, 4}},
    };
    for (const Case& c : cases) {
        PrintJob job{ReportKind::ClubList, c.bytes, c.pageEnds};
        EXPECT_EQ(SheetSizes(SheetsOfJob(job)), c.sheetSizes) << c.what;
    }
}

TEST(PdfSheets, PrinterLinesLoseTheirLineEndsAndKeepEveryOtherByte) {
    // Blank lines count; a last line without its line end is still printed; a line longer than
    // the paper (from a printer file made elsewhere) goes on to the next line.
    const std::string bytes = "M\x81ller  \r\n\r\n" + std::string(85, 'x') + "\r\nlast";
    const std::vector<SheetLines> sheets = SheetsOfStream(bytes);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], (SheetLines{"M\x81ller  ", "", std::string(80, 'x'), "xxxxx", "last"}));
    EXPECT_TRUE(SheetsOfStream("").empty());
}

TEST(PdfSheets, TypeFitsTheLinesOf80ColumnsOnThePaper) {
    const PaperSize letter{612, 792, 18, 18, 18, 18};
    const PaperSize wideMargins{595.28, 841.89, 72, 72, 36, 36};
    struct Case {
        int lines;
        double smallestSize;  // on the tightest of the papers
    } cases[] = {{72, 8.5}, {100, 6.4}, {LongestSheetLines, 5.0}};
    for (const Case& c : cases) {
        for (const PaperSize& paper : {A4Paper(), letter, wideMargins}) {
            const TypeLayout type = LayoutFor(paper, c.lines);
            const double width = paper.width - paper.left - paper.right;
            const double height = paper.height - paper.top - paper.bottom;
            EXPECT_LE(80 * type.advance, width + 1e-9);
            EXPECT_LE(c.lines * type.pitch, height + 1e-9) << c.lines;
            // The type is as large as the tighter of the two allows: no smaller than needed.
            EXPECT_TRUE(std::abs(80 * type.advance - width) < 1e-6 ||
                        std::abs(type.size * 1.1641 - type.pitch) < 0.01)
                << "size " << type.size << " pitch " << type.pitch;
            EXPECT_GT(type.size, c.smallestSize) << c.lines;
            // DejaVu Sans Mono: every column 0.602 of the type size.
            EXPECT_NEAR(type.advance / type.size, 1233.0 / 2048.0, 1e-4);
        }
    }
}

// cairo's page groups are blanked wherever cairo's pieces of the file happen to cut them, and
// every other byte stays where it was.
TEST(PdfSheets, PageGroupsAreBlankedInPlaceAcrossEveryCut) {
    const std::string group =
        "   /Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n"
        "      /CS /DeviceRGB\n   >>\n";
    const std::string pdf = "<< /Type /Page\n" + group + "   /Resources 5 0 R\n>>\n" +
                            "<< /Type /Page\n" + group + ">>\n";
    std::string expected = pdf;
    for (std::size_t at = expected.find(group); at != std::string::npos;
         at = expected.find(group, at))
        expected.replace(at, group.size(), group.size(), ' ');
    for (std::size_t cut = 0; cut <= pdf.size(); ++cut) {
        // As the file sink does it: what is final goes out, the rest waits for more bytes.
        std::string pending = pdf.substr(0, cut);
        const std::size_t ready = BlankPageGroups(pending);
        std::string written = pending.substr(0, ready);
        pending = pending.substr(ready) + pdf.substr(cut);
        BlankPageGroups(pending);
        written += pending;
        ASSERT_EQ(written, expected) << "cut at " << cut;
    }
}

TEST(PdfSheets, LocalePaperIsA4ForTheCLocaleAndLetterForEnUs) {
    {
        PinnedPaperLocale pinned("C");
        const PaperSize paper = LocalePaper();
        EXPECT_NEAR(paper.width, 595.28, 0.01);
        EXPECT_NEAR(paper.height, 841.89, 0.01);
    }
    // The locale the terminal tests use; install-deps makes it.
    PinnedPaperLocale pinned("en_US.ISO-8859-1");
    locale_t unitedStates = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
    if (unitedStates == static_cast<locale_t>(nullptr)) {
        if (std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true")
            FAIL() << "the locale en_US.ISO-8859-1 is missing";
        GTEST_SKIP() << "the locale en_US.ISO-8859-1 is missing";
    }
    freelocale(unitedStates);
    // 216 by 279 mm in the locale: Letter, 8.5 by 11 inches.
    const PaperSize paper = LocalePaper();
    EXPECT_EQ(paper.width, 612);
    EXPECT_EQ(paper.height, 792);
}

class PdfFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("fairlow-pdf-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        Platform.fixedClock = TestClock();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
    PinnedPaperLocale paper_{"C"};
};

// fairlow --pdf DIR: the club list printed from the main menu is saved as one PDF, and nothing
// goes to the printer file.
TEST_F(PdfFolder, TheClubListOf110GolfersIsThreeSheetsOfItsPages) {
    const std::vector<std::string> lines = PrinterLinesOf(PrintedClubList(110));
    Session s;
    s.WriteGolfers(ClubOf(110));
    QueueClubList(s);
    Destination to({PrintWay::PdfFolder, folder_.string()});
    s.Run();
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
    ASSERT_EQ(Files(), std::vector<std::string>{"2024-03-07_0905_club-list.pdf"});

    // 12 heading lines, 48 golfers, the footer; 60 golfers, the footer; 2 golfers, the close.
    ASSERT_EQ(lines.size(), 66u + 66u + 3u);
    const std::vector<PdfSheet> sheets = ReadPdf(Path(Files()[0]));
    ExpectSheets(sheets, {Slice(lines, 0, 66), Slice(lines, 66, 66), Slice(lines, 132, 3)},
                 A4Paper());
    ASSERT_EQ(sheets.size(), 3u);
    // Golfer 50 in key order, the second on the second sheet.
    EXPECT_EQ(WordsOf(sheets[1].layout.at(1)).at(0), "Müller");
}

// Seven double-barrelled names of 14 characters each print their handicap on a line of its
// own: the first page of 50 golfers is 73 lines, and stays one sheet, the rest on the next.
TEST_F(PdfFolder, APageThatLongNamesMadeLongerIsStillOneSheet) {
    std::vector<GolferRecord> club = ClubOf(50);
    for (int i = 0; i < 7; ++i)
        club[static_cast<std::size_t>(i)] =
            MakeGolfer("G" + std::to_string(1001 + i), "Smythe-Jonesan", "First", "01/01/24",
                       {{101, 80, 70, 113}});
    Session s;
    s.WriteGolfers(club);
    QueueClubList(s);
    s.Run();
    const std::string bytes = s.Printed();
    const std::vector<std::string> lines = PrinterLinesOf(bytes);
    ASSERT_EQ(lines.size(), 66u + 7u + 3u);
    PrintJob job{ReportKind::ClubList, bytes, {bytes.find("Page #:")}};
    job.pageEnds[0] = bytes.find("\r\n", job.pageEnds[0]) + 2 + 3 * 2;
    Destination to({PrintWay::PdfFolder, folder_.string()});
    ASSERT_TRUE(DeliverJob(job).delivered);
    ExpectSheets(ReadPdf(Path(Files()[0])), {Slice(lines, 0, 73), Slice(lines, 73, 3)}, A4Paper());
}

// A folder that goes away after the start (a memory stick pulled out) fails the job like a
// queue that refuses it: nothing is thrown, the job is not delivered and the answer says why.
TEST_F(PdfFolder, AFolderThatWentAwayIsAFailedDelivery) {
    const std::string gone = Path("stick");
    std::filesystem::create_directory(gone);
    Destination to({PrintWay::PdfFolder, gone});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    std::filesystem::remove(gone);
    const JobDelivery answer = DeliverJob({ReportKind::FirstTee, Lines(1, 5), {}});
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(answer.refusal, "cannot write PDF files in " + gone + ": File not found");
    std::filesystem::create_directory(gone);
    EXPECT_TRUE(DeliverJob({ReportKind::FirstTee, Lines(1, 5), {}}).delivered);
}

TEST_F(PdfFolder, ARecordIsOneSheetAndEveryCodePage437GlyphReadsBack) {
    std::string bytes;
    // Every byte a stored field could put on paper, 64 to a line.
    for (int first = 32; first < 256; first += 64) {
        for (int byte = first; byte < std::min(256, first + 64); ++byte)
            bytes += byte == 32 || byte == 255 ? 'x' : static_cast<char>(byte);
        bytes += "\r\n";
    }
    bytes += "      (3)   Last Name: M\x81ller\r\n";
    const PrintJob job{ReportKind::Record, bytes, {}};
    Destination to({PrintWay::PdfFolder, folder_.string()});
    EXPECT_TRUE(DeliverJob(job).delivered);
    ASSERT_EQ(Files(), std::vector<std::string>{"2024-03-07_0905_record.pdf"});
    ExpectSheets(ReadPdf(Path(Files()[0])), {PrinterLinesOf(bytes)}, A4Paper());
}

TEST_F(PdfFolder, ANameThatIsTakenGetsTheNextNumberAndTheFileThereIsLeftAlone) {
    std::ofstream(Path("2024-03-07_0905_first-tee.pdf")) << "someone else's";
    Destination to({PrintWay::PdfFolder, folder_.string() + "/"});
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(DeliverJob({ReportKind::FirstTee, Lines(1, 5), {}}).delivered);
    Platform.fixedClock->minute = 6;
    EXPECT_TRUE(DeliverJob({ReportKind::Shotgun, Lines(1, 5), {}}).delivered);
    EXPECT_TRUE(DeliverJob({ReportKind::TwoTee, Lines(1, 5), {}}).delivered);
    EXPECT_EQ(Files(), (std::vector<std::string>{
                           "2024-03-07_0905_first-tee-2.pdf", "2024-03-07_0905_first-tee-3.pdf",
                           "2024-03-07_0905_first-tee.pdf", "2024-03-07_0906_shotgun.pdf",
                           "2024-03-07_0906_two-tee.pdf"}));
    EXPECT_EQ(FileText(Path("2024-03-07_0905_first-tee.pdf")), "someone else's");
    EXPECT_EQ(ReadPdf(Path("2024-03-07_0905_first-tee-3.pdf")).size(), 1u);
}

// The disk fills up at each file call of the save in turn: every failure names the PDF file
// and leaves no part of it behind; past the last call the whole PDF is saved.
TEST_F(PdfFolder, AFullDiskIsReportedWithTheFileNameAndLeavesNoHalfPdf) {
    const PrintJob job{ReportKind::ClubList, Lines(1, 200), {}};
    Destination to({PrintWay::PdfFolder, folder_.string()});
    const std::string name = "2024-03-07_0905_club-list.pdf";
    // A fault planned past the end counts the calls of a whole save.
    FileFaults = {FileFault::Fail, 1L << 40, ENOSPC, false, 0};
    ASSERT_TRUE(DeliverJob(job).delivered);
    const long calls = FileFaults.calls;
    std::filesystem::remove(Path(name));
    bool saved = false;
    int failures = 0;
    for (long at = 1; at <= calls + 1 && !saved; ++at) {
        FileFaults = {FileFault::Fail, at, ENOSPC, false, 0};
        try {
            saved = DeliverJob(job).delivered;
        } catch (const ProgramFailure& failure) {
            ++failures;
            EXPECT_EQ(std::string(failure.what()), "Disk full: " + Path(name)) << "call " << at;
            EXPECT_EQ(Files(), std::vector<std::string>{}) << "call " << at;
        }
        FileFaults = FileFaultPlan{};
    }
    ASSERT_TRUE(saved);
    // The open, the writes, the flush to the disk and the close: each failure was reported.
    EXPECT_GE(calls, 4);
    EXPECT_EQ(failures, calls);
    ASSERT_EQ(Files(), std::vector<std::string>{name});
    EXPECT_EQ(ReadPdf(Path(name)).size(), 4u);  // 66 + 66 + 66 + 2 lines
}

TEST_F(PdfFolder, AFolderThatCannotTakeFilesIsRefusedAtStart) {
    std::ofstream(Path("plain-file")) << "x";
    struct Case {
        std::string folder;
        std::string why;
    } cases[] = {
        {Path("missing"), "cannot write PDF files in " + Path("missing") + ": File not found"},
        {Path("plain-file"),
         "cannot write PDF files in " + Path("plain-file") + ": Not a directory"},
    };
    for (const Case& c : cases) {
        Destination to({PrintWay::PdfFolder, c.folder});
        std::string why;
        EXPECT_FALSE(CheckPrintDestination(&why));
        EXPECT_EQ(why, c.why);
    }
    Destination to({PrintWay::PdfFolder, folder_.string()});
    std::string why;
    EXPECT_TRUE(CheckPrintDestination(&why)) << why;
}

// For a printer file that holds one club list, the PDF saved at the job's end and the PDF made
// from the file afterwards read the same: paper, sheets, text and where each word stands.
TEST_F(PdfFolder, APrinterFileRendersAsTheSavedJobDid) {
    std::ofstream(Path("PRINTER.PRN"), std::ios::binary) << PrintedClubList(110);
    {
        Session s;
        s.WriteGolfers(ClubOf(110));
        QueueClubList(s);
        Destination to({PrintWay::PdfFolder, folder_.string()});
        s.Run();
    }
    struct stat before {};
    stat(Path("PRINTER.PRN").c_str(), &before);

    std::string why;
    ASSERT_TRUE(RenderPrinterFileAsPdf(Path("PRINTER.PRN"), Path("from-file.pdf"), &why)) << why;
    const std::vector<PdfSheet> saved = ReadPdf(Path("2024-03-07_0905_club-list.pdf"));
    const std::vector<PdfSheet> rendered = ReadPdf(Path("from-file.pdf"));
    ASSERT_EQ(saved.size(), 3u);
    ASSERT_EQ(rendered.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(rendered[i].width, saved[i].width);
        EXPECT_EQ(rendered[i].height, saved[i].height);
        EXPECT_EQ(rendered[i].layout, saved[i].layout) << "sheet " << i + 1;
        ASSERT_EQ(rendered[i].words.size(), saved[i].words.size());
        for (std::size_t w = 0; w < saved[i].words.size(); ++w) {
            EXPECT_EQ(rendered[i].words[w].text, saved[i].words[w].text);
            EXPECT_NEAR(rendered[i].words[w].xMin, saved[i].words[w].xMin, 1e-3);
            EXPECT_NEAR(rendered[i].words[w].yMin, saved[i].words[w].yMin, 1e-3);
        }
    }
    // The printer file is only read.
    struct stat after {};
    stat(Path("PRINTER.PRN").c_str(), &after);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

// The list's page ends: after each page footer (the page-number line and three empty lines).
std::vector<std::size_t> ListPageEnds(const std::string& bytes, std::size_t offset) {
    std::vector<std::size_t> ends;
    for (std::size_t at = bytes.find("Page #:"); at != std::string::npos;
         at = bytes.find("Page #:", at + 1))
        ends.push_back(offset + bytes.find("\r\n", at) + 2 + 3 * 2);
    return ends;
}

// The club list and then a golfer's record in PRINTER.PRN: the index beside it says where
// each job and each list page ends, and the PDF made from the file puts each list page on its
// own sheet and the record on a sheet of its own, as the jobs printed.
TEST_F(PdfFolder, APrinterFileWithItsIndexRendersJobByJobAndPageByPage) {
    const std::string list = PrintedClubList(110);
    Session s;
    s.WriteGolfers(ClubOf(110));
    QueueClubList(s);
    for (int golfer = 1; golfer <= 110; ++golfer)
        s.Key(keys::NoKey);  // each golfer's look for Esc finds none
    s.Key("5").Key(keys::Enter).TypeLine("G1050").Key("P").TypeLine("a");
    s.Run();
    const std::string bytes = s.Printed();
    ASSERT_EQ(bytes.substr(0, list.size()), list);
    ASSERT_EQ(PrinterLinesOf(bytes.substr(list.size())).size(), 32u);
    std::string expected;
    for (const std::size_t end : ListPageEnds(list, 0))
        expected += "page " + std::to_string(end) + "\n";
    expected +=
        "job " + std::to_string(list.size()) + "\njob " + std::to_string(bytes.size()) + "\n";
    EXPECT_EQ(FileText(s.Dir() / "PRINTER.PRN.idx"), expected);

    std::string why;
    ASSERT_TRUE(RenderPrinterFileAsPdf((s.Dir() / "PRINTER.PRN").string(), Path("jobs.pdf"), &why))
        << why;
    const std::vector<std::string> lines = PrinterLinesOf(bytes);
    ExpectSheets(
        ReadPdf(Path("jobs.pdf")),
        {Slice(lines, 0, 66), Slice(lines, 66, 66), Slice(lines, 132, 3), Slice(lines, 135, 32)},
        A4Paper());
    // Without its index the file is one stream, a sheet every 66 lines.
    std::filesystem::copy_file(s.Dir() / "PRINTER.PRN", Path("alone.prn"));
    ASSERT_TRUE(RenderPrinterFileAsPdf(Path("alone.prn"), Path("alone.pdf"), &why)) << why;
    EXPECT_EQ(ReadPdf(Path("alone.pdf")).size(), 3u);
}

// The file and its index moved away together (the README's recipe), or the file alone: the
// next job starts both anew.
TEST_F(PdfFolder, APrinterFileStartedAnewStartsItsIndexAnew) {
    Session s;
    s.WriteGolfers(ClubOf(3));
    QueueClubList(s);
    s.Run();
    const std::string first = s.Printed();
    ASSERT_EQ(Shell("cd " + ShellQuoted(s.Dir().string()) +
                    " && sent=sent-first && flock PRINTER.PRN sh -c 'mv PRINTER.PRN \"$1.prn\"; "
                    "mv PRINTER.PRN.idx \"$1.prn.idx\"' sh \"$sent\"")
                  .status,
              0);
    EXPECT_EQ(FileText(s.Dir() / "sent-first.prn.idx"),
              "job " + std::to_string(first.size()) + "\n");
    EXPECT_EQ(FileText(s.Dir() / "sent-first.prn"), first);
    QueueClubList(s);
    s.Run();
    EXPECT_EQ(FileText(s.Dir() / "PRINTER.PRN.idx"), "job " + std::to_string(first.size()) + "\n");
    std::filesystem::rename(s.Dir() / "PRINTER.PRN", s.Dir() / "other.prn");
    QueueClubList(s);
    s.Run();
    EXPECT_EQ(FileText(s.Dir() / "PRINTER.PRN.idx"), "job " + std::to_string(first.size()) + "\n");
    QueueClubList(s);
    s.Run();
    EXPECT_EQ(
        FileText(s.Dir() / "PRINTER.PRN.idx"),
        "job " + std::to_string(first.size()) + "\njob " + std::to_string(2 * first.size()) + "\n");
}

TEST_F(PdfFolder, RenderingAPrinterFileRefusesWhatItCannotDo) {
    std::ofstream(Path("PRINTER.PRN"), std::ios::binary) << Lines(1, 3);
    std::string why;
    EXPECT_FALSE(RenderPrinterFileAsPdf(Path("missing.prn"), Path("out.pdf"), &why));
    EXPECT_EQ(why, "File not found: " + Path("missing.prn"));
    // Writing the PDF over the printer file would lose the printout.
    EXPECT_FALSE(RenderPrinterFileAsPdf(Path("PRINTER.PRN"), Path("PRINTER.PRN"), &why));
    EXPECT_EQ(why, "The PDF would overwrite the printer file: " + Path("PRINTER.PRN"));
    EXPECT_EQ(FileText(Path("PRINTER.PRN")), Lines(1, 3));
    EXPECT_FALSE(RenderPrinterFileAsPdf(Path("PRINTER.PRN"), Path("missing/out.pdf"), &why));
    EXPECT_EQ(why,
              "Folder not found: " + Path("missing") + " (for " + Path("missing/out.pdf") + ")");
}

}  // namespace
