// The welcome screen's notes: a new club named by its folder, a long folder shortened from the
// left, and several notes of one start-up each on a row of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "text/fit_text.h"
#include "ui/screen_toolkit.h"

namespace {

// Runs the start-up with the club's folder named as given, in a fresh directory.
void StartInFolder(Session& s, const std::string& folder) {
    ClubFolder = folder;
    s.Run();
    ClubFolder.clear();
}

struct NewClubCase {
    std::string folder;
    std::string row20;
};

TEST(WelcomeNote, ANewClubIsNamedByItsFolderShortenedFromTheLeft) {
    const std::vector<NewClubCase> cases = {
        {"/home/sec/golf",
         " A new club: no Scores.Ran was found in /home/sec/golf; it has been made empty"},
        {"/home/secretary/clubs/north",
         "A new club: no Scores.Ran was found in ...ry/clubs/north; it has been made empty"},
        // A folder name with letters outside ASCII shows them as code page 437 has them.
        {"/golf/M\xc3\xbcller",
         "  A new club: no Scores.Ran was found in /golf/M\x81ller; it has been made empty"},
    };
    for (const NewClubCase& c : cases) {
        Session s;
        StartInFolder(s, c.folder);
        EXPECT_EQ(s.Text(20), c.row20) << c.folder;
        EXPECT_EQ(s.Text(21), "");
    }
}

TEST(WelcomeNote, AnEmptyGolferFileThatIsThereIsNoNewClub) {
    Session s;
    std::ofstream("Scores.Ran").flush();
    StartInFolder(s, "/home/sec/golf");
    EXPECT_EQ(s.Text(18), "                  There are no records in the Scores.Ran file");
    EXPECT_EQ(s.Text(20), "");
}

TEST(WelcomeNote, EachNoteOfOneStartUpTakesTheNextFreeRow) {
    Session s;
    s.Run();
    ShowWelcomeNote("first");
    ShowWelcomeNote(std::string(90, 'x'));
    ShowWelcomeNote("fourth");
    EXPECT_EQ(s.Text(21), "                                     first");
    EXPECT_EQ(s.Text(22), std::string(WelcomeNoteWidth, 'x'));
    EXPECT_EQ(s.Text(23), "                          Press any key to continue...");
}

TEST(WelcomeNote, FitFromLeftKeepsTheEnd) {
    EXPECT_EQ(FitFromLeft("/home/sec/golf", 14), "/home/sec/golf");
    EXPECT_EQ(FitFromLeft("/home/sec/golf", 13), "...e/sec/golf");
    EXPECT_EQ(FitFromLeft("/home/sec/golf", 3), "...");
}

}  // namespace
