#include "reports/print_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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
#include "text/blank_bytes.h"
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

// What a golfer's line of the list shows: the record's bytes from StartDate to Handicap, as they
// lie in the file. Each value is taken out of them when the golfer's line is printed.
using ListedGolfer = ShownFields;

std::string_view LastNameOf(const ListedGolfer& golfer) {
    return ShownText<RecordField::LastName>(golfer);
}
std::string_view FirstNameOf(const ListedGolfer& golfer) {
    return ShownText<RecordField::FirstName>(golfer);
}
std::string_view StartDateOf(const ListedGolfer& golfer) {
    return ShownText<RecordField::StartDate>(golfer);
}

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

// The Memo key of a field of at most four bytes: its bytes as they stand, one distinct key for
// each distinct field.
template <RecordField F>
std::uint32_t FieldKey(const ListedGolfer& golfer) {
    constexpr FieldPlace<RecordField> place = PlaceOf(F);
    static_assert(place.width <= 4);
    const std::uint8_t* bytes = golfer.bytes.data() + place.offset - ShownFields::Offset;
    std::uint32_t key = 0;
    for (int i = 0; i < place.width; ++i)
        key |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return key;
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

// Key order and file order jump about against each other, so one of the two passes below meets
// its table at random places: each is asked for the place LookAhead golfers on, so that the
// fetches from memory overlap rather than wait one after another.
constexpr long LookAhead = 16;

ListPlaces PlacesInKeyOrder(long records) {
    ListPlaces places;
    places.placeOf.assign(static_cast<std::size_t>(records), -1);
    for (long pos = 1; pos <= RecordCount; ++pos) {
        if (pos + LookAhead <= RecordCount) {
            const long ahead = KeyIndex[static_cast<std::size_t>(pos + LookAhead)].recordNumber;
            if (ahead >= 1 && ahead <= records)
                __builtin_prefetch(&places.placeOf[static_cast<std::size_t>(ahead - 1)], 1);
        }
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
    for (long first = 1; first <= records; first += RecordsPerRead) {
        const long count = std::min(RecordsPerRead, records - first + 1);
        ReadRecordBytes(first, count, block);
        for (long i = 0; i < count; ++i) {
            const long n = first + i;
            if (n + LookAhead <= records) {
                const std::int32_t ahead =
                    places.placeOf[static_cast<std::size_t>(n - 1 + LookAhead)];
                if (ahead >= 0)
                    __builtin_prefetch(&golfers[static_cast<std::size_t>(ahead)], 1);
            }
            const std::int32_t place = places.placeOf[static_cast<std::size_t>(n - 1)];
            if (place < 0)
                continue;
            CopyShownFields(block.data() + i * RecordLength,
                            golfers[static_cast<std::size_t>(place)]);
        }
    }
    for (const auto& [to, from] : places.copies)
        golfers[to] = golfers[from];
    return golfers;
}

// The round count's number form or the handicap's picture, with what laying it out in its zone
// needs: whether it fits there, and if so its zone's bytes.
struct ZoneValue {
    std::string text;
    bool fitsZone = false;
    std::array<char, ZoneWidth> zone{};  // the text, then blanks to the next zone
};

ZoneValue InZone(std::string text) {
    ZoneValue value{std::move(text)};
    value.fitsZone = FitsItsZone(value.text);
    if (value.fitsZone) {
        value.zone.fill(' ');
        std::copy(value.text.begin(), value.text.end(), value.zone.begin());
    }
    return value;
}

ZoneValue RoundCountForm(const ListedGolfer& golfer) {
    GolferRecord record;
    SetField(record.TotalScores, ShownText<RecordField::TotalScores>(golfer));
    return InZone(NumberForm(TotalScoresValue(record)));
}

ZoneValue HandicapPicture(const ListedGolfer& golfer) {
    return InZone(PictureForm(ShownHandicap(golfer)));
}

std::string_view TrimmedText(std::string_view text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The texts of a golfer's line as they lie in the record, blank-padded, stand in their zones with
// the blanks after them when the last name leaves its zone's last column blank (13 characters at
// most) and no byte of them reaches the printer as a blank; the first name and the start date
// are narrower than a zone.
static_assert(PlaceOf(RecordField::LastName).width == ZoneWidth + 1);
static_assert(PlaceOf(RecordField::FirstName).width < ZoneWidth);
static_assert(PlaceOf(RecordField::StartDate).width < ZoneWidth);

bool TextsFitTheirZones(const ListedGolfer& golfer) {
    const std::string_view lastName = LastNameOf(golfer);
    if (lastName[ZoneWidth - 1] != ' ' || lastName[ZoneWidth] != ' ')
        return false;
    // The start date, the first name and the last name lie side by side in the record, in that
    // order: their bytes up to the last name's last (a blank by now) are looked at in one run
    // with no way out on the way, which the compiler takes many bytes at a time.
    static_assert(PlaceOf(RecordField::StartDate).offset == ShownFields::Offset);
    constexpr std::size_t textBytes = PlaceOf(RecordField::LastName).offset +
                                      PlaceOf(RecordField::LastName).width - 1 -
                                      ShownFields::Offset;
    std::uint8_t blanked = 0;
    for (std::size_t i = 0; i < textBytes; ++i)
        blanked = static_cast<std::uint8_t>(blanked | PrintsAsBlank(golfer.bytes[i]));
    return blanked == 0;
}

// A golfer's line laid out as WriteInZones lays out values that fit their zones: each value at
// the start of its zone, blanks up to the next. `line` holds blanks wherever no value is laid;
// the length of the line, which ends with the handicap's picture, is the answer.
std::size_t LayOutGolferLine(const ListedGolfer& golfer, const ZoneValue& roundCount,
                             const ZoneValue& handicap, std::array<char, LineWidth>& line) {
    const auto lay = [&](std::size_t zone, std::string_view bytes) {
        std::memcpy(line.data() + zone * ZoneWidth, bytes.data(), bytes.size());
    };
    lay(0, LastNameOf(golfer).substr(0, ZoneWidth));
    lay(1, FirstNameOf(golfer));
    lay(2, StartDateOf(golfer));
    lay(3, std::string_view(roundCount.zone.data(), roundCount.zone.size()));
    lay(4, std::string_view(handicap.zone.data(), handicap.zone.size()));
    return 4 * ZoneWidth + handicap.text.size();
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
    Memo<ZoneValue> countForms;
    Memo<ZoneValue> pictures;
    std::array<char, LineWidth> line;
    line.fill(' ');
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
        const ZoneValue& roundCount = countForms.Get(FieldKey<RecordField::TotalScores>(golfer),
                                                     [&] { return RoundCountForm(golfer); });
        const ZoneValue& handicap = pictures.Get(FieldKey<RecordField::Handicap>(golfer),
                                                 [&] { return HandicapPicture(golfer); });
        // Nearly every golfer's line goes out in one piece; the rest take the line writer's
        // general path, the fit rule and all.
        if (roundCount.fitsZone && handicap.fitsZone && TextsFitTheirZones(golfer)) {
            const std::size_t length = LayOutGolferLine(golfer, roundCount, handicap, line);
            WritePrintableLine(PrinterOut, std::string_view(line.data(), length));
        } else {
            PrintGolferLine(TrimmedText(LastNameOf(golfer)), TrimmedText(FirstNameOf(golfer)),
                            TrimmedText(StartDateOf(golfer)), roundCount.text, handicap.text);
        }
        CountGolferLine(page);
    }
    PrintRule('=');
    // The working texts, the record buffer, the index position and the key end on the last
    // golfer taken up, as if each had been loaded in turn.
    if (handled > 0) {
        const ListedGolfer& last = golfers[static_cast<std::size_t>(handled - 1)];
        WorkLastName = TrimmedText(LastNameOf(last));
        WorkFirstName = TrimmedText(FirstNameOf(last));
        WorkDate = TrimmedText(StartDateOf(last));
        LoadIndexedRecord(handled, record);
        WorkKey = IndexKey(handled);
    }
}
