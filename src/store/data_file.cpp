#include "store/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/daily_copy.h"
#include "text/blank_bytes.h"

namespace {

int dataFd = -1;                          // "Scores.Ran" while open
long wholeRecords = 0;                    // whole records in the file
std::vector<std::uint8_t> trailingBytes;  // a partial record at the end, kept as it is
long recordsRead = 0;                     // records read by ReadRecord and ReadRecordBytes
DataFilePlace openPlace;                  // where the open golfer file is
struct stat openIdentity {};              // its length when opened
int journalFd = -1;                       // "Scores.Jnl", open from the first journaled write
bool journalHoldsEntry = false;           // an entry is flushed whose record may not be on disk yet

off_t OffsetOf(long n) {
    return static_cast<off_t>(n - 1) * RecordLength;
}

off_t FileLengthNow() {
    return OffsetOf(wholeRecords + 1) + static_cast<off_t>(trailingBytes.size());
}

void ReadExactly(std::uint8_t* to, std::size_t length, off_t offset) {
    PreadAll(dataFd, to, length, offset, DataFileName);
}

void WriteExactly(const std::uint8_t* from, std::size_t length, off_t offset) {
    PwriteAll(dataFd, from, length, offset, DataFileName);
}

// ---- The journal ----

// An entry, in the machine's own byte order (it never leaves this machine):
//   0 magic "FLJOURN2"        8 record number            16 file length before the write
//   24 offset of the bytes    32 old byte count (4)      36 new byte count (4)
//   40 key name (20)          60 the old bytes, then the new bytes, then an FNV-1a checksum (8)
// The old bytes are what stood where the write goes: the whole record for a rewrite, the
// partial record at the end (or nothing) for an append; the new bytes are the record, and for
// an append the partial record again after it.
constexpr char JournalMagic[8] = {'F', 'L', 'J', 'O', 'U', 'R', 'N', '2'};
constexpr std::size_t JournalHead = 60;
constexpr std::size_t MostOldBytes = RecordLength;
constexpr std::size_t MostNewBytes = 2 * RecordLength;  // a record and a partial one
constexpr std::size_t MostJournalEntry = JournalHead + MostOldBytes + MostNewBytes + 8;

struct JournalEntry {
    std::int64_t recordNumber = 0;
    std::int64_t lengthBefore = 0;
    std::int64_t offset = 0;
    std::uint32_t oldCount = 0;
    std::uint32_t newCount = 0;
    std::array<char, 20> keyName{};
    std::array<std::uint8_t, MostOldBytes> oldBytes{};
    std::array<std::uint8_t, MostNewBytes> newBytes{};
};

template <typename T>
void Put(std::uint8_t* to, std::size_t at, const T& value) {
    std::memcpy(to + at, &value, sizeof value);
}

template <typename T>
T Take(const std::uint8_t* from, std::size_t at) {
    T value{};
    std::memcpy(&value, from + at, sizeof value);
    return value;
}

std::size_t EncodeJournalEntry(const JournalEntry& entry,
                               std::array<std::uint8_t, MostJournalEntry>& out) {
    std::memcpy(out.data(), JournalMagic, sizeof JournalMagic);
    Put(out.data(), 8, entry.recordNumber);
    Put(out.data(), 16, entry.lengthBefore);
    Put(out.data(), 24, entry.offset);
    Put(out.data(), 32, entry.oldCount);
    Put(out.data(), 36, entry.newCount);
    std::memcpy(out.data() + 40, entry.keyName.data(), entry.keyName.size());
    std::memcpy(out.data() + JournalHead, entry.oldBytes.data(), entry.oldCount);
    std::memcpy(out.data() + JournalHead + entry.oldCount, entry.newBytes.data(), entry.newCount);
    const std::size_t body = JournalHead + entry.oldCount + entry.newCount;
    Put(out.data(), body, ContentChecksum(out.data(), body));
    return body + 8;
}

// False for an entry that is torn, damaged or not an entry at all.
bool DecodeJournalEntry(const std::uint8_t* from, std::size_t length, JournalEntry& entry) {
    if (length < JournalHead + 8 || std::memcmp(from, JournalMagic, sizeof JournalMagic) != 0)
        return false;
    entry.oldCount = Take<std::uint32_t>(from, 32);
    entry.newCount = Take<std::uint32_t>(from, 36);
    if (entry.oldCount > MostOldBytes || entry.newCount < RecordLength ||
        entry.newCount > MostNewBytes ||
        length != JournalHead + entry.oldCount + entry.newCount + 8)
        return false;
    const std::size_t body = JournalHead + entry.oldCount + entry.newCount;
    if (Take<std::uint64_t>(from, body) != ContentChecksum(from, body))
        return false;
    entry.recordNumber = Take<std::int64_t>(from, 8);
    entry.lengthBefore = Take<std::int64_t>(from, 16);
    entry.offset = Take<std::int64_t>(from, 24);
    std::memcpy(entry.keyName.data(), from + 40, entry.keyName.size());
    std::memcpy(entry.oldBytes.data(), from + JournalHead, entry.oldCount);
    std::memcpy(entry.newBytes.data(), from + JournalHead + entry.oldCount, entry.newCount);
    return true;
}

// The entry describes a write this program could have made: a record at its own offset, the
// old bytes running to the old end of the file or lying inside it, the key the record's own.
bool EntryIsSound(const JournalEntry& entry) {
    return entry.recordNumber >= 1 &&
           entry.offset == OffsetOf(static_cast<long>(entry.recordNumber)) &&
           entry.lengthBefore >= entry.offset + entry.oldCount &&
           std::memcmp(entry.keyName.data(), entry.newBytes.data(), entry.keyName.size()) == 0;
}

// The golfer's key as the welcome screen names it: the record as it was, for a rewrite.
std::string EntryKey(const JournalEntry& entry) {
    const std::uint8_t* record =
        entry.oldCount == RecordLength ? entry.oldBytes.data() : entry.newBytes.data();
    std::string key(reinterpret_cast<const char*>(record), 20);
    key.erase(key.find_last_not_of(' ') + 1);
    return key;
}

// Reads the journal at `path`: false when it is not there or empty.
bool ReadJournal(const std::string& path, JournalJudgement& judgement, JournalEntry& entry) {
    if (!NameExists(path.c_str(), RecordJournalName))
        return false;
    int fd = OpenFile(path.c_str(), O_RDONLY, 0, RecordJournalName);
    std::array<std::uint8_t, MostJournalEntry> raw{};
    off_t length = 0;
    try {
        length = FileLength(fd, RecordJournalName);
        if (length > 0 && static_cast<std::size_t>(length) <= raw.size())
            PreadAll(fd, raw.data(), static_cast<std::size_t>(length), 0, RecordJournalName);
    } catch (const ProgramFailure&) {
        TryClose(fd);
        throw;
    }
    CloseFile(fd, RecordJournalName);
    if (length == 0)
        return false;
    judgement.verdict = JournalVerdict::Unreadable;
    if (static_cast<std::size_t>(length) > raw.size() ||
        !DecodeJournalEntry(raw.data(), static_cast<std::size_t>(length), entry))
        return true;
    judgement.verdict = JournalVerdict::ChangedSince;  // until it is compared with the file
    judgement.recordNumber = static_cast<long>(entry.recordNumber);
    judgement.key = EntryKey(entry);
    return true;
}

// What the file holds where the entry's write went: the old bytes (the write never began),
// the new ones or a mix of the two (it was cut short), or something else (changed since).
JournalVerdict CompareWithFile(const JournalEntry& entry, int fd, off_t length,
                               std::string_view name) {
    const std::int64_t end = entry.offset + entry.newCount;
    if (!EntryIsSound(entry) || length < entry.lengthBefore ||
        length > std::max<std::int64_t>(entry.lengthBefore, end))
        return JournalVerdict::ChangedSince;
    const std::size_t compared = static_cast<std::size_t>(
        std::min<std::int64_t>(length - entry.offset, std::max(entry.oldCount, entry.newCount)));
    std::array<std::uint8_t, MostNewBytes> disk{};
    PreadAll(fd, disk.data(), compared, entry.offset, name);
    bool allOld = length == entry.lengthBefore;
    for (std::size_t i = 0; i < compared; ++i) {
        const bool isOld = i < entry.oldCount && disk[i] == entry.oldBytes[i];
        const bool isNew = i < entry.newCount && disk[i] == entry.newBytes[i];
        if (!isOld && !isNew)
            return JournalVerdict::ChangedSince;
        allOld = allOld && (isOld || i >= entry.oldCount);
    }
    return allOld ? JournalVerdict::NotBegun : JournalVerdict::Undo;
}

std::string JournalPath() {
    return BesideDataFile(openPlace, RecordJournalName);
}

std::string journalNote;  // what the start-up did with a journal, for the welcome screen

// At open: puts back the record an entry's write may have changed, then removes the journal.
void UndoJournaledWrite() {
    const std::string path = JournalPath();
    JournalJudgement judgement;
    JournalEntry entry;
    if (ReadJournal(path, judgement, entry)) {
        if (judgement.verdict != JournalVerdict::Unreadable)
            judgement.verdict = CompareWithFile(entry, dataFd, openIdentity.st_size, DataFileName);
        if (judgement.verdict == JournalVerdict::Undo) {
            WriteExactly(entry.oldBytes.data(), entry.oldCount, entry.offset);
            if (openIdentity.st_size > entry.lengthBefore)
                TruncateFile(dataFd, entry.lengthBefore, DataFileName);
            SyncFileData(dataFd, DataFileName);
            openIdentity = FileInfo(dataFd, DataFileName);
        }
        journalNote = JournalNote(judgement);
    }
    // The name alone, or an entry dealt with: either way it goes.
    RemoveName(path.c_str(), RecordJournalName);
}

void OpenJournal() {
    if (journalFd >= 0)
        return;
    const std::string path = JournalPath();
    journalFd = OpenFile(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644, RecordJournalName);
    // The journal's name must be on disk before an entry in it can be counted on.
    SyncDirectory(openPlace.directory.c_str(), RecordJournalName);
}

void ClearJournal() {
    TruncateFile(journalFd, 0, RecordJournalName);
    SyncFileData(journalFd, RecordJournalName);
    journalHoldsEntry = false;
}

void WriteJournalEntry(long n, const std::uint8_t* oldBytes, std::size_t oldCount,
                       const std::uint8_t* newBytes, std::size_t newCount) {
    OpenJournal();
    JournalEntry entry;
    entry.recordNumber = n;
    entry.lengthBefore = FileLengthNow();
    entry.offset = OffsetOf(n);
    entry.oldCount = static_cast<std::uint32_t>(oldCount);
    entry.newCount = static_cast<std::uint32_t>(newCount);
    std::memcpy(entry.keyName.data(), newBytes, entry.keyName.size());
    if (oldCount > 0)  // an append at a whole length has no old bytes (and maybe no pointer)
        std::memcpy(entry.oldBytes.data(), oldBytes, oldCount);
    std::memcpy(entry.newBytes.data(), newBytes, newCount);
    std::array<std::uint8_t, MostJournalEntry> raw{};
    const std::size_t length = EncodeJournalEntry(entry, raw);
    PwriteAll(journalFd, raw.data(), length, 0, RecordJournalName);
    SyncFileData(journalFd, RecordJournalName);
    journalHoldsEntry = true;
}

// A write that failed is taken back at once: the old bytes go back where it went and the file
// is cut to its old length, so the golfer the screen says was not saved is not changed later.
// Never throws: the failure that brought it here is the one to report. When the way back
// fails too, the journal keeps the entry and the next start-up takes the write back.
void UndoFailedWrite(const std::uint8_t* oldBytes, std::size_t oldCount, off_t offset,
                     off_t lengthBefore) {
    bool back = oldCount == 0 || TryPwriteAll(dataFd, oldBytes, oldCount, offset) == 0;
    back = back && TryFtruncate(dataFd, lengthBefore) == 0;
    back = back && TryFdatasync(dataFd) == 0;
    if (back && TryFtruncate(journalFd, 0) == 0 && TryFdatasync(journalFd) == 0)
        journalHoldsEntry = false;
}

// Every write goes through the journal: the old bytes and the new, so a write cut short is
// taken back whole at the next start-up.
void JournaledWrite(long n, const std::uint8_t* oldBytes, std::size_t oldCount,
                    const std::vector<std::uint8_t>& newBytes) {
    const off_t lengthBefore = FileLengthNow();
    WriteJournalEntry(n, oldBytes, oldCount, newBytes.data(), newBytes.size());
    try {
        WriteExactly(newBytes.data(), newBytes.size(), OffsetOf(n));
        SyncFileData(dataFd, DataFileName);
        // Until the journal is cleared the write is not done: a failure here takes it back too,
        // since the screen will say the golfer was not saved.
        ClearJournal();
    } catch (const ProgramFailure&) {
        UndoFailedWrite(oldBytes, oldCount, OffsetOf(n), lengthBefore);
        throw;
    }
    if (n > wholeRecords)
        wholeRecords = n;
}

}  // namespace

