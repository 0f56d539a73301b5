// The in-process test harness: the whole program run with a script of keys, a fixed clock and
// a temporary directory of its own. A run ends cleanly when the script is used up; the test
// then reads the screen (25 rows of text and the cursor), the printer bytes and the files.
//
//   Session s;                           // a fresh empty directory, made current
//   s.Keys({AnyKey, "1"}).Type("SMITH");  // the welcome key, menu choice 1, typed text
//   s.Run();                             // start-up .. until the script is used up
//   EXPECT_EQ(s.Row(4), "...");
//   ExpectScreen(s, R"(
//   ...the 25 rows as they read, box characters and all...
//   )");
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/platform.h"
#include "shell/options.h"
#include "shell/run.h"
#include "store/golfer_record.h"
#include "ui/screen.h"

namespace keys {
inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string PgUp = std::string("\0\x49", 2);
inline const std::string PgDn = std::string("\0\x51", 2);
inline const std::string F1 = std::string("\0\x3b", 2);
inline const std::string Up = std::string("\0\x48", 2);
inline const std::string Any = " ";   // a key whose value does not matter
inline const std::string NoKey = "";  // a keyboard poll that finds no key waiting
}  // namespace keys

// Keys in the order they are pressed: what a session queues, and a script a test keeps in a
// table or builds on:
//   const KeyScript FindSmith = KeyScript{Any, "5", Enter}.TypeLine("smi");
//   s.Keys(KeyScript(FindSmith).Keys({"A"}).TypeLines({"619", "86", "70.5", "113"}));
struct KeyScript {
    std::vector<std::string> keys;

    KeyScript() = default;
    KeyScript(std::initializer_list<std::string> pressed) : keys(pressed) {}
    KeyScript& Keys(const KeyScript& more);      // keys as they are, or another script
    KeyScript& Type(std::string_view text);      // one key per character
    KeyScript& TypeLine(std::string_view text);  // the characters, then Enter
    KeyScript& TypeLines(std::initializer_list<std::string_view> lines);  // one after another
};

// 7 March 2024, 09:05:03: the clock of every scripted run unless a test sets another.
ClockReading TestClock();

class Session {
  public:
    Session();   // makes and enters a fresh temporary directory
    ~Session();  // leaves and removes it

    // Queue keys for the next run, as KeyScript builds them.
    Session& Keys(const KeyScript& keys);
    Session& Key(const std::string& key);
    Session& Type(std::string_view text);
    Session& TypeLine(std::string_view text);

    // Runs the program with the keys queued so far (which are used up).
    RunResult Run();
    // Plants a file fault (platform/file_io.h) for the next Run only, counted from its start-up
    // (the directory lock is not counted). FileCallsOfLastRun() then says how many calls it made.
    Session& Faults(const FileFaultPlan& plan);
    long FileCallsOfLastRun() const { return lastFileCalls_; }
    // From now on, in this session's runs and in the test's own file calls, flushes to disk are
    // counted but not made (see FileFaultPlan): for tests that run the program hundreds of times.
    Session& SkipFlushes();

    // The screen as the run left it.
    std::string Row(int row) const;   // 80 bytes, code page 437
    std::string Text(int row) const;  // trailing blanks removed
    std::string Dump() const;         // all 25 rows, for failure messages
    // All 25 rows as UTF-8, each with trailing blanks removed and ended by a newline.
    std::string ScreenText() const;
    // The text of the cells from (row, column) on, as many as the expected text has.
    std::string At(int row, int column, std::string_view expected) const;
    int CursorRow() const;
    int CursorColumn() const;

    std::string Printed() const;  // the bytes of "PRINTER.PRN" ("" when nothing was printed)
    std::string FileBytes(const std::string& name) const;  // "" when the file does not exist
    bool Exists(const std::string& name) const;

    // The golfers of "Scores.Ran", decoded, and writing a whole "Scores.Ran" for a test.
    std::vector<GolferRecord> Golfers() const;
    void WriteGolfers(const std::vector<GolferRecord>& golfers) const;

    const std::filesystem::path& Dir() const { return dir_; }

    // Runs one screen routine in-process on the golfers of this directory, without the menu:
    // clears the screen, opens and indexes "Scores.Ran", loads the golfer with the given key
    // into RecordBuffer (when a key is given), queues the keys, and calls the routine until it
    // returns or the script is used up. Printer output is sent and the data file closed after.
    template <typename Screen>
    void RunScreen(std::string_view loadKey, Screen screen) {
        PrepareScreenRun(loadKey);
        try {
            screen();
        } catch (const ScriptEnded&) {
        }
        FinishScreenRun();
    }

