// Which stored bytes reach paper as blanks.
//
// A golfer's texts are code page 437 bytes as typed, and a control byte among them (below 32,
// or 127) would steer the printer rather than print. The printer writes each such byte as a
// blank, and the check and the purge's log hold stored fields to the same rule, so all three
// agree on what a name "says".
#pragma once

// A control byte (below 32, or 127), which reaches the printer as a blank.
inline bool PrintsAsBlank(unsigned char byte) {
    return byte < 32 || byte == 127;
}
