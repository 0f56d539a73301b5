// A data directory's golfer file read once, whole, for the modes that only read it.
//
// The check and the export open "Scores.Ran" for reading only and take no lock, so they can
// run while another Fairlow works in the same directory; they see the file as it stood at the
// one read. Records keep their file order (record n is golfers[n - 1]); KeyOrder gives the
// order of the key-name index, equal keys in record order.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "store/golfer_record.h"

struct ClubSnapshot {
    std::vector<GolferRecord> golfers;  // every whole record, in file order
    std::vector<std::uint8_t> tail;     // the bytes of a partial record at the end, if any
};

// Opens a file for reading when it is a plain file (through any symbolic link): a FIFO is
// never waited on and a device never opened. 0 with fd set; NotAPlainFile with its kind
// ("a named pipe (FIFO)") in *kind; or the errno of the call that failed.
inline constexpr int NotAPlainFile = -1;
int OpenPlainFileForReading(const std::string& path, int& fd, std::string* kind);

// Reads "Scores.Ran" of the directory; 0, NotAPlainFile, or the errno of the read that failed.
int ReadClubSnapshot(const std::string& directory, ClubSnapshot& club);
// The line that says why the golfer file of the directory could not be read, naming it as the
// secretary gave its directory ("fairlow: cannot read golf/Scores.Ran: File not found").
std::string CannotReadGolferFile(const std::string& directory, const std::string& directoryGiven,
                                 int error);
// The same for the check and the export: false when it cannot be read, after one line on err
// that names the file as the secretary gave its directory.
bool ReadClubForReport(const std::string& directory, const std::string& directoryGiven,
                       ClubSnapshot& club, std::ostream& err);

// Record numbers (1..n) in key-name order: unsigned bytes of the padded keys, as the index
// sorts them.
std::vector<long> KeyOrder(const ClubSnapshot& club);
