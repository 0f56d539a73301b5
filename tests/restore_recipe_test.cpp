// The restore recipes of the guide and of the manual page, run as they are written, each twice in
// a row, by bash in a home folder of the test's own with the built program on the PATH.
//
// In the guide a recipe is the fenced "sh" block after a marker line "<!-- recipe: NAME -->";
// in the manual page the .EX block after a comment line ".\" recipe: NAME". Both name the club
// "~/golf" and the day 2024-06-18.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

const fs::path GuidePath = fs::path(FAIRLOW_SOURCE_DIR) / "docs" / "guide.md";
const fs::path ManualPath = fs::path(FAIRLOW_SOURCE_DIR) / "docs" / "fairlow.1";

// The lines of the guide's fenced block after the marker, their list indent taken off.
std::string GuideRecipe(const std::string& name) {
    const std::string guide = FileText(GuidePath);
    const std::size_t marker = guide.find("<!-- recipe: " + name + " -->");
    if (marker == std::string::npos)
        return "";
    const std::size_t fence = guide.find("```sh\n", marker);
    const std::size_t lineStart = guide.rfind('\n', fence) + 1;
    const std::size_t indent = fence - lineStart;
    const std::size_t end = guide.rfind('\n', guide.find("```\n", fence + 6)) + 1;
    std::string recipe;
    std::size_t at = fence + 6;
    while (at < end) {
        const std::size_t next = guide.find('\n', at) + 1;
        const std::string line = guide.substr(at, next - at);
        recipe += line.size() > indent ? line.substr(indent) : "\n";
        at = next;
    }
    return recipe;
}

// The manual page's example after the comment, as the page shows it: "\-" is "-", "\e" is "\".
std::string ManualRecipe(const std::string& name) {
    const std::string page = FileText(ManualPath);
    const std::size_t marker = page.find(".\\\" recipe: " + name + "\n");
    if (marker == std::string::npos)
        return "";
    const std::size_t begin = page.find(".EX\n", marker) + 4;
    const std::size_t end = page.find(".EE\n", begin);
    std::string recipe;
    const std::string roff = page.substr(begin, end - begin);
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size() && (roff[i + 1] == '-' || roff[i + 1] == 'e')) {
            recipe += roff[i + 1] == '-' ? '-' : '\\';
            ++i;
        } else {
            recipe += roff[i];
        }
    }
    return recipe;
}

using RecipeOf = std::string (*)(const std::string&);

struct RecipeSource {
    const char* document;
    RecipeOf recipe;
};

const RecipeSource Sources[] = {{"guide", GuideRecipe}, {"manual page", ManualRecipe}};

// A home folder with the club ~/golf: today's golfers and log, and the copies of 18 June.
class RestoreRecipe : public testing::Test {
  protected:
    Session s;  // first: the paths below are in its folder
    const fs::path home = s.Dir() / "home";
    const fs::path club = home / "golf";
    const std::string todaysGolfers = GolferFileBytes({MakeGolfer("BROWNM", "Brown", "Mary"),
                                                       MakeGolfer("GREENW", "Green", "William"),
                                                       MakeGolfer("SMITHJ", "Smith", "John")});
    const std::string todaysLog = "\"OLDHAMP\",\"Oldham\"\r\n\"WHITEK\",\"White\"\r\n";
    const std::string copiedGolfers =
        GolferFileBytes({MakeGolfer("BROWNM", "Brown", "Mary"), MakeGolfer("OLDHAMP", "Oldham")});
    const std::string copiedLog = "\"WHITEK\",\"White\"\r\n";

    void SetUp() override {
        fs::create_directories(club / "Backups");
        Write(club / "Scores.Ran", todaysGolfers);
        Write(club / "DELETED.seq", todaysLog);
        Write(club / "Backups" / "Scores-2024-06-18.Ran", copiedGolfers);
        Write(club / "Backups" / "DELETED-2024-06-18.seq", copiedLog);
    }

    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs the recipe in bash from the home folder, with the output of all its commands.
    ShellResult RunRecipe(const std::string& recipe) const {
        const std::string bin = fs::path(FAIRLOW_BINARY).parent_path().string();
        fs::create_directories(s.Dir() / "tmp");  // where mktemp -d makes the check's folders
        return Shell("cd " + ShellQuoted(home.string()) + " && HOME=" + ShellQuoted(home.string()) +
                     " TMPDIR=" + ShellQuoted((s.Dir() / "tmp").string()) + " PATH=" +
                     ShellQuoted(bin) + ":\"$PATH\" bash -c " + ShellQuoted(recipe) + " 2>&1");
    }

