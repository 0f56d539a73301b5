#include "reports/print_record.h"

#include <string>

#include "platform/platform.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

// The printout is a block of nine lines with the golfer's identity and handicap, followed in
// the All mode by one line per round entry and a closing rule. It is printed from the record in
// memory: the file is neither read nor written.

namespace {

void ShowChoiceScreen(const GolferRecord& record) {
    ClearScreen();
    WriteText(ScreenOut, "Printing record of ");
    WriteText(ScreenOut, FieldText(record.FirstName));
    WriteText(ScreenOut, FieldText(record.LastName));
    EndLine(ScreenOut);
    WriteAt(4, 1, std::string(77, '-'));
    WriteAt(5, 1, "Enter <A>ll to print all personal and other data.");
    WriteAt(6, 1, "Enter <P>artial to only name and handicap data");
    MoveCursor(7, 1);
}

// The six blanks before the rule do not leave room for it, so they end a line of their own.
void PrintDoubleRule() {
    TabTo(PrinterOut, 7);
    WriteText(PrinterOut, std::string(77, '='));
    EndLine(PrinterOut);
}

void PrintIdentityBlock(const GolferRecord& record) {
    PrintDoubleRule();
    // The 20-character key ends past column 42, so the start date always goes on a line of
    // its own.
    TabTo(PrinterOut, 7);
    WriteText(PrinterOut, "(1)    Key Name: ");
    WriteText(PrinterOut, FieldText(record.KeyName));
    TabTo(PrinterOut, 42);
    WriteText(PrinterOut, "(2) Start Date: ");
    WriteText(PrinterOut, FieldText(record.StartDate));
    EndLine(PrinterOut);

    TabTo(PrinterOut, 7);
    WriteText(PrinterOut, "(3)   Last Name: ");
    WriteText(PrinterOut, FieldText(record.LastName));
    TabTo(PrinterOut, 42);
    WriteText(PrinterOut, "(4) First Name: ");
    WriteText(PrinterOut, FieldText(record.FirstName));
    EndLine(PrinterOut);

    TabTo(PrinterOut, 7);
    WriteText(PrinterOut, "(5) Current Handicap:");
    TabTo(PrinterOut, 29);
    WritePicture(PrinterOut, record.Handicap);
    EndLine(PrinterOut);

    TabTo(PrinterOut, 7);
    WriteText(PrinterOut, "(6) Total Scores:");
    WriteText(PrinterOut, FieldText(record.TotalScores));
    EndLine(PrinterOut);
    PrintDoubleRule();
}

// "Date 1:" for the first nine entries, "Date10:" from the tenth on: the entry number always
// takes two characters, so the numbers after the labels stand in the same columns.
std::string RoundLabel(const char* name, int k) {
    const std::string number = k < 10 ? " " + std::to_string(k) : std::to_string(k);
    return name + number + ":";
}

void PrintRoundLine(const RoundEntry& round, int k) {
    TabTo(PrinterOut, 3);
    WriteText(PrinterOut, RoundLabel("Date", k));
    WriteNumber(PrinterOut, int{round.RoundDate});
    TabTo(PrinterOut, 23);
    WriteText(PrinterOut, RoundLabel("Score", k));
    WriteNumber(PrinterOut, int{round.Score});
    TabTo(PrinterOut, 43);
    WriteText(PrinterOut, RoundLabel("Crs Rtg", k));
    WriteNumber(PrinterOut, round.CourseRating);
    TabTo(PrinterOut, 63);
    WriteText(PrinterOut, RoundLabel("Slope", k));
    WriteNumber(PrinterOut, round.Slope);
    EndLine(PrinterOut);
}

void PrintRoundBlock(const GolferRecord& record) {
    for (int k = 1; k <= RoundsPerRecord; ++k)
        PrintRoundLine(Round(record, k), k);
    TabTo(PrinterOut, 1);
    WriteText(PrinterOut, std::string(79, '='));
    EndLine(PrinterOut);
    EndLine(PrinterOut);
    EndLine(PrinterOut);
}

}  // namespace

void PrintRecord(GolferRecord& record) {
    StartPrintJob(ReportKind::Record);
    ShowChoiceScreen(record);
    LastKey = PromptText("Enter choice", Mark::Question, After::SameRow);
    ClearScreen();
    // A single blank can only be typed in quotes, since answers are trimmed: it is the
    // operator's way out, as Esc would be.
    if (LastKey == " " || LastKey == KeyEsc)
        return;
    const bool partial = LastKey == "P" || LastKey == "p";

    PrintIdentityBlock(record);
    DrawScreenFrame();
    CenterText(2, "  P R I N T  A  R E C O R D  ");
    ClearWorkArea();
    // A printer slower than the program would otherwise leave a blank screen in view.
    PresentScreen();
    if (!partial)
        PrintRoundBlock(record);

    DrawScreenFrame();
    CenterText(2, " B  R  O  W  S  E   R  E  C  O  R  D  S ");
}
