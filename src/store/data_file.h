// "Scores.Ran": the golfer data file, fixed 301-byte records numbered from 1, no header.
//
// Record n occupies bytes 301 (n - 1) to 301 n - 1. The record count is the file length divided
// by 301, rounded down: a trailing part of a record (left by some other program) is not counted
// and never read as a record. Every write is the whole record at its offset, flushed to disk
// before the call returns. An append goes where that trailing part stood, and the trailing
// bytes are written again after the new record in the same write, so they are never lost. An
// append that fails part way (a full disk) is cut back, so no torn record is ever left behind.
// Failures end the program (ui/failure.h), naming the error and "Scores.Ran".
#pragma once

#include <cstdint>
#include <vector>

#include "store/golfer_record.h"

inline constexpr const char* DataFileName = "Scores.Ran";

// Opens "Scores.Ran" for reading and writing, creating it empty when it does not exist.
void OpenDataFile();
void CloseDataFile();
bool DataFileIsOpen();
// Whole records in the file.
long DataFileRecordCount();
// Reads record n (1..count) into the record.
void ReadRecord(long n, GolferRecord& record);
// Writes the record as record n (1..count + 1; count + 1 appends) and flushes it to disk.
void WriteRecord(long n, const GolferRecord& record);
// Reads records first..first + count - 1 as raw bytes in one read (for building the index).
void ReadRecordBytes(long first, long count, std::vector<std::uint8_t>& bytes);
// The bytes of a partial record at the end of the open file (none when its length is whole).
const std::vector<std::uint8_t>& DataFileTrailingBytes();
// Records read from the file so far in this run, for benchmarks and tests that count reads.
long DataFileReadCount();
