/*
 * Builds the byte strings that set a terminal's title and later undo it, from whichever terminfo
 * entry is current. ClubTitleText cleans the folder's name first, because TitleOfCurrentTerminal
 * places its text between control sequences as it stands. TitleForTerminalType makes another entry
 * current and then takes the same path. Nothing is sent here; the caller gets both strings.
 */
#include "term/terminal_title.h"

#include <term.h>

#include <cstdio>
#include <cstring>

#include "term/terminal_session.h"
#include "text/cp437.h"

namespace {

std::string WithoutControls(const std::string& text, bool utf8) {
    std::string safe;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            safe += text[at++];
            continue;
        }
        // C1 controls (0x80 to 0x9F) are controls too, raw or as UTF-8 characters.
        const Utf8Character character = Utf8CharacterAt(text, at);
        const std::size_t length =
            utf8 ? (character.ch > 0x9F ? character.length : 0) : (byte >= 0xA0 ? 1 : 0);
        if (length == 0) {
            safe += '?';
            ++at;
            continue;
        }
        safe += text.substr(at, length);
        at += length;
    }
    return safe;
}

bool XtermLike() {
    const char* name = termname();
    // tigetflag gives -1 for a name that is no boolean capability, so only a positive result
    // counts.
    return tigetflag(const_cast<char*>("XT")) > 0 ||
           (name != nullptr && std::strncmp(name, "xterm", 5) == 0);
}

}  // namespace

std::string ClubTitleText(const std::string& folder, bool utf8) {
    return std::string("Fairlow") + (utf8 ? " \u2014 " : " - ") + WithoutControls(folder, utf8);
}

TerminalTitle TitleOfCurrentTerminal(const std::string& text) {
    TerminalTitle title;
    const bool xtermLike = XtermLike();
    const char* toStatusLine = TerminfoString("tsl");
    const char* fromStatusLine = TerminfoString("fsl");
    if (xtermLike)
        title.show = "\x1b[22;0t";
    if (toStatusLine != nullptr && fromStatusLine != nullptr) {
        // tsl takes the column to start at; the whole line is the title.
        const char* start = tiparm(toStatusLine, 0);
        title.show += std::string(start != nullptr ? start : toStatusLine) + text + fromStatusLine;
    } else if (xtermLike) {
        title.show += "\x1b]2;" + text + "\x07";
    } else {
        return {};
    }
    if (xtermLike)
        title.restore = "\x1b[23;0t";
    else if (const char* clearLine = TerminfoString("dsl"))
        title.restore = clearLine;
    return title;
}

TerminalTitle TitleForTerminalType(const char* termType, const std::string& text) {
    TerminalTitle title;
    EntryLookup lookup;
    if (OpenEntryLookup(termType, lookup))
        title = TitleOfCurrentTerminal(text);
    // The title holds its own copies of the terminfo strings, so it outlives the entry closed
    // here.
    CloseEntryLookup(lookup);
    return title;
}
