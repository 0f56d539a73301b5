#include "reports/export_log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "reports/export_club.h"
#include "store/club_snapshot.h"
#include "store/file_names.h"
#include "text/number_text.h"

namespace {

// The log's lines one at a time, read in blocks: a log of a million removed golfers is never
// held whole.
struct LogReader {
    int fd = -1;
    off_t offset = 0;
    off_t size = 0;       // the log's length when it was opened
    std::string pending;  // read, not yet handed out
    bool ended = false;   // the file has no more bytes
    long lineNumber = 0;
    int error = 0;
};

// The next line without its CR LF (or LF); false at the end. *whole is false for a last line
// without its line end.
bool NextLogLine(LogReader& reader, std::string& line, bool* whole) {
    for (;;) {
        const std::size_t end = reader.pending.find('\n');
        if (end != std::string::npos) {
            line = reader.pending.substr(0, end);
            reader.pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            *whole = true;
            ++reader.lineNumber;
            return true;
        }
        if (reader.ended) {
            if (reader.pending.empty())
                return false;
            line.swap(reader.pending);
            reader.pending.clear();
            *whole = false;
            ++reader.lineNumber;
            return true;
        }
        char block[1 << 16];
        const auto got = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(sizeof block), reader.size - reader.offset));
        reader.error = got == 0 ? 0 : TryPreadAll(reader.fd, block, got, reader.offset);
        reader.ended = reader.error != 0 || got == 0;
        reader.offset += static_cast<off_t>(got);
        if (reader.error == 0)
            reader.pending.append(block, got);
    }
}

// A text field as the purge writes it: a double quote, exactly `width` characters (a quote or
// a comma among them), a double quote, then a comma.
bool TakeText(std::string_view line, std::size_t& at, std::size_t width, std::string& text) {
    if (at + width + 2 > line.size() || line[at] != '"' || line[at + width + 1] != '"')
        return false;
    text = std::string(line.substr(at + 1, width));
    at += width + 2;
    if (at < line.size() && line[at] == ',')
        ++at;
    return true;
}

// A bare number up to the next comma or the end: "70.5", ".5", "-3", "1.234568E+07"; "NaN",
// "Inf" and "-Inf" of a damaged record read as what they say.
bool TakeNumber(std::string_view line, std::size_t& at, double& value) {
    const std::size_t end = std::min(line.find(',', at), line.size());
    const std::string_view text = line.substr(at, end - at);
    at = end < line.size() ? end + 1 : end;
    if (text == "NaN" || text == "Inf" || text == "-Inf") {
        value = text == "NaN" ? std::nan("") : (text[0] == '-' ? -HUGE_VAL : HUGE_VAL);
        return true;
    }
    const std::optional<double> number = ParseNumberAnswer(text);
    if (!number || text.empty())
        return false;
    value = *number;
    return true;
}

template <std::size_t N>
bool TakeField(std::string_view line, std::size_t& at, std::array<char, N>& field) {
    std::string text;
    if (!TakeText(line, at, N, text))
        return false;
    SetField(field, text);
    return true;
}

std::int16_t WholeNumber(double value) {
    const long whole = RoundHalfEven(value);
    return static_cast<std::int16_t>(whole < -32768 ? -32768 : whole > 32767 ? 32767 : whole);
}

// The golfer of one log line: its 47 fields (key, start date, last name, first name, mark,
// handicap, count, then score and course rating of rounds 1 to 20). The log keeps no dates and
// no slopes; they stay zero.
bool GolferOfLogLine(std::string_view line, GolferRecord& golfer) {
    std::size_t at = 0;
    double handicap = 0;
    if (!TakeField(line, at, golfer.KeyName) || !TakeField(line, at, golfer.StartDate) ||
        !TakeField(line, at, golfer.LastName) || !TakeField(line, at, golfer.FirstName) ||
        !TakeField(line, at, golfer.Mark) || !TakeNumber(line, at, handicap) ||
        !TakeField(line, at, golfer.TotalScores))
        return false;
    golfer.Handicap = static_cast<float>(handicap);
    for (RoundEntry& round : golfer.Rounds) {
        double score = 0;
        double rating = 0;
        if (!TakeNumber(line, at, score) || !TakeNumber(line, at, rating))
            return false;
        round.Score = WholeNumber(score);
        round.CourseRating = static_cast<float>(rating);
    }
    return at == line.size();
}

