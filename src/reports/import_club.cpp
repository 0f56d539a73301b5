// The writing half of the import: the file read, the club's files settled and read under the
// lock, the new golfers checked against them and written all or nothing.
#include "reports/import_club.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "reports/export_columns.h"
#include "reports/purge_files.h"
#include "store/club_snapshot.h"
#include "store/daily_copy.h"
#include "store/data_dir_lock.h"
#include "store/data_file.h"
#include "text/number_text.h"

namespace {

// The CSV's bytes; 0 or the errno of the read that failed.
int ReadImportFile(const std::string& path, std::string& bytes) {
    int fd = -1;
    if (const int error = TryOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, fd))
        return error;
    struct stat info {};
    int error = TryFstat(fd, info);
    if (error == 0 && !S_ISREG(info.st_mode))
        error = EINVAL;
    if (error == 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        error = TryPreadAll(fd, bytes.data(), bytes.size(), 0);
    }
    const int closeError = TryClose(fd);
    return error != 0 ? error : closeError;
}

ClubKeys KeysOf(const std::vector<std::uint8_t>& records) {
    ClubKeys keys;
    for (std::size_t at = 0; at + RecordLength <= records.size(); at += RecordLength) {
        GolferRecord record;
        DecodeRecordHead(records.data() + at, record);
        keys.insert(TrimmedField(record.KeyName));
    }
    return keys;
}

// The bad rows, the first RowErrorsShown of them in full; true when there were any.
bool ReportRefusal(const ImportRequest& request, const ImportPlan& plan, std::ostream& err) {
    if (!plan.fileError.empty()) {
        err << "fairlow: " << request.fileGiven << " " << plan.fileError << "\n";
        return true;
    }
    if (plan.rowErrors.empty())
        return false;
    for (std::size_t i = 0; i < plan.rowErrors.size() && i < RowErrorsShown; ++i)
        err << plan.rowErrors[i] << "\n";
    if (plan.rowErrors.size() > RowErrorsShown)
        err << "fairlow: ... and " << plan.rowErrors.size() - RowErrorsShown
            << " more rows with errors\n";
    err << "fairlow: " << request.fileGiven << ": " << plan.rowErrors.size()
        << (plan.rowErrors.size() == 1 ? " row has an error" : " rows have errors")
        << "; no golfer was added\n";
    return true;
}

// A handicap cell as the record screen prints it ("16.80" and "16.8" are one), so only a
// difference a secretary would see is told; a text that is no number stays as it is.
std::string PrintedForm(const std::string& cell) {
    double value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (error != std::errc() || end != cell.data() + cell.size())
        return cell;
    std::string text = PictureForm(static_cast<float>(value));
    text.erase(0, text.find_first_not_of(" %"));
    return text;
}

// The file's handicaps that are not the ones computed, one line each.
void ReportHandicapDifferences(const ImportRequest& request, const ImportPlan& plan,
                               std::ostream& out) {
    const std::vector<ExportColumn>& columns = ExportColumns();
    const auto handicap = std::find_if(columns.begin(), columns.end(), [](const ExportColumn& c) {
        return c.field == ColumnField::Handicap;
    });
    for (const ImportedGolfer& golfer : plan.golfers) {
        const std::string computed = CellText(golfer.record, *handicap);
        if (golfer.handicapGiven.empty() || PrintedForm(golfer.handicapGiven) == computed)
            continue;
        out << request.fileGiven << " row " << golfer.row
            << ", handicap: " << CellText(golfer.record, columns.front()) << " has "
            << golfer.handicapGiven << " in the file; "
            << (computed.empty()
                    ? "with fewer than 5 rounds Fairlow gives none"
                    : "Fairlow computes " + computed + " from the rounds and stores that")
            << "\n";
    }
}

long MarkedCount(const ImportPlan& plan) {
    return std::count_if(plan.golfers.begin(), plan.golfers.end(),
                         [](const ImportedGolfer& g) { return g.record.Mark[0] == '*'; });
}

std::string GolfersText(long count) {
    return std::to_string(count) + (count == 1 ? " golfer" : " golfers");
}

