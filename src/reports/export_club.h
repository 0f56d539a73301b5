// `fairlow --export [DIR]`: every golfer as one CSV row, for a spreadsheet.
//
// RFC 4180: one header row, then one row per golfer in key-name order; CR LF after every row;
// a field holding a comma, a double quote, CR or LF is put in double quotes, and a double quote
// inside it is doubled. Texts are code page 437 converted to UTF-8 (each byte as the glyph the
// screen shows), with no byte-order mark and their trailing blanks dropped. The columns:
//   key name, last name, first name, start date,
//   total scores   the count as the program reads it ("x1" reads 0),
//   handicap       one decimal as the record screen shows it, without its overflow "%",
//   marked         yes or no,
//   then for rounds 1 to 20: date, score, course rating, slope, as stored (all 20 slots; an
//   unused one is 0). A rating or slope is the shortest decimal that reads back as the same
//   32-bit float, so a spreadsheet gets the stored value exactly.
// Read-only like the check: no lock, nothing opened for writing.
#pragma once

#include <ostream>
#include <string>

#include "store/club_snapshot.h"

// The header row and every golfer's row, CR LF ended.
std::string ClubCsv(const ClubSnapshot& club);

// Reads DIR's golfer file and writes the CSV to out; a file that cannot be read is one line on
// err. The exit status: 0 written, 1 standard output failed, 2 the golfer file unreadable.
int RunExport(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
              std::ostream& err);
