#include "store/file_check.h"

#include <fcntl.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/file_io.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "text/blank_bytes.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace fs = std::filesystem;

namespace {

// Files that exist only while an operation runs; found at rest, a crash left them. The journal
// may stand empty between rewrites; only an entry in it is a rewrite cut short.
struct WorkingFile {
    const char* name;
    bool onlyWhenNotEmpty;
    const char* note;
};
const WorkingFile WorkingFiles[] = {
    {FilterFileName, false, "the new golfer file of a purge that did not finish"},
    {BackupFileName, false, "the old golfer file's second name during a purge that did not finish"},
    {PurgeIntentName, false,
     "the intent record of a purge that did not finish; Fairlow finishes or undoes that purge "
     "at its next start"},
    {RecordJournalName, true,
     "a golfer's rewrite cut short; Fairlow writes that golfer whole at its next start"},
};

std::string RecordLabel(long number, const GolferRecord& golfer) {
    return "record " + std::to_string(number) + " " + Cp437ToUtf8(TrimmedField(golfer.KeyName));
}

std::string Quoted(const std::string& cp437) {
    return "\"" + Cp437ToUtf8(cp437) + "\"";
}

// One line for each field that holds control bytes, naming where they stand.
void FindControlBytes(const std::string& label, const char* field, const std::string& text,
                      std::vector<std::string>& findings) {
    std::string places;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (PrintsAsBlank(static_cast<unsigned char>(text[i])))
            places += (places.empty() ? "" : ", ") + std::to_string(i + 1);
    }
    if (!places.empty()) {
        findings.push_back(label + ": control bytes in the " + field + " (character " + places +
                           "), printed as blanks");
    }
}

// The program reads the count as the number at the start of the text; a count it can trust is
// a whole number and nothing else, or no digits at all (read as 0).
bool TotalScoresReadsWhole(const GolferRecord& golfer) {
    const std::optional<double> value = ParseNumberAnswer(FieldText(golfer.TotalScores));
    return value && std::isfinite(*value) && *value == std::floor(*value);
}

std::string NotFinite(float value) {
    return std::isnan(value) ? "NaN" : "infinite";
}

void FindBadNumbers(const std::string& label, const GolferRecord& golfer,
                    std::vector<std::string>& findings) {
    if (!TotalScoresReadsWhole(golfer)) {
        findings.push_back(label + ": total scores " + Quoted(FieldText(golfer.TotalScores)) +
                           " is not a whole number");
    }
    if (!std::isfinite(golfer.Handicap))
        findings.push_back(label + ": the handicap is " + NotFinite(golfer.Handicap));
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        const RoundEntry& round = Round(golfer, k);
        const std::string which = label + ": round " + std::to_string(k);
        if (!std::isfinite(round.CourseRating))
            findings.push_back(which + " course rating is " + NotFinite(round.CourseRating));
        if (!std::isfinite(round.Slope))
            findings.push_back(which + " slope is " + NotFinite(round.Slope));
    }
}

void FindRecordDamage(long number, const GolferRecord& golfer, std::vector<std::string>& findings) {
    const std::string label = RecordLabel(number, golfer);
    FindBadNumbers(label, golfer, findings);
    FindControlBytes(label, "key name", FieldText(golfer.KeyName), findings);
    FindControlBytes(label, "start date", FieldText(golfer.StartDate), findings);
    FindControlBytes(label, "last name", FieldText(golfer.LastName), findings);
    FindControlBytes(label, "first name", FieldText(golfer.FirstName), findings);
    FindControlBytes(label, "total scores", FieldText(golfer.TotalScores), findings);
    FindControlBytes(label, "mark", FieldText(golfer.Mark), findings);
}

std::string OtherRecords(const std::vector<long>& records, long self) {
    std::string text;
    for (const long other : records) {
        if (other == self)
            continue;
        text += (text.empty() ? "" : ", ") + std::to_string(other);
    }
    return text;
}