std::vector<ExportColumn> MakeLogColumns() {
    std::vector<ExportColumn> columns;
    for (const ExportColumn& column : ExportColumns()) {
        if (column.round == 0 || column.field == ColumnField::RoundScore ||
            column.field == ColumnField::RoundRating)
            columns.push_back(column);
    }
    return columns;
}

std::vector<std::string> RowOf(const GolferRecord& golfer) {
    std::vector<std::string> row;
    for (const ExportColumn& column : DeletedLogColumns())
        row.push_back(CellText(golfer, column));
    return row;
}

std::vector<std::string> HeaderOfLog() {
    std::vector<std::string> row;
    for (const ExportColumn& column : DeletedLogColumns())
        row.push_back(column.name);
    return row;
}

std::string LogNameAsGiven(const std::string& directoryGiven) {
    return (std::filesystem::path(directoryGiven) / DeletedLogName).lexically_normal().string();
}

std::string LogProblem(long lineNumber, bool whole) {
    return std::string(DeletedLogName) + " line " + std::to_string(lineNumber) +
           (whole ? ": not a line of the log's form, left out"
                  : ": cut short (no line end), left out");
}

// Opens the log; false with *missing when there is none, false with *why when it cannot be
// read.
bool OpenLog(const std::string& directory, const std::string& directoryGiven, LogReader& reader,
             bool* missing, std::string* why) {
    const std::string path = (std::filesystem::path(directory) / DeletedLogName).string();
    std::string kind;
    int error = OpenPlainFileForReading(path, reader.fd, &kind);
    struct stat info {};
    if (error == 0 && (error = TryFstat(reader.fd, info)) != 0)
        TryClose(reader.fd);
    reader.size = info.st_size;
    *missing = error == ENOENT;
    if (error == 0 || *missing)
        return error == 0;
    *why = "fairlow: cannot read " + LogNameAsGiven(directoryGiven) + ": " +
           (error == NotAPlainFile ? "it is " + kind + ", not the log of removed golfers"
                                   : ErrorName(error));
    return false;
}

}  // namespace

const std::vector<ExportColumn>& DeletedLogColumns() {
    static const std::vector<ExportColumn> columns = MakeLogColumns();
    return columns;
}

bool ReadDeletedLogRows(const std::string& directory, std::vector<std::vector<std::string>>& rows,
                        std::vector<std::string>& problems, std::string* why) {
    rows = {HeaderOfLog()};
    LogReader reader;
    bool missing = false;
    if (!OpenLog(directory, directory, reader, &missing, why))
        return missing;
    std::string line;
    bool whole = true;
    while (NextLogLine(reader, line, &whole)) {
        GolferRecord golfer;
        if (whole && GolferOfLogLine(line, golfer))
            rows.push_back(RowOf(golfer));
        else
            problems.push_back(LogProblem(reader.lineNumber, whole));
    }
    TryClose(reader.fd);
    if (reader.error != 0) {
        *why = "fairlow: cannot read " + LogNameAsGiven(directory) + ": " + ErrorName(reader.error);
        return false;
    }
    return true;
}

int RunExportLog(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
                 std::ostream& err) {
    LogReader reader;
    bool missing = false;
    std::string why;
    if (!OpenLog(directory, directoryGiven, reader, &missing, &why) && !missing) {
        err << why << "\n";
        return 2;
    }
    out << CsvRow(HeaderOfLog());
    std::string line;
    bool whole = true;
    long leftOut = 0;
    while (!missing && NextLogLine(reader, line, &whole)) {
        GolferRecord golfer;
        if (whole && GolferOfLogLine(line, golfer)) {
            out << CsvRow(RowOf(golfer));
            continue;
        }
        err << "fairlow: " << LogProblem(reader.lineNumber, whole) << "\n";
        ++leftOut;
    }
    if (!missing)
        TryClose(reader.fd);
    // Whether the rows reached standard output is told for every mode alike.
    if (reader.error != 0) {
        err << "fairlow: cannot read " << LogNameAsGiven(directoryGiven) << ": "
            << ErrorName(reader.error) << "\n";
        return 2;
    }
    return leftOut == 0 ? 0 : 1;
}
