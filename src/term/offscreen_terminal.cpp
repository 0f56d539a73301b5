/*
 * Captures the bytes the renderer would send for a grid by running a second session whose output
 * is a temporary file. Each measurement sets the locale, opens the session, lets a callback draw
 * and slice the file from a remembered offset, then closes everything and reselects the live
 * screen. The locale and the current curses screen are process-wide, so both have to be put back.
 */
#include "term/offscreen_terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "term/terminal_session.h"

namespace {

// The bytes a session wrote to its file so far.
std::size_t SessionOutputSize(const TerminalSession& session) {
    // Curses output may still sit in the stream buffer, while fstat sees just what has reached the
    // descriptor.
    std::fflush(session.output);
    struct stat info {};
    if (fstat(fileno(session.output), &info) != 0)
        return 0;
    return static_cast<std::size_t>(info.st_size);
}

std::string SessionOutputFrom(const TerminalSession& session, std::size_t offset) {
    const std::size_t size = SessionOutputSize(session);
    // With 3000 bytes at the start and 3040 now, this reads 40; an offset at or past the end gives
    // "".
    std::string bytes(size > offset ? size - offset : 0, '\0');
    if (!bytes.empty() && pread(fileno(session.output), bytes.data(), bytes.size(),
                                static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size())) {
        bytes.clear();
    }
    return bytes;
}

// Sets LC_CTYPE for the life of a measurement and puts back the one found.
class CtypeForMeasuring {
  public:
    explicit CtypeForMeasuring(const char* locale) {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        // Copied because a later setlocale call may overwrite the string it returned.
        saved_ = current != nullptr ? current : "C";
        set_ = std::setlocale(LC_CTYPE, locale) != nullptr;
    }
    ~CtypeForMeasuring() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    bool set() const { return set_; }

  private:
    std::string saved_;
    bool set_ = false;
};

// Runs `measure` on an off-screen 80x25 session, leaving any other session current afterwards.
template <typename Measure>
std::string WithOffscreenSession(const OffscreenTerminal& terminal, Measure measure) {
    std::string bytes;
    {
        // Declared outside the session's use, so the old locale returns after CloseSession;
        // OpenSession builds its glyphs from the locale set here.
        const CtypeForMeasuring ctype(terminal.ctypeLocale);
        FILE* output = ctype.set() ? std::tmpfile() : nullptr;
        FILE* input = output != nullptr ? std::fopen("/dev/null", "r") : nullptr;
        TerminalSession session;
        if (input != nullptr &&
            OpenSession(session, input, output, fileno(input), terminal.termType)) {
            // A file has no window size to ask for, and Render draws just a notice on a smaller
            // screen.
            resize_term(ScreenRows, ScreenColumns);
            bytes = measure(session);
            // Closes both streams, and the temporary file vanishes with them, so the bytes are
            // taken first.
            CloseSession(session);
        } else {
            // A failed OpenSession leaves the streams with the caller.
            if (output != nullptr)
                std::fclose(output);
            if (input != nullptr)
                std::fclose(input);
        }
    }
    if (SCREEN* const live = LiveTerminalScreen())
        set_term(live);
    return bytes;
}

// Which rows differ: what the screen routines would have marked while drawing `after`.
ScreenGrid WithChangesMarked(const ScreenGrid& before, const ScreenGrid& after) {
    ScreenGrid marked = after;
    for (int row = 0; row < ScreenRows; ++row) {
        // Render skips unmarked rows, so marks already in `after` are replaced by a real
        // comparison.
        marked.rowChanged[row] = before.cells[row] != after.cells[row];
    }
    return marked;
}

}  // namespace

std::string RenderOutputFullRepaint(const ScreenGrid& grid, const OffscreenTerminal& terminal) {
    return WithOffscreenSession(terminal, [&](TerminalSession& session) {
        const std::size_t start = SessionOutputSize(session);
        // Rendering clears the row marks, which the caller's grid must keep.
        ScreenGrid copy = grid;
        RepaintAll(session, copy);
        return SessionOutputFrom(session, start);
    });
}

std::string RenderOutputForChange(const ScreenGrid& before, const ScreenGrid& after,
                                  const OffscreenTerminal& terminal) {
    return WithOffscreenSession(terminal, [&](TerminalSession& session) {
        ScreenGrid first = before;
        RepaintAll(session, first);
        // Taken after the first paint, so set-up and `before` are not counted.
        const std::size_t start = SessionOutputSize(session);
        ScreenGrid second = WithChangesMarked(before, after);
        Render(session, second);
        return SessionOutputFrom(session, start);
    });
}

std::size_t RenderBytesFullRepaint(const ScreenGrid& grid) {
    return RenderOutputFullRepaint(grid).size();
}

std::size_t RenderBytesForChange(const ScreenGrid& before, const ScreenGrid& after) {
    return RenderOutputForChange(before, after).size();
}

bool CtypeLocaleInstalled(const char* locale) {
    return CtypeForMeasuring(locale).set();
}