DataFilePlace FindDataFilePlace(const std::string& start) {
    std::string path = start;
    // As the kernel does, a chain of links is followed so far and no further.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        const int error = TryLstat(path.c_str(), info);
        if (error == ENOENT)
            break;
        if (error != 0)
            FailWithErrno(error, DataFileName);
        if (!S_ISLNK(info.st_mode))
            break;
        char target[4096];
        std::size_t length = 0;
        if (const int linkError = TryReadLink(path.c_str(), target, sizeof target, length))
            FailWithErrno(linkError, DataFileName);
        std::string next(target, length);
        const std::size_t slash = path.rfind('/');
        if (!next.empty() && next.front() != '/' && slash != std::string::npos)
            next = path.substr(0, slash + 1) + next;
        path = next;
    }
    const std::size_t slash = path.rfind('/');
    DataFilePlace place;
    place.path = path;
    place.directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    return place;
}

std::string BesideDataFile(const DataFilePlace& place, const char* name) {
    if (place.directory == ".")
        return name;
    if (place.directory == "/")
        return std::string("/") + name;
    return place.directory + "/" + name;
}

// A FIFO, a device or a folder in the golfer file's place would take the club's records
// somewhere they are never read back from, or show an empty club: the run ends naming it.
void RefuseAnythingButAPlainFile() {
    if (S_ISREG(openIdentity.st_mode))
        return;
    TryClose(dataFd);
    dataFd = -1;
    throw ProgramFailure(std::string(DataFileName) + " is " + FileKindName(openIdentity.st_mode) +
                         ", not a file of golfers");
}

