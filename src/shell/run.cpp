#include "shell/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/large_table.h"
#include "platform/platform.h"
#include "print/print_destination.h"
#include "reports/delete_marked.h"
#include "reports/purge_files.h"
#include "shell/main_menu.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "text/cp437.h"
#include "text/fit_text.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

std::string ClubFolder;

namespace {

// The welcome screen's lines for what the start-up found or put right, each on the next free
// row from row 20 (ShowWelcomeNote).
void ShowStartUpNotes(const std::vector<std::string>& notes) {
    for (const std::string& note : notes) {
        if (!note.empty())
            ShowWelcomeNote(note);
    }
}

// True only when the golfer file is certainly not there: a folder that cannot be looked into
// is not called a new club.
bool GolferFileMissing() {
    struct stat info {};
    return TryStat(DataFileName, info) == ENOENT;
}

std::string CurrentFolder() {
    std::string folder(4096, '\0');
    if (getcwd(folder.data(), folder.size()) == nullptr)
        return ".";
    folder.resize(folder.find('\0'));
    return folder;
}

// Said on the welcome screen when the start-up makes an empty golfer file, so a secretary who
// started in the wrong folder sees it before working in an empty club.
std::string NewClubNote() {
    const std::string before = "A new club: no Scores.Ran was found in ";
    const std::string after = "; it has been made empty";
    const std::string folder = Utf8TextToCp437(ClubFolder.empty() ? CurrentFolder() : ClubFolder);
    return before + FitFromLeft(folder, WelcomeNoteWidth - before.size() - after.size()) + after;
}

void StartUp() {
    std::vector<std::string> notes = {RecoverInterruptedPurge()};
    RemoveUnfinishedCopies();
    ResetProgramState();
    ClearScreen();
    DrawBanner(10, 20, 14, 61);
    CenterText(12, " Welcome to Fairlow ");
    if (GolferFileMissing())
        notes.push_back(NewClubNote());
    BuildKeyIndex();
    notes.push_back(TakeJournalRecoveryNote());
    notes.push_back(PartRecordNote());
    notes.push_back(ClockNote(ReadClock()));
    notes.push_back(PrintServerNote);
    ShowStartUpNotes(notes);
    CenterText(23, "Press any key to continue...");
    WaitAnyKey();
}

// Closes every file; a failure while the files close (a failed close, the last printer line)
// is not worth a second report when the run is already ending for another reason.
void CloseAllFiles(bool reportFailures, RunResult& result) {
    try {
        CloseDataFile();
    } catch (const ProgramFailure& failure) {
        if (reportFailures)
            result = {RunEnd::Failed, failure.what()};
        reportFailures = false;
    }
    try {
        ClosePrinter();
    } catch (const ProgramFailure& failure) {
        if (reportFailures)
            result = {RunEnd::Failed, failure.what()};
    }
}

}  // namespace

// Each module resets its own state; what a run's caller sets up (the platform, the lock, the
// print destination, a test's planned faults) is left as it is.
void ResetProgramState() {
    CloseDataFile();
    ResetKeyIndex();
    ResetRecordBuffer();
    ResetScoreHistory();
    ResetLastKey();
    ResetLineWriters();
    ResetScreen();
    ForgetDailyCopy();
    ResetPrinter();
    ReleaseLetGoTable();
}

RunResult RunFairlow() {
    RunResult result;
    try {
        StartUp();
        MainMenu();
        result.end = RunEnd::Quit;
    } catch (const ScriptEnded&) {
        result.end = RunEnd::ScriptEnded;
    } catch (const StopRequested&) {
        result.end = RunEnd::Stopped;
    } catch (const ProgramFailure& failure) {
        result = {RunEnd::Failed, failure.what()};
    }
    CloseAllFiles(result.end != RunEnd::Failed, result);
    if (result.end == RunEnd::Quit) {
        ClearScreen();
        ShowCursor(true);
        SetCursorShape(11, 13);
        PresentScreen();
    }
    return result;
}
