#include "reports/print_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/large_table.h"
#include "platform/platform.h"
#include "store/data_file.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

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
// one line. The round count comes as its number form, as WriteNumber writes it.
void PrintGolferLine(std::string_view lastName, std::string_view firstName,
                     std::string_view startDate, std::string_view roundCountForm,
                     std::string_view handicapPicture) {
    // The picture as WritePicture writes it: one item.
    const std::array<std::string_view, 5> items = {lastName, firstName, startDate, roundCountForm,
                                                   handicapPicture};
    WriteInZones(PrinterOut, items);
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
    MarkPageEnd();
    page.lineCount = 0;
}

// What a golfer's line of the list shows, taken from the golfer's record; the round count is
// kept as the three bytes of TotalScores, read when its line is printed.
struct ListedGolfer {
    std::array<char, 15> lastName;
    std::array<char, 10> firstName;
    std::array<char, 8> startDate;
    float handicap;
    std::uint32_t totalScores;  // TextKey of TotalScores
};

// Values worked out once for each distinct input met, in a small table of slots chosen by a hash
// of the input: a club's round counts and handicaps repeat from golfer to golfer, and reading a
// count or writing a picture costs more than the rest of a printed line.
template <typename Value>
class Memo {
  public:
    template <typename Work>
    const Value& Get(std::uint32_t key, Work work) {
        Slot& slot = slots_[(key * 2654435761U) >> (32 - SlotBits)];
        if (!slot.filled || slot.key != key)
            slot = {key, true, work()};
        return slot.value;
    }

  private:
    static constexpr int SlotBits = 10;
    struct Slot {
        std::uint32_t key = 0;
        bool filled = false;
        Value value{};
    };
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << SlotBits);
};

std::uint32_t TextKey(const std::array<char, 3>& text) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2]));
}

// The list's table: as large as a seventh of the club file.
using ListedGolfers = std::vector<ListedGolfer, LargeTableAllocator<ListedGolfer>>;

// Records read at a time: about a megabyte of the file.
constexpr long RecordsPerRead = (1 << 20) / RecordLength;

// Where each record of the file stands in key order: its index position less one, or -1 when no
// position names it. A record that a second position names too (an index not built from this
// file) is copied there once the table is filled: `copies` holds (position, position filled).
struct ListPlaces {
    std::vector<std::int32_t> placeOf;
    std::vector<std::pair<std::size_t, std::size_t>> copies;
};

ListPlaces PlacesInKeyOrder(long records) {
    ListPlaces places;
    places.placeOf.assign(static_cast<std::size_t>(records), -1);
    for (long pos = 1; pos <= RecordCount; ++pos) {
        const long n = KeyIndex[static_cast<std::size_t>(pos)].recordNumber;
        if (n < 1 || n > records)
            throw ProgramFailure("Bad record number: Scores.Ran");
        std::int32_t& place = places.placeOf[static_cast<std::size_t>(n - 1)];
        if (place < 0) {
            place = static_cast<std::int32_t>(pos - 1);
        } else {
            places.copies.emplace_back(pos - 1, place);
        }
    }
    return places;
}

// The list's values of every golfer in key order: the golfer of index position pos at
// [pos - 1]. The file is read in large blocks, in file order, and each golfer's values go
// straight to its place in key order; the lines are then printed from the table front to back.
// Key order jumps about the file, and stores to places all over the table do not hold the
// reading up the way loads from them would hold up the printing.
ListedGolfers ReadListedGolfers() {
    const long records = DataFileRecordCount();
    const ListPlaces places = PlacesInKeyOrder(records);
    ListedGolfers golfers(static_cast<std::size_t>(RecordCount));
    std::vector<std::uint8_t> block;
    GolferRecord golfer;  // the fields before the rounds of the record in hand
    for (long first = 1; first <= records; first += RecordsPerRead) {
        const long count = std::min(RecordsPerRead, records - first + 1);
        ReadRecordBytes(first, count, block);
        for (long i = 0; i < count; ++i) {
            const std::int32_t place = places.placeOf[static_cast<std::size_t>(first - 1 + i)];
            if (place < 0)
                continue;
            DecodeRecordHead(block.data() + i * RecordLength, golfer);
            golfers[static_cast<std::size_t>(place)] = {golfer.LastName, golfer.FirstName,
                                                        golfer.StartDate, golfer.Handicap,
                                                        TextKey(golfer.TotalScores)};
        }
    }
    for (const auto& [to, from] : places.copies)
        golfers[to] = golfers[from];
    return golfers;
}

// The number form of the round count of a TotalScores text given by its TextKey.
std::string RoundCountForm(std::uint32_t totalScores) {
    GolferRecord golfer;
    golfer.TotalScores = {static_cast<char>(totalScores >> 16), static_cast<char>(totalScores >> 8),
                          static_cast<char>(totalScores)};
    return NumberForm(TotalScoresValue(golfer));
}

template <std::size_t N>
std::string_view TrimmedText(const std::array<char, N>& field) {
    const std::string_view text(field.data(), field.size());
    return text.substr(0, text.find_last_not_of(' ') + 1);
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
    // The entry screen's key wait ended whatever job came before; the list's own begins here.
    StartPrintJob(ReportKind::ClubList);
    PrintHeading(heading);

    const ListedGolfers golfers = ReadListedGolfers();
    ListPage page;
    Memo<std::string> countForms;
    Memo<std::string> pictures;
    const long count = RecordCount;
    long handled = 0;  // the index position of the last golfer taken up
    KeyLookPace look;
    for (long i = 1; i <= count; ++i) {
        // Each golfer is taken through its own index entry rather than searched by key, so a
        // file holding one key name twice still lists every golfer once.
        const ListedGolfer& golfer = golfers[static_cast<std::size_t>(i - 1)];
        handled = i;
        // The notice reads the same for every golfer and nothing else writes its row while the
        // list prints: written and shown for the first one, it stands for all of them.
        if (i == 1) {
            CenterText(14, "Press <Esc> to quit printing");
            PresentScreen();
        }
        // A key waiting is seen before the next golfer's line at the pace a person types: the
        // keyboard is looked at every few milliseconds, not after every golfer.
        if (KeyLookDue(look) && PollKey() == KeyEsc)
            break;
        PrintGolferLine(
            TrimmedText(golfer.lastName), TrimmedText(golfer.firstName),
            TrimmedText(golfer.startDate),
            countForms.Get(golfer.totalScores, [&] { return RoundCountForm(golfer.totalScores); }),
            pictures.Get(std::bit_cast<std::uint32_t>(golfer.handicap),
                         [&] { return PictureForm(golfer.handicap); }));
        CountGolferLine(page);
    }
    PrintRule('=');
    // The working texts, the record buffer, the index position and the key end on the last
    // golfer taken up, as if each had been loaded in turn.
    if (handled > 0) {
        const ListedGolfer& last = golfers[static_cast<std::size_t>(handled - 1)];
        WorkLastName = TrimmedField(last.lastName);
        WorkFirstName = TrimmedField(last.firstName);
        WorkDate = TrimmedField(last.startDate);
        LoadIndexedRecord(handled, record);
        WorkKey = IndexKey(handled);
    }
}
