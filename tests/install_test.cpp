// What `cmake --install` puts in place: the program, its manual page, the guide and the bash
// completion; and a manual page that renders without a warning and names every option the
// program takes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "shell/options.h"

namespace fs = std::filesystem;

namespace {

// The command's standard output and standard error together.
ShellResult ShellWithErrors(const std::string& command) {
    // The redirection joins the last command on the line, so diagnostics land in the same output
    // the assertions compare or print.
    return Shell(command + " 2>&1");
}

std::string Quoted(const fs::path& path) {
    return ShellQuoted(path.string());
}

// The page in the source tree. The install test compares the installed copy with it, and the
// ManualPage tests read or render it directly.
const fs::path ManualPage = fs::path(FAIRLOW_SOURCE_DIR) / "docs" / "fairlow.1";

TEST(Install, PutsTheProgramItsManualPageAndTheGuideUnderThePrefix) {
    Session s;
    const fs::path prefix = s.Dir() / "prefix";
    const ShellResult install = ShellWithErrors("cmake --install " + Quoted(FAIRLOW_BUILD_DIR) +
                                                " --prefix " + Quoted(prefix));
    // Stops the test when the install fails, since the checks below would only repeat that failure
    // once for every file.
    ASSERT_EQ(install.status, 0) << install.output;
    for (const char* file :
         {"bin/fairlow", "share/man/man1/fairlow.1", "share/doc/fairlow/guide.md",
          "share/doc/fairlow/README.md", "share/bash-completion/completions/fairlow"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file << "\n" << install.output;
    // Runs the copy under the prefix, not the one in the build directory, so a program that cannot
    // start from its installed place fails here.
    const ShellResult version = ShellWithErrors(Quoted(prefix / "bin" / "fairlow") + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, VersionText() + "\n");
    EXPECT_EQ(FileText(prefix / "share/man/man1/fairlow.1"), FileText(ManualPage));
}

TEST(ManualPage, NamesTheVersionAndEveryOptionOfHelp) {
    const std::string page = FileText(ManualPage);
    ASSERT_FALSE(page.empty());
    // The macro is joined to its neighbours as a string literal. The closing quote keeps a version
    // such as 1.2 from matching a page that says 1.2.1.
    EXPECT_NE(page.find("\"Fairlow " FAIRLOW_VERSION "\""), std::string::npos)
        << "the .TH line names another version";
    const std::string usage = UsageText();
    const std::regex longOption("--([a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), longOption);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[1]);
    // Guards the loop below: if the pattern matched nothing in the usage text, the loop would pass
    // without checking a single option.
    EXPECT_GE(options.size(), 4u);
    for (const std::string& option : options) {
        // The page writes a hyphen of an option as \-, so an option "dry-run" is looked for as
        // \-\-dry\-run.
        std::string roff = "\\-\\-";
        for (const char ch : option)
            roff += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_NE(page.find(roff), std::string::npos) << "--" << option << " is not in the page";
    }
}

TEST(ManualPage, HasTheUsualSectionsInTheUsualOrder) {
    std::istringstream page(FileText(ManualPage));
    std::vector<std::string> sections;
    for (std::string line; std::getline(page, line);)
        if (line.starts_with(".SH "))
            sections.push_back(line.substr(4));
    const std::vector<std::string> usual = {"NAME",    "SYNOPSIS",    "DESCRIPTION",
                                            "OPTIONS", "EXIT STATUS", "ENVIRONMENT",
                                            "FILES",   "EXAMPLES",    "SEE ALSO"};
    EXPECT_EQ(sections, usual);
}

TEST(ManualPage, NamesEveryVariableFairlowOrItsLibrariesRead) {
    const std::string page = FileText(ManualPage);
    const std::size_t environment = page.find(".SH ENVIRONMENT\n");
    const std::size_t files = page.find(".SH FILES\n");
    // A missing ENVIRONMENT heading gives npos, the largest value, and fails here. A missing FILES
    // heading only lets the section run to the end of the page.
    ASSERT_LT(environment, files);
    const std::string section = page.substr(environment, files - environment);
    // The word boundaries keep LANG from being satisfied by a longer name such as LANGUAGE.
    for (const char* name : {"FAIRLOW_PRINTER", "FAIRLOW_PDF_DIR", "TERM", "LANG", "LC_ALL",
                             "LC_PAPER", "CUPS_SERVER", "TMPDIR"})
        EXPECT_TRUE(std::regex_search(section, std::regex(std::string("\\b") + name + "\\b")))
            << name << " is not in ENVIRONMENT";
}

TEST(ManualPage, RendersWithoutAWarning) {
    // Without groff the test fails on a CI machine, where a skip could go unnoticed, and is
    // skipped elsewhere.
    if (ShellWithErrors("command -v groff").status != 0) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "groff is not installed (scripts/install-deps installs groff-base)";
        GTEST_SKIP() << "groff is not installed";
    }
    // -ww turns on groff's warnings and -z drops the formatted page, so whatever is left in the
    // output is a diagnostic.
    const ShellResult render = ShellWithErrors("groff -ww -z -man " + Quoted(ManualPage));
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.output, "");
}

}  // namespace
