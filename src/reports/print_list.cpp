#include "reports/print_list.h"

#include <string>

#include "shell/wait_key.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "ui/line_writer.h"
#include "ui/platform.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

// The club list: a heading, then one line per golfer in key order, on continuous paper of
// 66-line pages. The program counts the lines itself and writes a page number at the foot of
// each full page; no page eject is ever sent. The first page holds the 12 heading lines and 48
// golfers, every later page 60 golfers; each full page ends with the 6 footer lines.

namespace {

constexpr int HeadingLines = 12;
constexpr int LinesPerPage = 60;  // printed lines above the footer

struct ListPage {
    int lineCount = HeadingLines;  // lines printed on the current page
    int pageNumber = 0;            // pages ended so far
};

struct ListHeading {
    std::string groupName;  // upper-cased
    std::string listDate;   // as typed
};

void PrintRule(char ch) {
    TabTo(PrinterOut, 1);
    WriteText(PrinterOut, std::string(77, ch));
    EndLine(PrinterOut);
}

void EmptyLines(int count) {
    for (int i = 0; i < count; ++i)
        EndLine(PrinterOut);
}

void PrintHeading(const ListHeading& heading) {
    EmptyLines(5);
    PrintRule('=');
    // A long group name does not fit after column 20: the fit rule then starts it on a line
    // of its own.
    TabTo(PrinterOut, 20);
    WriteText(PrinterOut, " * * * " + heading.groupName + " * * * ");
    EndLine(PrinterOut);
    PrintRule('-');
    TabTo(PrinterOut, 1);
    WriteText(PrinterOut, " LIST DATE :");
    WriteText(PrinterOut, heading.listDate);
    EndLine(PrinterOut);
    PrintRule('=');
    WriteText(PrinterOut, " LAST NAME");
    NextZone(PrinterOut);
    WriteText(PrinterOut, "FIRST NAME");
    NextZone(PrinterOut);
    WriteText(PrinterOut, "START DATE");
    NextZone(PrinterOut);
    WriteText(PrinterOut, "TOTAL SCORES");
    NextZone(PrinterOut);
    WriteText(PrinterOut, "HANDICAP");
    EndLine(PrinterOut);
    PrintRule('=');
}

// A last name of 14 or more characters fills the first zone, so the later values move on a
// zone each and the handicap lands on a printed line of its own; the golfer still counts as
// one line.
void PrintGolferLine(long roundCount, float handicap) {
    WriteText(PrinterOut, WorkLastName);
    NextZone(PrinterOut);
    WriteText(PrinterOut, WorkFirstName);
    NextZone(PrinterOut);
    WriteText(PrinterOut, WorkDate);
    NextZone(PrinterOut);
    WriteNumber(PrinterOut, roundCount);
    NextZone(PrinterOut);
    WritePicture(PrinterOut, handicap);
    EndLine(PrinterOut);
}

void CountGolferLine(ListPage& page) {
    ++page.lineCount;
    if (page.lineCount < LinesPerPage)
        return;
    EmptyLines(2);
    ++page.pageNumber;
    WriteText(PrinterOut, "Page #:");
    WriteNumber(PrinterOut, page.pageNumber);
    EndLine(PrinterOut);
    EmptyLines(3);
    page.lineCount = 0;
}

// The entry screen: the group name and the list date, then one key; false when it is Esc.
bool AskForTheList(ListHeading& heading) {
    ClearScreen();
    ClearWorkArea();
    DrawScreenFrame();
    CenterText(2, "P R I N T  E N T I R E  L I S T");
    CenterText(4, "Press <Enter> to print a list of all records");
    CenterText(5, "Press <Esc> to return to Main Menu");
    MoveCursor(7, 7);
    heading.groupName = UpperCased(PromptText("Input name of your golf group:", Mark::Question));
    MoveCursor(8, 7);
    heading.listDate = PromptText("Enter Date to be put on list.", Mark::Question);
    WaitKeyWithClock();
    if (LastKey == KeyEsc)
        return false;
    WriteAt(9, 7, "Put paper in printer on first line below perforation.");
    WriteAt(10, 7, " Press <CR> to begin printing.");
    ClearWorkArea();
    return true;
}

}  // namespace

void PrintList(GolferRecord& record) {
    ListHeading heading;
    if (!AskForTheList(heading))
        return;
    PrintHeading(heading);

    ListPage page;
    const long golfers = RecordCount;
    for (long i = 1; i <= golfers; ++i) {
        // Each golfer is read through its own index entry rather than searched by key, so a
        // file holding one key name twice still lists every golfer once.
        WorkKey = IndexKey(i);
        LoadIndexedRecord(i, record);
        // Filled before the Esc poll, so that after Esc, too, the working texts belong to the
        // golfer in the record buffer.
        WorkLastName = TrimmedField(record.LastName);
        WorkFirstName = TrimmedField(record.FirstName);
        WorkDate = TrimmedField(record.StartDate);
        CenterText(14, "Press <Esc> to quit printing");
        // The notice reads the same for every golfer; the terminal needs showing it only once.
        if (i == 1)
            PresentScreen();
        if (PollKey() == KeyEsc)
            break;
        PrintGolferLine(TotalScoresValue(record), record.Handicap);
        CountGolferLine(page);
    }
    PrintRule('=');
}
