// fairlow --pdf says where each job went: after the job the message row names the file it was
// saved as, while the screen waits for its key, without a key of its own; the key is acted on as
// it would be without the line, and the row is as before after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"
#include "paper_support.h"
#include "print/print_destination.h"
#include "text/fit_text.h"

namespace fs = std::filesystem;

namespace {

using namespace keys;

const KeyScript PrintFirstRecord =
    KeyScript{Any, "5", Enter}.TypeLine("1").Keys({"P"}).TypeLine("A");

TEST(PdfNotice, TheMessageRowNamesTheSavedFileUntilTheNextKeyWhichActsAsUsual) {
    Session s;
    const fs::path folder = s.Dir() / "club-pdf";
    fs::create_directory(folder);
    PinnedPaperLocale paper("C");
    Destination to({PrintWay::PdfFolder, folder.string()});
    s.WriteGolfers({MakeGolfer("JONESB", "Jones", "Bob"), MakeGolfer("SMITHJ", "Smith", "John")});

    s.Keys(PrintFirstRecord);
    s.Run();
    ASSERT_TRUE(fs::exists(folder / "2024-03-07_0905_record.pdf"));
    const std::string notice = SavedPdfNotice((folder / "2024-03-07_0905_record.pdf").string());
    EXPECT_EQ(notice, "Saved as 2024-03-07_0905_record.pdf in " + FitFromLeft(folder.string(), 41));
    EXPECT_NE(s.Text(22).find(notice), std::string::npos) << s.Dump();
    EXPECT_TRUE(Shows(s, 4, 11, "Record Number: 1 of 2"));

    // The next key is the browse screen's own: PgDn shows the next golfer, and the row is the
    // browse screen's again.
    s.Keys(KeyScript(PrintFirstRecord).Keys({PgDn}));
    s.Run();
    EXPECT_TRUE(Shows(s, 4, 11, "Record Number: 2 of 2"));
    EXPECT_TRUE(Shows(s, 22, 4, "Press <M> to Mark"));
}

struct NoticeCase {
    std::string path;
    std::string notice;
};

TEST(PdfNotice, ALongFolderIsShortenedFromTheLeftToFitTheRow) {
    const std::string name = "2026-12-24_0930_club-list.pdf";
    const std::string longFolder =
        "/home/secretary/golf/north-course-club/printouts/" + std::string(30, 'x');
    const NoticeCase cases[] = {
        {"/home/sec/pdf/" + name, "Saved as " + name + " in /home/sec/pdf"},
        {longFolder + "/" + name,
         "Saved as " + name + " in ..." + longFolder.substr(longFolder.size() - 35)},
        {"/tmp/M\xc3\xbcller/" + name, "Saved as " + name + " in /tmp/M\x81ller"},
    };
    for (const NoticeCase& c : cases) {
        EXPECT_EQ(SavedPdfNotice(c.path), c.notice) << c.path;
        EXPECT_LE(SavedPdfNotice(c.path).size(), 80u) << c.path;
    }
}

}  // namespace
