// The reading half of the import: the CSV parsed by libcsv, the header matched to the export's
// columns, and each row checked and turned into a golfer record.
#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "handicap/compute_handicap.h"
#include "reports/export_columns.h"
#include "reports/import_club.h"
#include "store/plausible_values.h"
#include "store/score_history.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace {

// The ranges of --check (store/plausible_values.h); a round's date must also fit its field.
constexpr PlausibleRange RoundDateRange{LowestRoundDate, 32767};

// ---- UTF-8 ----

// The character at text[at], moving `at` past it; nothing for bytes that are no UTF-8.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80                   ? 1
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                       : lead >= 0xE0 && lead < 0xF0 ? 3
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        ch = (ch << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are no characters.
    constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < Smallest[length] || (ch >= 0xD800 && ch < 0xE000) || ch > 0x10FFFF)
        return std::nullopt;
    at += static_cast<std::size_t>(length);
    return ch;
}

// The line (1, 2, ...) of the first byte that is no UTF-8, 0 when the text is all UTF-8.
long FirstLineNotUtf8(std::string_view text) {
    long line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {  // the common case, taken without decoding
            line += byte == '\n' ? 1 : 0;
            ++at;
        } else if (!NextCharacter(text, at)) {
            return line;
        }
    }
    return 0;
}

std::string QuotedCharacter(char32_t ch) {
    std::string text = "\"";
    AppendUtf8(text, ch);
    return text + "\"";
}

// ---- One row's cells ----

// The error of a row: the column and what is wrong there.
struct CellError {
    std::string column;
    std::string what;
};

// The cells of a row by the export's columns; a column the file lacks is empty.
struct RowCells {
    std::vector<const std::string*> byColumn;  // one per ExportColumns() entry, null if absent
    long row = 0;

    const std::string& Cell(std::size_t column) const {
        static const std::string none;
        return byColumn[column] != nullptr ? *byColumn[column] : none;
    }
};

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text in code page 437, each character as typing would store it; else the error.
std::optional<std::string> Cp437Text(const std::string& utf8, std::string& why) {
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t ch = *NextCharacter(utf8, at);  // the whole file was found to be UTF-8
        if (ch < 32 || ch == 127) {
            why = "holds a control character";
            return std::nullopt;
        }
        const auto byte = Cp437LetterFor(ch);
        if (!byte) {
            why = QuotedCharacter(ch) + " has no stand-in in the program's character set";
            return std::nullopt;
        }
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

// A text cell stored in a field of the given width: its trailing blanks dropped, never cut.
std::optional<CellError> TextField(const ExportColumn& column, const std::string& cell,
                                   std::size_t width, std::string& stored) {
    std::string why;
    const auto bytes = Cp437Text(cell, why);
    if (!bytes)
        return CellError{column.name, why};
    stored = TrimTrailingBlanks(*bytes);
    if (stored.size() > width) {
        return CellError{column.name, "\"" + cell + "\" is " + std::to_string(stored.size()) +
                                          " characters long; it holds at most " +
                                          std::to_string(width)};
    }
    return std::nullopt;
}

// The whole cell as a number within the range (a whole one when asked); else the error.
std::optional<CellError> NumberCell(const ExportColumn& column, const std::string& cell,
                                    PlausibleRange range, bool whole, double& value) {
    const std::string text = Trimmed(cell);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return CellError{column.name, "\"" + cell + "\" is not a number"};
    if (whole && value != std::floor(value))
        return CellError{column.name, "\"" + cell + "\" is not a whole number"};
    if (value < range.low || value > range.high) {
        return CellError{column.name, text + " is outside " +
                                          IntegerDigits(static_cast<long>(range.low)) + " to " +
                                          IntegerDigits(static_cast<long>(range.high))};
    }
    return std::nullopt;
}

// ---- A golfer from the cells ----

// "2024-03-07" as the screens' "03/07/24"; any other text as it stands.
std::string ScreenDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' &&
        std::from_chars(text.data(), text.data() + 4, year).ptr == text.data() + 4 &&
        std::from_chars(text.data() + 5, text.data() + 7, month).ptr == text.data() + 7 &&
        std::from_chars(text.data() + 8, text.data() + 10, day).ptr == text.data() + 10 &&
        month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        char typed[16];
        std::snprintf(typed, sizeof typed, "%02d/%02d/%02d", month, day, year % 100);
        return typed;
    }
    return text;
}

// What the row gives beyond the record's fields.
struct RowValues {
    long roundsGiven = 0;  // the last round with a value
    std::optional<long> roundsPosted;
    std::string handicapGiven;
};