void OpenDataFile() {
    if (dataFd >= 0)
        return;
    openPlace = FindDataFilePlace();
    dataFd = OpenFile(openPlace.path.c_str(), O_RDWR | O_CREAT, 0644, DataFileName);
    openIdentity = FileInfo(dataFd, DataFileName);
    RefuseAnythingButAPlainFile();
    UndoJournaledWrite();
    const off_t length = openIdentity.st_size;
    wholeRecords = static_cast<long>(length / RecordLength);
    trailingBytes.assign(static_cast<std::size_t>(length % RecordLength), 0);
    if (!trailingBytes.empty()) {
        ReadExactly(trailingBytes.data(), trailingBytes.size(), OffsetOf(wholeRecords + 1));
    }
}

std::string JournalNote(const JournalJudgement& judgement) {
    switch (judgement.verdict) {
        case JournalVerdict::Unreadable:
            return "A torn Scores.Jnl was thrown away; no golfer was changed";
        case JournalVerdict::NotBegun:
        case JournalVerdict::Undo:
            return "The change to " + judgement.key + " that was cut short was undone";
        case JournalVerdict::ChangedSince:
            return "Record " + std::to_string(judgement.recordNumber) + " (" + judgement.key +
                   ") was changed since its change was cut short; left as it is";
    }
    return "";
}

