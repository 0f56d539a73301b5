#include "store/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ui/failure.h"

namespace {

int dataFd = -1;                          // "Scores.Ran" while open
long wholeRecords = 0;                    // whole records in the file
std::vector<std::uint8_t> trailingBytes;  // a partial record at the end, kept as it is
long recordsRead = 0;                     // records read by ReadRecord and ReadRecordBytes

[[noreturn]] void Fail(int error) {
    FailWithErrno(error, DataFileName);
}

off_t OffsetOf(long n) {
    return static_cast<off_t>(n - 1) * RecordLength;
}

void ReadExactly(std::uint8_t* to, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            pread(dataFd, to + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(errno);
        if (n == 0)
            Fail(EIO);  // the file is shorter than its record count says
        done += static_cast<std::size_t>(n);
    }
}

void WriteExactly(const std::uint8_t* from, std::size_t length, off_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            pwrite(dataFd, from + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(errno);
        if (n == 0)
            Fail(ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

// A full disk can stop an append part way; the file is cut back to what it held before, so a
// torn new record is never left behind to be mistaken for the start of the next one.
void UndoAppend() {
    const off_t before = OffsetOf(wholeRecords + 1);
    if (ftruncate(dataFd, before) == 0 && !trailingBytes.empty()) {
        const ssize_t ignored = pwrite(dataFd, trailingBytes.data(), trailingBytes.size(), before);
        (void)ignored;
    }
    fdatasync(dataFd);
}

}  // namespace

void OpenDataFile() {
    if (dataFd >= 0)
        return;
    dataFd = open(DataFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (dataFd < 0)
        Fail(errno);
    struct stat info {};
    if (fstat(dataFd, &info) != 0)
        Fail(errno);
    wholeRecords = static_cast<long>(info.st_size / RecordLength);
    trailingBytes.assign(static_cast<std::size_t>(info.st_size % RecordLength), 0);
    if (!trailingBytes.empty()) {
        ReadExactly(trailingBytes.data(), trailingBytes.size(), OffsetOf(wholeRecords + 1));
    }
}

void CloseDataFile() {
    if (dataFd < 0)
        return;
    close(dataFd);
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
    const RecordBytes bytes = EncodeRecord(record);
    if (n <= wholeRecords) {
        WriteExactly(bytes.data(), bytes.size(), OffsetOf(n));
    } else {
        std::vector<std::uint8_t> appended(bytes.begin(), bytes.end());
        appended.insert(appended.end(), trailingBytes.begin(), trailingBytes.end());
        try {
            WriteExactly(appended.data(), appended.size(), OffsetOf(n));
            if (fdatasync(dataFd) != 0)
                Fail(errno);
        } catch (const ProgramFailure&) {
            UndoAppend();
            throw;
        }
        wholeRecords = n;
        return;
    }
    if (fdatasync(dataFd) != 0)
        Fail(errno);
}

void ReadRecordBytes(long first, long count, std::vector<std::uint8_t>& bytes) {
    bytes.resize(static_cast<std::size_t>(count) * RecordLength);
    if (count <= 0)
        return;
    ReadExactly(bytes.data(), bytes.size(), OffsetOf(first));
    recordsRead += count;
}

long DataFileReadCount() {
    return recordsRead;
}