void FindDuplicateKeys(const ClubSnapshot& club, std::vector<std::string>& findings) {
    std::map<std::string, std::vector<long>> byKey;
    for (std::size_t i = 0; i < club.golfers.size(); ++i)
        byKey[FieldText(club.golfers[i].KeyName)].push_back(static_cast<long>(i + 1));
    for (const auto& [key, records] : byKey) {
        if (records.size() < 2)
            continue;
        for (const long number : records) {
            findings.push_back(RecordLabel(number, club.golfers[number - 1]) +
                               ": the key name is also that of record " +
                               OtherRecords(records, number));
        }
    }
}

void FindPartialRecord(const ClubSnapshot& club, std::vector<std::string>& findings) {
    if (club.tail.empty())
        return;
    findings.push_back("record " + std::to_string(club.golfers.size() + 1) + ": " +
                       std::to_string(club.tail.size()) + " bytes at the end of " + DataFileName +
                       " are no whole record");
}

// The purge keeps its working files beside the file "Scores.Ran" names, which for a link is
// another directory; both places are looked at.
std::vector<fs::path> WorkingDirectories(const std::string& directory) {
    std::vector<fs::path> places = {fs::path(directory)};
    std::error_code error;
    const fs::path target = fs::canonical(fs::path(directory) / DataFileName, error);
    if (!error && !fs::equivalent(target.parent_path(), directory, error))
        places.push_back(target.parent_path());
    return places;
}

void FindWorkingFiles(const std::string& directory, std::vector<std::string>& findings) {
    for (const fs::path& place : WorkingDirectories(directory)) {
        const std::string prefix = place == fs::path(directory) ? "" : place.string() + "/";
        for (const WorkingFile& file : WorkingFiles) {
            struct stat info {};
            if (TryLstat((place / file.name).c_str(), info) != 0)
                continue;
            if (!file.onlyWhenNotEmpty || info.st_size > 0)
                findings.push_back(prefix + file.name + ": " + file.note);
        }
    }
}

// The log is appended to; a line without its end was cut short, and the next line would be
// glued onto it.
void FindTornLogLine(const std::string& directory, std::vector<std::string>& findings) {
    int fd = -1;
    const std::string path = (fs::path(directory) / DeletedLogName).string();
    if (TryOpen(path.c_str(), O_RDONLY | O_CLOEXEC, 0, fd) != 0)
        return;
    struct stat info {};
    char end[2] = {0, 0};
    const bool read = TryFstat(fd, info) == 0 && info.st_size > 0 &&
                      (info.st_size < 2 || TryPreadAll(fd, end, 2, info.st_size - 2) == 0);
    TryClose(fd);
    if (read && (info.st_size < 2 || end[0] != '\r' || end[1] != '\n'))
        findings.push_back(std::string(DeletedLogName) + ": the last line has no CR LF end");
}

long MarkedGolfers(const ClubSnapshot& club) {
    long marked = 0;
    for (const GolferRecord& golfer : club.golfers)
        marked += golfer.Mark[0] == '*' ? 1 : 0;
    return marked;
}

std::string Summary(const ClubSnapshot& club, std::size_t findings) {
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return std::string(DataFileName) + ": " + count(club.golfers.size(), "golfer", "golfers") +
           ", " + std::to_string(MarkedGolfers(club)) + " marked, " +
           (findings == 0 ? std::string("no damage found")
                          : count(findings, "finding", "findings"));
}

}  // namespace

std::vector<std::string> FindDamage(const ClubSnapshot& club, const std::string& directory) {
    std::vector<std::string> findings;
    for (std::size_t i = 0; i < club.golfers.size(); ++i)
        FindRecordDamage(static_cast<long>(i + 1), club.golfers[i], findings);
    FindDuplicateKeys(club, findings);
    FindPartialRecord(club, findings);
    FindWorkingFiles(directory, findings);
    FindTornLogLine(directory, findings);
    return findings;
}

int RunFileCheck(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
                 std::ostream& err) {
    ClubSnapshot club;
    if (!ReadClubForReport(directory, directoryGiven, club, err))
        return 2;
    const std::vector<std::string> findings = FindDamage(club, directory);
    for (const std::string& finding : findings)
        out << finding << "\n";
    out << Summary(club, findings.size()) << "\n";
    out.flush();
    return findings.empty() ? 0 : 1;
}