std::optional<CellError> StoreText(const ExportColumn& column, const std::string& cell,
                                   GolferRecord& record) {
    std::string stored;
    // The ISO column's dates go back to the screens' own form; its other texts are as typed.
    const std::string text = column.field == ColumnField::StartDate ? ScreenDate(cell) : cell;
    switch (column.field) {
        case ColumnField::KeyName:
            if (auto error = TextField(column, text, record.KeyName.size(), stored))
                return error;
            stored = UpperCased(stored);
            if (stored.find_first_not_of(' ') == std::string::npos)
                return CellError{column.name, "is empty"};
            SetField(record.KeyName, stored);
            return std::nullopt;
        case ColumnField::LastName:
            if (auto error = TextField(column, text, record.LastName.size(), stored))
                return error;
            SetField(record.LastName, stored);
            return std::nullopt;
        case ColumnField::FirstName:
            if (auto error = TextField(column, text, record.FirstName.size(), stored))
                return error;
            SetField(record.FirstName, stored);
            return std::nullopt;
        default:
            if (auto error = TextField(column, text, record.StartDate.size(), stored))
                return error;
            SetField(record.StartDate, stored);
            return std::nullopt;
    }
}

std::optional<CellError> StoreMark(const ExportColumn& column, const std::string& cell,
                                   GolferRecord& record) {
    const std::string text = ComparableHeader(cell);
    if (text != "yes" && text != "no" && !text.empty())
        return CellError{column.name, "\"" + cell + "\" is neither yes nor no"};
    record.Mark[0] = text == "yes" ? '*' : ' ';
    return std::nullopt;
}

std::optional<CellError> StoreRoundValue(const ExportColumn& column, const std::string& cell,
                                         RoundEntry& round) {
    double value = 0;
    switch (column.field) {
        case ColumnField::RoundDate:
            if (auto error = NumberCell(column, cell, RoundDateRange, true, value))
                return error;
            round.RoundDate = static_cast<std::int16_t>(value);
            return std::nullopt;
        case ColumnField::RoundScore:
            if (auto error = NumberCell(column, cell, ScoreRange, true, value))
                return error;
            round.Score = static_cast<std::int16_t>(value);
            return std::nullopt;
        case ColumnField::RoundRating:
            if (auto error = NumberCell(column, cell, CourseRatingRange, false, value))
                return error;
            round.CourseRating = static_cast<float>(value);
            return std::nullopt;
        default:
            if (Trimmed(cell) != "0") {
                if (auto error = NumberCell(column, cell, SlopeRange, false, value))
                    return error;
            }
            round.Slope = static_cast<float>(value);
            return std::nullopt;
    }
}

bool IsZero(const std::string& cell) {
    const std::string text = Trimmed(cell);
    double value = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value == 0;
}

// A round's four cells: all empty is no round, otherwise every one must be there. Four zeros,
// as older exports wrote an unused round, are no round either.
std::optional<CellError> StoreRound(const RowCells& cells, std::size_t firstColumn,
                                    GolferRecord& record, RowValues& values) {
    const std::vector<ExportColumn>& columns = ExportColumns();
    const int k = columns[firstColumn].round;
    std::size_t end = firstColumn;
    while (end < columns.size() && columns[end].round == k)
        ++end;
    std::size_t given = 0, zeros = 0;
    for (std::size_t c = firstColumn; c < end; ++c) {
        given += Trimmed(cells.Cell(c)).empty() ? 0 : 1;
        zeros += IsZero(cells.Cell(c)) ? 1 : 0;
    }
    if (given == 0 || zeros == end - firstColumn)
        return std::nullopt;
    for (std::size_t c = firstColumn; c < end; ++c) {
        if (Trimmed(cells.Cell(c)).empty())
            return CellError{columns[c].name, "is empty, but the round's other values are given"};
    }
    for (std::size_t c = firstColumn; c < end; ++c) {
        if (auto error = StoreRoundValue(columns[c], cells.Cell(c), Round(record, k)))
            return error;
    }
    values.roundsGiven = k;
    return std::nullopt;
}