// Enters the data directory, and goes back where the program was when it ends.
struct InDirectory {
    int previous = -1;
    bool entered = false;
    explicit InDirectory(const std::string& directory) {
        previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        entered = previous >= 0 && chdir(directory.c_str()) == 0;
    }
    ~InDirectory() {
        if (previous < 0)
            return;
        if (fchdir(previous) != 0) {
            // The process goes on in the data directory; every path it still uses is absolute.
        }
        close(previous);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
};

// The club's records and trailing bytes as they stand once any interrupted purge, import or
// rewrite is settled. "Scores.Ran" is left open when it exists, and is not made when it does
// not: a refused import writes nothing.
void ReadSettledClub(std::vector<std::uint8_t>& records, std::vector<std::uint8_t>& tail,
                     std::ostream& out) {
    // What start-up would say on its welcome screen, said here.
    if (const std::string note = RecoverInterruptedPurge(); !note.empty())
        out << note << "\n";
    // A replacement start-up cannot prove either way stays as it is, and so does the club.
    if (const std::string refusal = PurgeRefusal(); !refusal.empty())
        throw ProgramFailure(refusal);
    RemoveUnfinishedCopies();
    records.clear();
    tail.clear();
    const std::string path = FindDataFilePlace().path;
    if (!NameExists(path.c_str(), DataFileName))
        return;
    // A named pipe or a device under the name is no club to add to (and must not be waited on).
    int fd = -1;
    std::string kind;
    const int error = OpenPlainFileForReading(path, fd, &kind);
    if (error == NotAPlainFile)
        throw ProgramFailure(std::string(DataFileName) + " is " + kind + ", not a golfer file");
    if (error == 0)
        TryClose(fd);
    OpenDataFile();
    if (const std::string note = TakeJournalRecoveryNote(); !note.empty())
        out << note << "\n";
    if (DataFileRecordCount() > 0)
        ReadRecordBytes(1, DataFileRecordCount(), records);
    tail = DataFileTrailingBytes();
}

// The new golfers after the club's records (and any partial record after them, carried over as
// every append carries it), in one replacement of the golfer file.
void WriteNewGolfers(std::vector<std::uint8_t>& records, const std::vector<std::uint8_t>& tail,
                     const ImportPlan& plan, std::ostream& err) {
    const DataFilePlace place = FindDataFilePlace();
    OpenDataFile();  // a new club's empty file, so the replacement always has one to replace
    SyncDirectory(place.directory.c_str(), DataFileName);
    if (const std::string failure = MakeDailyCopy(ReadClock()); !failure.empty())
        err << "fairlow: no safety copy: " << failure << "; the import goes on\n";
    records.reserve(records.size() + plan.golfers.size() * RecordLength + tail.size());
    for (const ImportedGolfer& golfer : plan.golfers) {
        const RecordBytes bytes = EncodeRecord(golfer.record);
        records.insert(records.end(), bytes.begin(), bytes.end());
    }
    records.insert(records.end(), tail.begin(), tail.end());
    ReplaceGolferFile(records);
}

// newLength: set to the golfer file's length with the new golfers once they are about to be
// written, so a failure can tell whether they went in after all.
int ImportUnderLock(const ImportRequest& request, const std::string& csv, std::ostream& out,
                    std::ostream& err, off_t& newLength) {
    std::vector<std::uint8_t> records, tail;
    ReadSettledClub(records, tail, out);
    const ImportPlan plan = PlanImport(csv, request.fileGiven, KeysOf(records));
    if (ReportRefusal(request, plan, err)) {
        CloseDataFile();
        return 1;
    }
    ReportHandicapDifferences(request, plan, out);
    const long before = static_cast<long>(records.size() / RecordLength);
    newLength =
        static_cast<off_t>(records.size() + tail.size() + plan.golfers.size() * RecordLength);
    WriteNewGolfers(records, tail, plan, err);
    out << request.fileGiven << ": " << GolfersText(static_cast<long>(plan.golfers.size()))
        << " added to " << request.directoryGiven << " (" << MarkedCount(plan)
        << " of them marked for deletion); the club now has "
        << GolfersText(before + static_cast<long>(plan.golfers.size())) << "\n";
    return 0;
}

// After a failure the purge's undo has settled the golfer file: the old one, or the new one
// when the failure came after it was renamed in.
bool NewGolfersAreIn(off_t newLength) {
    struct stat info {};
    return newLength >= 0 && TryStat(FindDataFilePlace().path.c_str(), info) == 0 &&
           info.st_size == newLength;
}

int WritingImport(const ImportRequest& request, const std::string& csv, std::ostream& out,
                  std::ostream& err) {
    const InDirectory inside(request.directory);
    if (!inside.entered) {
        err << "fairlow: cannot enter the data directory " << request.directoryGiven << "\n";
        return 1;
    }
    std::string why;
    if (!LockDataDirectory(&why)) {
        err << "fairlow: " << why << "\n";
        return 1;
    }
    off_t newLength = -1;
    int status = 1;
    try {
        status = ImportUnderLock(request, csv, out, err, newLength);
    } catch (const ProgramFailure& failure) {
        CloseDataFile();
        err << "fairlow: " << failure.what()
            << (NewGolfersAreIn(newLength) ? "; the golfers were added all the same"
                                           : "; no golfer was added")
            << "\n";
    } catch (...) {
        CloseDataFile();
        UnlockDataDirectory();
        throw;
    }
    CloseDataFile();
    UnlockDataDirectory();
    return status;
}

// Reads the club as it stands, without the lock, and says what the import would do.
int DryRunImport(const ImportRequest& request, const std::string& csv, std::ostream& out,
                 std::ostream& err) {
    ClubSnapshot club;
    if (const int error = ReadClubSnapshot(request.directory, club);
        error != 0 && error != ENOENT) {
        err << CannotReadGolferFile(request.directory, request.directoryGiven, error) << "\n";
        return 1;
    }
    ClubKeys keys;
    for (const GolferRecord& golfer : club.golfers)
        keys.insert(TrimmedField(golfer.KeyName));
    const ImportPlan plan = PlanImport(csv, request.fileGiven, keys);
    if (ReportRefusal(request, plan, err))
        return 1;
    ReportHandicapDifferences(request, plan, out);
    out << request.fileGiven << ": " << GolfersText(static_cast<long>(plan.golfers.size()))
        << " would be added to " << request.directoryGiven << " (" << MarkedCount(plan)
        << " of them marked for deletion); nothing was written\n";
    if (DirectoryLockHeld(request.directory)) {
        out << "Fairlow is running in " << request.directoryGiven
            << ": the import itself is refused until it ends there\n";
    }
    return 0;
}

}  // namespace

int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err) {
    std::string csv;
    if (const int error = ReadImportFile(request.file, csv)) {
        err << "fairlow: cannot read " << request.fileGiven << ": "
            << (error == EINVAL ? "not a plain file" : ErrorName(error)) << "\n";
        return 1;
    }
    if (request.dryRun)
        return DryRunImport(request, csv, out, err);
    return WritingImport(request, csv, out, err);
}
