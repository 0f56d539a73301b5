// The bash completion of completions/fairlow.bash, run in bash against the built program (whose
// --help it reads) and, for the queues, the test's own print server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "print_server.h"
#include "shell/options.h"

namespace fs = std::filesystem;

namespace {

const fs::path CompletionScript = fs::path(FAIRLOW_SOURCE_DIR) / "completions" / "fairlow.bash";

// What the completion offers for the words of a command line, the last one being completed, in
// `directory`: one offer a line, sorted.
std::string Offers(const std::vector<std::string>& words, const fs::path& directory) {
    std::string array;
    for (const std::string& word : words)
        array += " " + ShellQuoted(word);
    const std::string script = "cd " + ShellQuoted(directory.string()) + " && source " +
                               ShellQuoted(CompletionScript.string()) + " && COMP_WORDS=(" + array +
                               ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _fairlow" +
                               " && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
    const ShellResult result = Shell("bash -c " + ShellQuoted(script) + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

// The long options --help names, without their "--".
std::set<std::string> LongOptionsOfHelp() {
    const std::string usage = UsageText();
    const std::regex longOption("--([a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), longOption);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[1]);
    return options;
}

struct CompletionCase {
    std::vector<std::string> words;  // after the program's name
    std::string offers;
};

TEST(Completion, OffersTheOptionsOfHelpAndWhatEachArgumentNames) {
    Session s;
    fs::create_directories(s.Dir() / "golf");
    fs::create_directories(s.Dir() / "pdfs");
    std::ofstream(s.Dir() / "printed.prn") << "x";
    const std::vector<CompletionCase> cases = {
        {{"--p"}, "--pdf\n--pdf-from\n--printer\n"},
        {{"--ch"}, "--check\n"},
        {{"--pdf", ""}, "golf\npdfs\n"},
        {{"--pdf", "=", "p"}, "pdfs\n"},
        {{"--pdf-from", "pr"}, "printed.prn\n"},
        {{"--pdf-from", "printed.prn", "p"}, "pdfs\nprinted.prn\n"},
        {{"--check", "g"}, "golf\n"},
        {{"--import", "pr"}, "printed.prn\n"},
        {{"--export", "--output", "p"}, "pdfs\nprinted.prn\n"},
        {{"g"}, "golf\n"},
    };
    for (const CompletionCase& c : cases) {
        std::vector<std::string> words = {FAIRLOW_BINARY};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::string line;
        for (const std::string& word : c.words)
            line += " " + word;
        EXPECT_EQ(Offers(words, s.Dir()), c.offers) << "fairlow" << line;
    }
}

TEST(Completion, OffersEveryLongOptionOfHelp) {
    Session s;
    std::string expected;
    for (const std::string& option : LongOptionsOfHelp())
        expected += "--" + option + "\n";
    EXPECT_EQ(Offers({FAIRLOW_BINARY, "--"}, s.Dir()), expected);
}

TEST(Completion, OffersTheQueuesOfThePrintServer) {
    TestPrintServer server;
    REQUIRE_PRINT_SERVER(server);
    Session s;
    // The server's queues as CUPS lists them, and "default".
    const ShellResult queues = Shell("(lpstat -e; echo default) | LC_ALL=C sort");
    ASSERT_EQ(queues.status, 0);
    EXPECT_NE(queues.output.find("capture\n"), std::string::npos) << queues.output;
    EXPECT_EQ(Offers({FAIRLOW_BINARY, "--printer", ""}, s.Dir()), queues.output);
    EXPECT_EQ(Offers({FAIRLOW_BINARY, "--printer", "cap"}, s.Dir()), "capture\n");
}

}  // namespace