std::optional<CellError> StoreGolferValue(const ExportColumn& column, const std::string& cell,
                                          GolferRecord& record, RowValues& values) {
    double value = 0;
    switch (column.field) {
        case ColumnField::RoundsPosted:
            if (Trimmed(cell).empty())
                return std::nullopt;
            if (auto error = NumberCell(column, cell, RoundsPostedRange, true, value))
                return error;
            values.roundsPosted = static_cast<long>(value);
            return std::nullopt;
        case ColumnField::Handicap:
            values.handicapGiven = Trimmed(cell);
            return std::nullopt;
        case ColumnField::DifferentialsAveraged:
            return std::nullopt;  // follows from the rounds, as the handicap does
        case ColumnField::Marked:
            return StoreMark(column, cell, record);
        default:
            return StoreText(column, cell, record);
    }
}

// The golfer of a row, its rounds and its handicap as the screens would make them.
std::optional<CellError> GolferOfRow(const RowCells& cells, ImportedGolfer& golfer) {
    const std::vector<ExportColumn>& columns = ExportColumns();
    GolferRecord& record = golfer.record;
    record = GolferRecord();
    ClearRoundEntries(record);
    RowValues values;
    // The start date as typed, where the row has one, wins over the ISO one; where it is
    // empty the ISO one is taken (a date the secretary filled in there only).
    const bool typedDate = std::any_of(columns.begin(), columns.end(), [&](const ExportColumn& c) {
        return c.field == ColumnField::StartDateTyped &&
               !Trimmed(cells.Cell(static_cast<std::size_t>(&c - columns.data()))).empty();
    });
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].field == (typedDate ? ColumnField::StartDate : ColumnField::StartDateTyped))
            continue;
        const bool firstOfRound =
            columns[c].round > 0 && (c == 0 || columns[c - 1].round != columns[c].round);
        if (columns[c].round > 0 && !firstOfRound)
            continue;
        if (cells.byColumn[c] == nullptr && columns[c].round == 0)
            continue;
        auto error = columns[c].round > 0
                         ? StoreRound(cells, c, record, values)
                         : StoreGolferValue(columns[c], cells.Cell(c), record, values);
        if (error)
            return error;
    }
    const long posted = values.roundsPosted.value_or(values.roundsGiven);
    if (posted < values.roundsGiven) {
        return CellError{"rounds posted", IntegerDigits(posted) + " is fewer than the " +
                                              IntegerDigits(values.roundsGiven) + " rounds given"};
    }
    SetTotalScores(record, posted);
    UnpackRounds(record);
    CalculateHandicap(record);
    golfer.handicapGiven = values.handicapGiven;
    return std::nullopt;
}

// ---- The header ----

// The names a file may use, for the line that refuses an unknown one: the golfer's own
// columns, then one round's columns with its number as N.
std::string KnownNames() {
    std::string names;
    for (const ExportColumn& column : ExportColumns()) {
        if (column.round > 2)
            break;
        if (column.round == 1)
            continue;
        std::string name = column.name;
        if (column.round == 2)
            name.replace(name.find('2'), 1, "N");
        names += (names.empty() ? "" : ", ") + name;
    }
    return names + " (N from 1 to " + std::to_string(RoundsPerRecord) + ")";
}

// Which export column each of the file's columns is; "" or the file's fault.
std::string MatchHeader(const std::vector<std::string>& header, std::vector<int>& columnOf) {
    const std::vector<ExportColumn>& columns = ExportColumns();
    std::unordered_map<std::string, int> known;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        known.emplace(ComparableHeader(columns[c].name), static_cast<int>(c));
        // Round 1 is also known without the "(newest)" its header carries.
        std::string plain = columns[c].name;
        if (const std::size_t at = plain.find(" (newest)"); at != std::string::npos)
            known.emplace(ComparableHeader(plain.erase(at, 9)), static_cast<int>(c));
    }
    columnOf.assign(header.size(), -1);
    std::vector<bool> seen(columns.size(), false);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto found = known.find(ComparableHeader(header[i]));
        if (found == known.end())
            return "has the column \"" + header[i] +
                   "\", which is not one of Fairlow's: " + KnownNames();
        if (seen[static_cast<std::size_t>(found->second)])
            return "has the column \"" + header[i] + "\" twice";
        seen[static_cast<std::size_t>(found->second)] = true;
        columnOf[i] = found->second;
    }
    for (const ColumnField needed :
         {ColumnField::KeyName, ColumnField::LastName, ColumnField::FirstName}) {
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [&](const ExportColumn& c) { return c.field == needed; });
        if (!seen[static_cast<std::size_t>(at - columns.begin())])
            return "has no column \"" + at->name +
                   "\"; the key name, last name and first name are needed";
    }
    return "";
}

// ---- The rows as libcsv hands them over ----

