#include "store/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/daily_copy.h"

namespace {

int dataFd = -1;                          // "Scores.Ran" while open
long wholeRecords = 0;                    // whole records in the file
std::vector<std::uint8_t> trailingBytes;  // a partial record at the end, kept as it is
long recordsRead = 0;                     // records read by ReadRecord and ReadRecordBytes
DataFilePlace openPlace;                  // where the open golfer file is
struct stat openIdentity {};              // its device and inode, for journal entries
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
//   0 magic "FLJOURN1"        8 record number            16 device     24 inode
//   32 file length before     40 offset of the bytes     48 byte count (4)
//   52 key name (20)          72 the bytes               72 + count: FNV-1a checksum (8)
constexpr char JournalMagic[8] = {'F', 'L', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr std::size_t JournalHead = 72;
constexpr std::size_t MostJournalBytes = 2 * RecordLength;  // a record and a trailing part
constexpr std::size_t MostJournalEntry = JournalHead + MostJournalBytes + 8;

struct JournalEntry {
    std::int64_t recordNumber = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t lengthBefore = 0;
    std::int64_t offset = 0;
    std::uint32_t count = 0;
    std::array<char, 20> keyName{};
    std::array<std::uint8_t, MostJournalBytes> bytes{};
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
    Put(out.data(), 16, entry.device);
    Put(out.data(), 24, entry.inode);
    Put(out.data(), 32, entry.lengthBefore);
    Put(out.data(), 40, entry.offset);
    Put(out.data(), 48, entry.count);
    std::memcpy(out.data() + 52, entry.keyName.data(), entry.keyName.size());
    std::memcpy(out.data() + JournalHead, entry.bytes.data(), entry.count);
    const std::size_t body = JournalHead + entry.count;
    Put(out.data(), body, ContentChecksum(out.data(), body));
    return body + 8;
}

// False for an entry that is torn, damaged or not an entry at all.
bool DecodeJournalEntry(const std::uint8_t* from, std::size_t length, JournalEntry& entry) {
    if (length < JournalHead + 8 || std::memcmp(from, JournalMagic, sizeof JournalMagic) != 0)
        return false;
    entry.count = Take<std::uint32_t>(from, 48);
    if (entry.count == 0 || entry.count > MostJournalBytes ||
        length != JournalHead + entry.count + 8)
        return false;
    const std::size_t body = JournalHead + entry.count;
    if (Take<std::uint64_t>(from, body) != ContentChecksum(from, body))
        return false;
    entry.recordNumber = Take<std::int64_t>(from, 8);
    entry.device = Take<std::uint64_t>(from, 16);
    entry.inode = Take<std::uint64_t>(from, 24);
    entry.lengthBefore = Take<std::int64_t>(from, 32);
    entry.offset = Take<std::int64_t>(from, 40);
    std::memcpy(entry.keyName.data(), from + 52, entry.keyName.size());
    std::memcpy(entry.bytes.data(), from + JournalHead, entry.count);
    return true;
}

// True when the entry was made for this file and the write it describes could have left the
// file at its present length (not begun, torn part way, or done).
bool EntryMatchesFile(const JournalEntry& entry, const struct stat& info) {
    const std::int64_t end = entry.offset + entry.count;
    return entry.device == static_cast<std::uint64_t>(info.st_dev) &&
           entry.inode == static_cast<std::uint64_t>(info.st_ino) && entry.recordNumber >= 1 &&
           entry.offset == OffsetOf(static_cast<long>(entry.recordNumber)) &&
           info.st_size >= entry.lengthBefore &&
           info.st_size <= std::max<std::int64_t>(entry.lengthBefore, end) &&
           entry.count >= RecordLength &&
           std::memcmp(entry.keyName.data(), entry.bytes.data(), entry.keyName.size()) == 0;
}

std::string JournalPath() {
    return BesideDataFile(openPlace, RecordJournalName);
}

// At open: writes a whole, matching entry again, then removes the journal.
void ReplayJournal() {
    const std::string path = JournalPath();
    if (!NameExists(path.c_str(), RecordJournalName))
        return;
    int fd = OpenFile(path.c_str(), O_RDONLY, 0, RecordJournalName);
    const off_t length = FileLength(fd, RecordJournalName);
    std::array<std::uint8_t, MostJournalEntry> raw{};
    JournalEntry entry;
    bool whole = false;
    if (length > 0 && static_cast<std::size_t>(length) <= raw.size()) {
        PreadAll(fd, raw.data(), static_cast<std::size_t>(length), 0, RecordJournalName);
        whole = DecodeJournalEntry(raw.data(), static_cast<std::size_t>(length), entry);
    }
    CloseFile(fd, RecordJournalName);
    if (whole && EntryMatchesFile(entry, openIdentity)) {
        WriteExactly(entry.bytes.data(), entry.count, entry.offset);
        SyncFileData(dataFd, DataFileName);
        openIdentity = FileInfo(dataFd, DataFileName);
    }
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

void WriteJournalEntry(long n, const std::uint8_t* bytes, std::size_t count) {
    OpenJournal();
    JournalEntry entry;
    entry.recordNumber = n;
    entry.device = static_cast<std::uint64_t>(openIdentity.st_dev);
    entry.inode = static_cast<std::uint64_t>(openIdentity.st_ino);
    entry.lengthBefore = FileLengthNow();
    entry.offset = OffsetOf(n);
    entry.count = static_cast<std::uint32_t>(count);
    std::memcpy(entry.keyName.data(), bytes, entry.keyName.size());
    std::memcpy(entry.bytes.data(), bytes, count);
    std::array<std::uint8_t, MostJournalEntry> raw{};
    const std::size_t length = EncodeJournalEntry(entry, raw);
    PwriteAll(journalFd, raw.data(), length, 0, RecordJournalName);
    SyncFileData(journalFd, RecordJournalName);
    journalHoldsEntry = true;
}

// A full disk can stop an append part way; the file is cut back to what it held before, so a
// torn new record is never left behind to be mistaken for the start of the next one. Never
// throws: the failure that brought it here is the one to report. True when the file is back.
bool UndoAppend() {
    const off_t before = OffsetOf(wholeRecords + 1);
    bool back = TryFtruncate(dataFd, before) == 0;
    if (back && !trailingBytes.empty())
        back = TryPwriteAll(dataFd, trailingBytes.data(), trailingBytes.size(), before) == 0;
    return TryFdatasync(dataFd) == 0 && back;
}

void Append(long n, const std::vector<std::uint8_t>& appended) {
    const bool overTrailingPart = !trailingBytes.empty();
    if (overTrailingPart)
        WriteJournalEntry(n, appended.data(), appended.size());
    try {
        WriteExactly(appended.data(), appended.size(), OffsetOf(n));
        SyncFileData(dataFd, DataFileName);
    } catch (const ProgramFailure&) {
        // Cut back, the entry would put the golfer in again at the next start: it goes too.
        if (UndoAppend() && overTrailingPart && TryFtruncate(journalFd, 0) == 0 &&
            TryFdatasync(journalFd) == 0)
            journalHoldsEntry = false;
        throw;
    }
    wholeRecords = n;
    if (overTrailingPart)
        ClearJournal();
}

}  // namespace

DataFilePlace FindDataFilePlace() {
    std::string path = DataFileName;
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

void OpenDataFile() {
    if (dataFd >= 0)
        return;
    openPlace = FindDataFilePlace();
    dataFd = OpenFile(openPlace.path.c_str(), O_RDWR | O_CREAT, 0644, DataFileName);
    openIdentity = FileInfo(dataFd, DataFileName);
    ReplayJournal();
    const off_t length = openIdentity.st_size;
    wholeRecords = static_cast<long>(length / RecordLength);
    trailingBytes.assign(static_cast<std::size_t>(length % RecordLength), 0);
    if (!trailingBytes.empty()) {
        ReadExactly(trailingBytes.data(), trailingBytes.size(), OffsetOf(wholeRecords + 1));
    }
}

void CloseDataFile() {
    if (journalFd >= 0) {
        TryClose(journalFd);
        journalFd = -1;
        // An entry whose write may not have reached the file stays for the next start-up.
        if (!journalHoldsEntry)
            TryUnlink(JournalPath().c_str());
    }
    journalHoldsEntry = false;
    if (dataFd < 0)
        return;
    TryClose(dataFd);  // nothing of it is left unwritten: every write was flushed
    dataFd = -1;
    wholeRecords = 0;
    trailingBytes.clear();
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
    if (n > wholeRecords) {
        std::vector<std::uint8_t> appended(bytes.begin(), bytes.end());
        appended.insert(appended.end(), trailingBytes.begin(), trailingBytes.end());
        Append(n, appended);
        return;
    }
    WriteJournalEntry(n, bytes.data(), bytes.size());
    WriteExactly(bytes.data(), bytes.size(), OffsetOf(n));
    SyncFileData(dataFd, DataFileName);
    ClearJournal();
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

const std::vector<std::uint8_t>& DataFileTrailingBytes() {
    return trailingBytes;
}

long DataFileReadCount() {
    return recordsRead;
}