  private:
    // Hands the queued keys to the scripted keyboard, with the test clock and fresh counters:
    // the start of every run, whole or of one screen.
    void StartScript();
    void PrepareScreenRun(std::string_view loadKey);
    void FinishScreenRun();

    std::filesystem::path dir_;
    std::filesystem::path previous_;
    KeyScript pending_;
    FileFaultPlan faults_;
    long lastFileCalls_ = 0;
    bool skipFlushes_ = false;
};

// The files of one folder copied into another, as `cp -r` copies them: new files (new inode
// numbers), symbolic links copied as links, folders copied whole.
void CopyFolderFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// A screen grid of blanks with the cursor hidden, every row to be sent: what a renderer test
// draws its cells on.
ScreenGrid BlankGrid();
// The working files no finished run and no start-up may leave in the session's folder (a
// purge's or a rewrite's, and a safety copy's temporary name), by name.
std::vector<std::string> WorkingFilesLeft(const Session& s);

// The bytes of a file ("" when it cannot be read).
std::string FileText(const std::filesystem::path& path);

// The number of lines of printed bytes: each ends with CR LF.
std::size_t LineCount(std::string_view printed);
// The text's lines, split at each LF (a CR before it stays with its line).
std::vector<std::string> Lines(const std::string& text);

// The golfers as the bytes of a golfer file: their records, one after another.
std::string GolferFileBytes(const std::vector<GolferRecord>& golfers);

// How the built program ended, run as a process of its own.
struct ProgramResult {
    int status = -1;  // its exit status, or 128 + the signal that killed it
    std::string out;
    std::string err;
};

// Runs the built program in `directory` with stdin from /dev/null and stdout and stderr into
// files in `outputs`, so no terminal is there to be touched; as an ordinary user when `asNobody`.
ProgramResult RunProgram(const std::vector<std::string>& words,
                         const std::filesystem::path& directory,
                         const std::filesystem::path& outputs, bool asNobody = false);
// The modes without a terminal run in this process from command-line words (after "fairlow"),
// or from options a test has set itself, with standard output and error caught as text.
ProgramResult RunWordsInProcess(const std::vector<std::string>& words);
ProgramResult RunOptionsInProcess(const ProgramOptions& options);

// A shell command's standard output and how it ended.
struct ShellResult {
    int status = -1;  // its exit status; -1 when it could not be run or was killed
    std::string output;
};
ShellResult Shell(const std::string& command);
// A word the shell takes as it is, whatever characters it holds.
std::string ShellQuoted(const std::string& word);

// How a run in a child process ended.
struct ChildEnd {
    int exitCode = -1;    // 0: the script was used up or the program quit; 1: a failure;
                          // 128 + the signal that killed the child
    std::string failure;  // the failure line of the run, when it failed
};

// Runs the session's script in a child process (so that it may crash, or run under a limit)
// and waits for it. The setup queues the child's keys and plants its faults; the child's
// screen and state die with it.
ChildEnd RunChild(Session& s, void (*setup)(Session&, const void*), const void* context);
template <typename Setup>
ChildEnd RunInChild(Session& s, Setup setup) {
    return RunChild(
        s, [](Session&, const void* context) { (*static_cast<const Setup*>(context))(); }, &setup);
}

// EXPECT_TRUE(Shows(s, row, column, text)): the cells from (row, column) hold the text; a
// failure names what they hold and shows the whole screen.
testing::AssertionResult Shows(const Session& s, int row, int column, std::string_view text);

// Checks the whole screen against a block written as it reads, one row per line. A first line
// break straight after the opening quote is ignored, as are trailing blanks on any line; rows
// after the block's last line must be blank. A mismatch prints both screens row by row, with
// the rows that differ marked.
void ExpectScreen(const Session& s, std::string_view expected,
                  std::source_location where = std::source_location::current());
// The same for the rows from firstRow on, as many as the block has lines; the rest of the screen
// is not looked at.
void ExpectRows(const Session& s, int firstRow, std::string_view expected,
                std::source_location where = std::source_location::current());

// A golfer for fixtures: key, last and first name, start date, and rounds (newest first) of
// (date, score, course rating, slope). TotalScores is the number of rounds given.
struct TestRound {
    int date;
    int score;
    float rating;
    float slope;
};
GolferRecord MakeGolfer(std::string_view key, std::string_view last = "",
                        std::string_view first = "", std::string_view startDate = "",
                        std::vector<TestRound> rounds = {});

// The screen row as a test writes it: code page 437 box and shade characters as their UTF-8
// glyphs, so expected rows read like the screen does.
std::string Utf8(std::string_view cp437);