struct CsvReading {
    const std::string* fileGiven;
    const ClubKeys* club;
    ImportPlan* plan;
    std::vector<std::string> fields;  // of the row being read
    long row = 0;                     // the row last finished
    std::vector<int> columnOf;        // the export column of each of the file's columns
    std::unordered_map<std::string, long> keysInFile;  // key name to the row that brings it
};

void AddRowError(CsvReading& reading, long row, const CellError& error) {
    reading.plan->rowErrors.push_back("fairlow: " + *reading.fileGiven + " row " +
                                      std::to_string(row) + ", " + error.column + ": " +
                                      error.what);
}

// The key must be new to the club and to the rows above.
std::optional<CellError> CheckKeyIsNew(CsvReading& reading, const GolferRecord& record) {
    const std::string key = TrimmedField(record.KeyName);
    const std::string shown = "\"" + Cp437ToUtf8(key) + "\"";
    if (reading.club->count(key) != 0)
        return CellError{"key name", shown + " is already in the club"};
    const auto [at, added] = reading.keysInFile.emplace(key, reading.row);
    if (!added)
        return CellError{"key name", shown + " is also in row " + std::to_string(at->second)};
    return std::nullopt;
}

void TakeDataRow(CsvReading& reading) {
    RowCells cells;
    cells.row = reading.row;
    cells.byColumn.assign(ExportColumns().size(), nullptr);
    for (std::size_t i = 0; i < reading.fields.size(); ++i) {
        if (i >= reading.columnOf.size()) {
            if (!Trimmed(reading.fields[i]).empty()) {
                AddRowError(reading, reading.row,
                            {"column " + std::to_string(i + 1),
                             "a value past the header's " +
                                 std::to_string(reading.columnOf.size()) + " columns"});
                return;
            }
            continue;
        }
        cells.byColumn[static_cast<std::size_t>(reading.columnOf[i])] = &reading.fields[i];
    }
    ImportedGolfer golfer;
    golfer.row = reading.row;
    std::optional<CellError> error = GolferOfRow(cells, golfer);
    if (!error)
        error = CheckKeyIsNew(reading, golfer.record);
    if (error)
        AddRowError(reading, reading.row, *error);
    else
        reading.plan->golfers.push_back(golfer);
}

// libcsv's two functions, called back from csv_parse as its interface requires: a field
// ended, a row ended.
void FieldEnded(void* text, std::size_t length, void* data) {
    auto& reading = *static_cast<CsvReading*>(data);
    reading.fields.emplace_back(static_cast<const char*>(text), length);
}

void RowEnded(int, void* data) {
    auto& reading = *static_cast<CsvReading*>(data);
    ++reading.row;
    if (reading.plan->fileError.empty()) {
        if (reading.row == 1)
            reading.plan->fileError = MatchHeader(reading.fields, reading.columnOf);
        else
            TakeDataRow(reading);
    }
    reading.fields.clear();
}

// No blanks are taken off unquoted fields: a cell is what the spreadsheet wrote.
int NoSpace(unsigned char) {
    return 0;
}

std::string ParseRows(std::string_view csv, CsvReading& reading) {
    csv_parser parser{};
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return "cannot be read: out of memory";
    csv_set_space_func(&parser, NoSpace);
    std::string fault;
    if (csv_parse(&parser, csv.data(), csv.size(), FieldEnded, RowEnded, &reading) != csv.size() ||
        csv_fini(&parser, FieldEnded, RowEnded, &reading) != 0) {
        fault = std::string("is not CSV after row ") + std::to_string(reading.row) + ": " +
                csv_strerror(csv_error(&parser));
    }
    csv_free(&parser);
    return fault;
}

}  // namespace

ImportPlan PlanImport(std::string_view csv, const std::string& fileGiven, const ClubKeys& club) {
    ImportPlan plan;
    if (csv.substr(0, 3) == "\xEF\xBB\xBF")
        csv.remove_prefix(3);
    if (csv.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        plan.fileError = "is empty";
        return plan;
    }
    if (const long line = FirstLineNotUtf8(csv)) {
        plan.fileError = "is not UTF-8 text (line " + std::to_string(line) +
                         "); save it from the spreadsheet as CSV in UTF-8";
        return plan;
    }
    CsvReading reading{&fileGiven, &club, &plan, {}, 0, {}, {}};
    if (std::string fault = ParseRows(csv, reading); !fault.empty() && plan.fileError.empty())
        plan.fileError = fault;
    if (plan.fileError.empty() && reading.row == 1 && plan.golfers.empty())
        plan.fileError = "has a header but no golfer";
    return plan;
}