std::string TakeJournalRecoveryNote() {
    std::string note;
    note.swap(journalNote);
    return note;
}

std::string DescribeRecordJournal(const std::string& folder) {
    const DataFilePlace place =
        FindDataFilePlace(folder == "." ? DataFileName : folder + "/" + DataFileName);
    const std::string path = BesideDataFile(place, RecordJournalName);
    JournalJudgement judgement;
    JournalEntry entry;
    if (!ReadJournal(path, judgement, entry))
        return "";
    if (judgement.verdict != JournalVerdict::Unreadable) {
        int fd = -1;
        // Without blocking: a pipe under the name is no golfer file and is not waited on.
        if (TryOpen(place.path.c_str(), O_RDONLY | O_NONBLOCK, 0, fd) != 0) {
            judgement.verdict = JournalVerdict::ChangedSince;
        } else {
            struct stat info {};
            judgement.verdict = TryFstat(fd, info) == 0
                                    ? CompareWithFile(entry, fd, info.st_size, DataFileName)
                                    : JournalVerdict::ChangedSince;
            TryClose(fd);
        }
    }
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(place.directory, error);
    const std::string prefix = place.directory == folder ? ""
                               : error                   ? place.directory + "/"
                                                         : real.string() + "/";
    const std::string record =
        "record " + std::to_string(judgement.recordNumber) + " " + judgement.key;
    switch (judgement.verdict) {
        case JournalVerdict::Unreadable:
            return prefix + RecordJournalName +
                   ": no whole entry (cut short while it was written, before any golfer was "
                   "changed); Fairlow throws it away at its next start";
        case JournalVerdict::NotBegun:
            return prefix + RecordJournalName + ": a change to " + record +
                   " cut short before it reached " + DataFileName +
                   "; Fairlow removes the journal at its next start and the golfer stays as it is";
        case JournalVerdict::Undo:
            return prefix + RecordJournalName + ": a change to " + record +
                   " cut short; Fairlow puts the golfer back as before the change at its next "
                   "start";
        case JournalVerdict::ChangedSince:
            return prefix + RecordJournalName + ": a change to " + record +
                   " cut short, but the record has been changed since; Fairlow leaves it as it "
                   "is and removes the journal at its next start";
    }
    return "";
}

