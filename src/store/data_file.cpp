#include "store/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "store/daily_copy.h"
#include "ui/failure.h"
#include "ui/file_io.h"

namespace {

int dataFd = -1;                          // "Scores.Ran" while open
long wholeRecords = 0;                    // whole records in the file
std::vector<std::uint8_t> trailingBytes;  // a partial record at the end, kept as it is
long recordsRead = 0;                     // records read by ReadRecord and ReadRecordBytes

off_t OffsetOf(long n) {
    return static_cast<off_t>(n - 1) * RecordLength;
}

void ReadExactly(std::uint8_t* to, std::size_t length, off_t offset) {
    PreadAll(dataFd, to, length, offset, DataFileName);
}

void WriteExactly(const std::uint8_t* from, std::size_t length, off_t offset) {
    PwriteAll(dataFd, from, length, offset, DataFileName);
}

// A full disk can stop an append part way; the file is cut back to what it held before, so a
// torn new record is never left behind to be mistaken for the start of the next one.
void UndoAppend() {
    const off_t before = OffsetOf(wholeRecords + 1);
    if (TryFtruncate(dataFd, before) == 0 && !trailingBytes.empty())
        TryPwriteAll(dataFd, trailingBytes.data(), trailingBytes.size(), before);
    TryFdatasync(dataFd);
}

}  // namespace

void OpenDataFile() {
    if (dataFd >= 0)
        return;
    dataFd = OpenFile(DataFileName, O_RDWR | O_CREAT, 0644, DataFileName);
    const off_t length = FileLength(dataFd, DataFileName);
    wholeRecords = static_cast<long>(length / RecordLength);
    trailingBytes.assign(static_cast<std::size_t>(length % RecordLength), 0);
    if (!trailingBytes.empty()) {
        ReadExactly(trailingBytes.data(), trailingBytes.size(), OffsetOf(wholeRecords + 1));
    }
}

void CloseDataFile() {
    if (dataFd < 0)
        return;
    TryClose(dataFd);  // nothing of it is left unwritten: every write was flushed
    dataFd = -1;
    wholeRecords = 0;
    trailingBytes.clear();
}

bool DataFileIsOpen() {
    return dataFd >= 0;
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
    if (n <= wholeRecords) {
        WriteExactly(bytes.data(), bytes.size(), OffsetOf(n));
    } else {
        std::vector<std::uint8_t> appended(bytes.begin(), bytes.end());
        appended.insert(appended.end(), trailingBytes.begin(), trailingBytes.end());
        try {
            WriteExactly(appended.data(), appended.size(), OffsetOf(n));
            SyncFileData(dataFd, DataFileName);
        } catch (const ProgramFailure&) {
            UndoAppend();
            throw;
        }
        wholeRecords = n;
        return;
    }
    SyncFileData(dataFd, DataFileName);
}

void ReadRecordBytes(long first, long count, std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(count) * RecordLength);
    if (count <= 0)
        return;
    ReadExactly(bytes.data(), bytes.size(), OffsetOf(first));
    recordsRead += count;
}

const std::vector<std::uint8_t>& DataFileTrailingBytes() {
    return trailingBytes;
}

long DataFileReadCount() {
    return recordsRead;
}