    // The folders a restore put aside, oldest name first.
    std::vector<fs::path> PutAside() const {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(club))
            if (entry.is_directory() &&
                entry.path().filename().string().starts_with("before-restore-"))
                folders.push_back(entry.path());
        std::sort(folders.begin(), folders.end());
        return folders;
    }
};

TEST_F(RestoreRecipe, TheCheckReadsTheDaysCopyAfreshEachTime) {
    for (const RecipeSource& source : Sources) {
        SCOPED_TRACE(source.document);
        const std::string recipe = source.recipe("restore-check");
        ASSERT_FALSE(recipe.empty()) << "no restore-check recipe";
        const ShellResult whole = RunRecipe(recipe);
        EXPECT_EQ(whole.status, 0) << whole.output;
        EXPECT_NE(whole.output.find("2 golfers"), std::string::npos) << whole.output;
        // The copy is damaged now (a record cut short at its end): the second check must see it.
        Write(club / "Backups" / "Scores-2024-06-18.Ran", copiedGolfers + "PARTIAL");
        const ShellResult damaged = RunRecipe(recipe);
        EXPECT_EQ(damaged.status, 1) << damaged.output;
        // A day without a log copy is checked without one, not with the last check's.
        Write(club / "Backups" / "Scores-2024-06-18.Ran", copiedGolfers);
        Write(club / "Backups" / "DELETED-2024-06-18.seq", "cut short");
        EXPECT_EQ(RunRecipe(recipe).status, 1);
        fs::remove(club / "Backups" / "DELETED-2024-06-18.seq");
        const ShellResult noLog = RunRecipe(recipe);
        EXPECT_EQ(noLog.status, 0) << noLog.output;
        SetUp();
    }
}

TEST_F(RestoreRecipe, TwoRestoresInARowKeepBothSetsOfFilesPutAside) {
    for (const RecipeSource& source : Sources) {
        SCOPED_TRACE(source.document);
        const std::string recipe = source.recipe("restore");
        ASSERT_FALSE(recipe.empty()) << "no restore recipe";
        for (int run = 1; run <= 2; ++run) {
            const ShellResult result = RunRecipe(recipe);
            EXPECT_EQ(result.status, 0) << "run " << run << "\n" << result.output;
            EXPECT_EQ(FileText(club / "Scores.Ran"), copiedGolfers) << "run " << run;
            EXPECT_EQ(FileText(club / "DELETED.seq"), copiedLog) << "run " << run;
        }
        const std::vector<fs::path> aside = PutAside();
        ASSERT_EQ(aside.size(), 2u);
        // This morning's files are in one folder, what the first restore brought in the other.
        const bool morningFirst = FileText(aside[0] / "Scores.Ran") == todaysGolfers;
        const fs::path morning = aside[morningFirst ? 0 : 1];
        const fs::path restored = aside[morningFirst ? 1 : 0];
        EXPECT_EQ(FileText(morning / "Scores.Ran"), todaysGolfers);
        EXPECT_EQ(FileText(morning / "DELETED.seq"), todaysLog);
        EXPECT_EQ(FileText(restored / "Scores.Ran"), copiedGolfers);
        EXPECT_EQ(FileText(restored / "DELETED.seq"), copiedLog);
        const ShellResult check = RunRecipe("fairlow --check ~/golf");
        EXPECT_EQ(check.status, 0) << check.output;
        for (const fs::path& folder : aside)
            fs::remove_all(folder);
        SetUp();
    }
}

TEST_F(RestoreRecipe, ADayWithoutALogCopyIsRestoredWithoutALog) {
    for (const RecipeSource& source : Sources) {
        SCOPED_TRACE(source.document);
        fs::remove(club / "Backups" / "DELETED-2024-06-18.seq");
        const std::string recipe = source.recipe("restore");
        for (int run = 1; run <= 2; ++run) {
            const ShellResult result = RunRecipe(recipe);
            EXPECT_EQ(result.status, 0) << "run " << run << "\n" << result.output;
            EXPECT_EQ(FileText(club / "Scores.Ran"), copiedGolfers) << "run " << run;
            EXPECT_FALSE(fs::exists(club / "DELETED.seq")) << "run " << run;
        }
        const std::vector<fs::path> aside = PutAside();
        ASSERT_EQ(aside.size(), 2u);
        const bool morningFirst = fs::exists(aside[0] / "DELETED.seq");
        EXPECT_EQ(FileText(aside[morningFirst ? 0 : 1] / "DELETED.seq"), todaysLog);
        EXPECT_EQ(FileText(aside[morningFirst ? 0 : 1] / "Scores.Ran"), todaysGolfers);
        EXPECT_FALSE(fs::exists(aside[morningFirst ? 1 : 0] / "DELETED.seq"));
        for (const fs::path& folder : aside)
            fs::remove_all(folder);
        SetUp();
    }
}

}  // namespace