void CloseDataFile() {
    int journalError = 0;
    if (journalFd >= 0) {
        journalError = TryClose(journalFd);
        journalFd = -1;
        // An entry whose write may not have reached the file stays for the next start-up.
        if (!journalHoldsEntry)
            TryUnlink(JournalPath().c_str());
    }
    journalHoldsEntry = false;
    int dataError = 0;
    if (dataFd >= 0) {
        dataError = TryClose(dataFd);
        dataFd = -1;
        wholeRecords = 0;
        trailingBytes.clear();
    }
    // Every write was flushed before, so nothing is lost; still, a failed close is a failure.
    if (journalError != 0)
        FailWithErrno(journalError, RecordJournalName);
    if (dataError != 0)
        FailWithErrno(dataError, DataFileName);
}

void ClearRecordJournal() {
    if (journalFd >= 0)
        ClearJournal();
}

long DataFileRecordCount() {
    return wholeRecords;
}

void ReadRecord(long n, GolferRecord& record) {
    if (n < 1 || n > wholeRecords)
        throw ProgramFailure("Bad record number: Scores.Ran");
    RecordBytes bytes{};
    ReadExactly(bytes.data(), bytes.size(), OffsetOf(n));
    ++recordsRead;
    record = DecodeRecord(bytes.data());
}

void WriteRecord(long n, const GolferRecord& record) {
    if (n < 1 || n > wholeRecords + 1)
        throw ProgramFailure("Bad record number: Scores.Ran");
    TakeDailyCopy();
    const RecordBytes bytes = EncodeRecord(record);
    std::vector<std::uint8_t> written(bytes.begin(), bytes.end());
    if (n > wholeRecords) {
        // An append goes where a partial record stood, and carries it on after the new one.
        written.insert(written.end(), trailingBytes.begin(), trailingBytes.end());
        const std::vector<std::uint8_t> old = trailingBytes;
        JournaledWrite(n, old.data(), old.size(), written);
        return;
    }
    RecordBytes old{};
    ReadExactly(old.data(), old.size(), OffsetOf(n));
    JournaledWrite(n, old.data(), old.size(), written);
}

void ReadRecordBytes(long first, long count, std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(count) * RecordLength);
    ReadRecordBytes(first, count, bytes.data());
}

void ReadRecordBytes(long first, long count, std::uint8_t* bytes) {
    if (count <= 0)
        return;
    ReadExactly(bytes, static_cast<std::size_t>(count) * RecordLength, OffsetOf(first));
    recordsRead += count;
}

void TakeAllRecords(AllRecords& records) {
    Unmap(records.mapped);
    records.copy.clear();
    records.count = wholeRecords;
    const std::size_t length = static_cast<std::size_t>(wholeRecords) * RecordLength;
    const int error = TryMapForReading(dataFd, length, records.mapped);
    if (error == ENOTSUP) {
        records.copy.resize(length);
        ReadRecordBytes(1, wholeRecords, records.copy.data());
        records.bytes = records.copy.data();
        return;
    }
    if (error != 0)
        FailWithErrno(error, DataFileName);
    records.bytes = records.mapped.bytes;
    recordsRead += wholeRecords;
}

const std::vector<std::uint8_t>& DataFileTrailingBytes() {
    return trailingBytes;
}

std::string PartRecordNote() {
    if (trailingBytes.empty())
        return "";
    const FieldPlace<RecordField> keyPlace = PlaceOf(RecordField::KeyName);
    const std::size_t keyEnd =
        std::min(trailingBytes.size(), static_cast<std::size_t>(keyPlace.offset + keyPlace.width));
    std::string key;
    for (std::size_t i = static_cast<std::size_t>(keyPlace.offset); i < keyEnd; ++i)
        key += PrintsAsBlank(trailingBytes[i]) ? ' ' : static_cast<char>(trailingBytes[i]);
    const std::size_t first = key.find_first_not_of(' ');
    key =
        first == std::string::npos ? "" : key.substr(first, key.find_last_not_of(' ') + 1 - first);
    const std::string which = key.empty() ? "part of a record" : "part of a record (" + key + ")";
    return std::string(DataFileName) + " ends in " + which + "; fairlow --check names it";
}

long DataFileReadCount() {
    return recordsRead;
}
