#include "reports/export_club.h"

#include <charconv>

#include "store/data_file.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace {

void AddField(std::string& row, const std::string& field) {
    if (!row.empty())
        row += ',';
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        row += field;
        return;
    }
    row += '"';
    for (const char ch : field) {
        if (ch == '"')
            row += '"';
        row += ch;
    }
    row += '"';
}

template <std::size_t N>
std::string TextColumn(const std::array<char, N>& field) {
    return Cp437ToUtf8(TrimmedField(field));
}

// The shortest decimal that reads back as the same float ("71.5", "113", "0", "nan").
std::string StoredFloat(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The record screen's "##.#" picture, without the blanks that right-align it and without the
// "%" it puts before a value too wide for four characters.
std::string HandicapColumn(float handicap) {
    std::string text = PictureForm(handicap);
    text.erase(0, text.find_first_not_of(" %"));
    return text;
}

std::string HeaderRow() {
    std::string row;
    for (const char* name : {"key name", "last name", "first name", "start date", "total scores",
                             "handicap", "marked"})
        AddField(row, name);
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        const std::string round = "round " + std::to_string(k) + " ";
        for (const char* part : {"date", "score", "course rating", "slope"})
            AddField(row, round + part);
    }
    return row + "\r\n";
}

std::string GolferRow(const GolferRecord& golfer) {
    std::string row;
    AddField(row, TextColumn(golfer.KeyName));
    AddField(row, TextColumn(golfer.LastName));
    AddField(row, TextColumn(golfer.FirstName));
    AddField(row, TextColumn(golfer.StartDate));
    AddField(row, std::to_string(TotalScoresValue(golfer)));
    AddField(row, HandicapColumn(golfer.Handicap));
    AddField(row, golfer.Mark[0] == '*' ? "yes" : "no");
    for (const RoundEntry& round : golfer.Rounds) {
        AddField(row, std::to_string(round.RoundDate));
        AddField(row, std::to_string(round.Score));
        AddField(row, StoredFloat(round.CourseRating));
        AddField(row, StoredFloat(round.Slope));
    }
    return row + "\r\n";
}

}  // namespace

std::string ClubCsv(const ClubSnapshot& club) {
    std::string csv = HeaderRow();
    for (const long number : KeyOrder(club))
        csv += GolferRow(club.golfers[number - 1]);
    return csv;
}

int RunExport(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
              std::ostream& err) {
    ClubSnapshot club;
    if (!ReadClubForReport(directory, directoryGiven, club, err))
        return 2;
    out << ClubCsv(club);
    out.flush();
    if (!out) {
        err << "fairlow: cannot write to standard output\n";
        return 1;
    }
    return 0;
}
