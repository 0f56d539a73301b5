// Every line the program writes on standard error has one form: "fairlow: " first, the folder
// or the missing part of a path named, and a mode whose text does not reach standard output
// says so and fails. Each case runs the built program through the shell, so standard output
// may be /dev/full and standard input no terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "pty_program.h"

namespace fs = std::filesystem;

namespace {

struct MessageCase {
    std::string words;   // the command line after the program, as the shell takes it
    std::string output;  // where standard output goes
    int status;
    std::string err;
};

TEST(Messages, EachSaysFairlowFirstAndNamesWhatIsWrong) {
    Session s;
    const std::string folder = s.Dir().string();
    fs::create_directory(s.Dir() / "golf");
    std::ofstream(s.Dir() / "golf" / "Scores.Ran").flush();
    std::ofstream(s.Dir() / "x.prn") << "x\r\n";
    const std::vector<MessageCase> cases = {
        {"--p", "/dev/null", 2,
         "fairlow: ambiguous option '--p': it could be --printer, --pdf, --pdf-from; see "
         "'fairlow --help'\n"},
        {"--pdf-f x.prn out.pdf", "/dev/null", 0, ""},  // a prefix of one option is that option
        {"--check ''", "/dev/null", 2,
         "fairlow: the data directory is an empty name (leave it out for the current "
         "directory); see 'fairlow --help'\n"},
        {"--pdf-from x.prn /nonexist/deeper/x.pdf", "/dev/null", 1,
         "fairlow: Folder not found: /nonexist (for /nonexist/deeper/x.pdf)\n"},
        {"--pdf-from x.prn missing/x.pdf", "/dev/null", 1,
         "fairlow: Folder not found: missing (for missing/x.pdf)\n"},
        {"--check golf", "/dev/full", 1, "fairlow: cannot write to standard output: Disk full\n"},
        {"--export golf", "/dev/full", 1, "fairlow: cannot write to standard output: Disk full\n"},
        {"--export-log golf", "/dev/full", 1,
         "fairlow: cannot write to standard output: Disk full\n"},
        {"--help", "/dev/full", 1, "fairlow: cannot write to standard output: Disk full\n"},
        {"--version", "/dev/full", 1, "fairlow: cannot write to standard output: Disk full\n"},
        {"golf < /dev/null", "/dev/null", 1,
         "fairlow: Fairlow must be started in a terminal (its input or output is not one).\n"},
    };
    for (const MessageCase& c : cases) {
        const ShellResult result =
            Shell("cd " + ShellQuoted(folder) + " && " + ShellQuoted(FAIRLOW_BINARY) + " " +
                  c.words + " 2>&1 >" + c.output);
        EXPECT_EQ(result.status, c.status) << c.words;
        EXPECT_EQ(result.output, c.err) << c.words;
    }
}

TEST(Messages, AFailureAfterTheScreenOpenedSaysFairlowFirst) {
    Session s;
    fs::create_directory(s.Dir() / "Scores.Ran");  // opening it as the golfer file fails
    PtyProgram program;
    ASSERT_TRUE(program.Start(FAIRLOW_BINARY, s.Dir().string(), "xterm-256color", "C.UTF-8"));
    EXPECT_EQ(program.Finish(10), 1);
    EXPECT_NE(program.output.find("fairlow: Is a directory: Scores.Ran\r\n"), std::string::npos)
        << program.output;
}

}  // namespace
