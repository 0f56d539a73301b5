/*
 * Asks the operator a question on the text screen and returns the answer as text, a whole number,
 * a float or the raw line. The prompt functions share one loop: write the prompt, collect a line
 * key by key, hand it to a parse function, and ask again while that returns no value. Typing is
 * echoed directly into the screen cells, so the loop depends on the shared screen cursor: the
 * answer begins wherever the prompt left it.
 */
#include "ui/prompt_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/platform.h"
#include "print/printer_output.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/screen.h"

std::string ReadKey() {
    // Whatever was printed reaches the printer before the program sits waiting for the operator.
    FlushPrinter();
    for (;;) {
        std::string key = PollKey();
        if (!key.empty())
            return key;
        WaitForKeyOrNextSecond();
    }
}

namespace {

constexpr std::size_t MaxTypedLength = 255;
constexpr int LastTypingRow = 23;

struct CellPosition {
    int row;
    int column;
};

// Counts cells from the start and wraps at the row's end. With 80 columns, offset 10 from column
// 75 gives index 84, which is column 5 of the next row.
CellPosition CellAfter(CellPosition start, std::size_t offset) {
    const int index = start.column - 1 + static_cast<int>(offset);
    return {start.row + index / ScreenColumns, index % ScreenColumns + 1};
}

// Types a line at the cursor and leaves the cursor right after it.
std::string ReadTypedLine() {
    // After a character in the last column the cursor can stand past it; the start must be a real
    // cell, because erasing is worked out from it.
    if (Screen.cursorColumn > ScreenColumns)
        MoveCursor(Screen.cursorRow + 1, 1);
    const CellPosition start{Screen.cursorRow, Screen.cursorColumn};
    const int lastRow = std::max(start.row, LastTypingRow);
    // The cells from the start to the end of the last typing row. With 80 columns, starting at row
    // 23, column 11 leaves 70. A prompt already below that row gets the rest of its own row.
    const auto roomLeft = static_cast<std::size_t>(
        std::max(0, (lastRow - start.row + 1) * ScreenColumns - (start.column - 1)));
    const std::size_t limit = std::min(MaxTypedLength, roomLeft);

    const bool wasVisible = Screen.cursorVisible;
    ShowCursor(true);
    std::string line;
    for (;;) {
        const std::string key = ReadKey();
        if (key.size() != 1)
            continue;  // extended keys do nothing at a prompt
        const auto ch = static_cast<std::uint8_t>(key[0]);
        if (ch == '\r')
            break;
        if (ch == '\b') {
            if (line.empty())
                continue;
            // Shortened first, so that the offset names the erased character's cell, even on the
            // row above. The second move is needed because writing the blank advances the cursor.
            line.pop_back();
            const CellPosition at = CellAfter(start, line.size());
            MoveCursor(at.row, at.column);
            PutScreenChar(' ');
            MoveCursor(at.row, at.column);
        } else if (ch == 27) {
            MoveCursor(start.row, start.column);
            for (std::size_t i = 0; i < line.size(); ++i)
                PutScreenChar(' ');
            MoveCursor(start.row, start.column);
            line.clear();
        } else if (ch >= 32 && ch != 127) {
            if (line.size() >= limit) {
                SoundBell();
                continue;
            }
            line.push_back(static_cast<char>(ch));
            PutScreenChar(ch);
        }
    }
    ShowCursor(wasVisible);
    return line;
}

void WritePrompt(std::string_view prompt, Mark mark) {
    WriteText(ScreenOut, prompt);
    if (mark == Mark::Question)
        WriteText(ScreenOut, "? ");
}

void FinishLine(After after) {
    if (after == After::NextRow)
        EndLine(ScreenOut);
}

// "Redo from start" below the refused answer, and the prompt again below that. When that would
// run past the message rows, the bell sounds, the rows from the prompt down are blanked and it is
// asked again in its own place instead, so nothing is ever written to rows 24 and 25.
void RedoFromStart(CellPosition promptAt, std::string_view prompt, Mark mark) {
    // Two line ends are needed: from row 21 the words go on row 22 and the prompt on row 23, while
    // from row 22 there is no room.
    if (Screen.cursorRow + 2 <= LastTypingRow) {
        EndLine(ScreenOut);
        WriteText(ScreenOut, "Redo from start");
        EndLine(ScreenOut);
    } else {
        // No room below for the words: the bell tells the operator the answer was refused.
        SoundBell();
        for (int row = promptAt.row; row <= LastTypingRow; ++row) {
            const int from = row == promptAt.row ? promptAt.column : 1;
            MoveCursor(row, from);
            for (int column = from; column <= ScreenColumns; ++column)
                PutScreenChar(' ');
        }
        MoveCursor(promptAt.row, promptAt.column);
    }
    WritePrompt(prompt, mark);
}

// Asks until the parse accepts the typed line.
template <typename Parse>
auto Ask(std::string_view prompt, Mark mark, After after, Parse parse) {
    // Taken once, before the prompt is written, and kept through repeated refusals, so running out
    // of room returns to the first prompt's place.
    const CellPosition promptAt{Screen.cursorRow, Screen.cursorColumn};
    WritePrompt(prompt, mark);
    for (;;) {
        const std::string line = ReadTypedLine();
        if (auto value = parse(line)) {
            FinishLine(after);
            return *value;
        }
        RedoFromStart(promptAt, prompt, mark);
    }
}

}  // namespace

// Outer blanks are dropped. Quotes keep commas and inner blanks, so "A, B" in quotes gives A, B,
// while an unquoted A,B or text after the closing quote is refused. A missing closing quote is
// accepted. On refusal the answer is left untouched.
bool ParseTextAnswer(std::string_view line, std::string* answer) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        answer->clear();
        return true;
    }
    std::string_view text = line.substr(first, line.find_last_not_of(' ') - first + 1);
    if (text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) {
            *answer = std::string(text.substr(1));
            return true;
        }
        if (close + 1 != text.size())
            return false;
        *answer = std::string(text.substr(1, close - 1));
        return true;
    }
    if (text.find(',') != std::string_view::npos)
        return false;
    *answer = std::string(text);
    return true;
}

std::string PromptText(std::string_view prompt, Mark mark, After after) {
    return Ask(prompt, mark, after, [](const std::string& line) -> std::optional<std::string> {
        std::string answer;
        if (!ParseTextAnswer(line, &answer))
            return std::nullopt;
        return answer;
    });
}

std::int16_t PromptInteger(std::string_view prompt, Mark mark, After after) {
    return Ask(prompt, mark, after, [](const std::string& line) -> std::optional<std::int16_t> {
        const std::optional<double> number = ParseNumberAnswer(line);
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        // Rounding comes before the range check: 32767.4 is accepted as 32767, but 32767.5 goes to
        // the even 32768 and is refused.
        const long whole = RoundHalfEven(*number);
        if (whole < std::numeric_limits<std::int16_t>::min() ||
            whole > std::numeric_limits<std::int16_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int16_t>(whole);
    });
}

float PromptSingle(std::string_view prompt, Mark mark, After after) {
    return Ask(prompt, mark, after, [](const std::string& line) -> std::optional<float> {
        const std::optional<double> number = ParseNumberAnswer(line);
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        // Checked while still a double, since converting a value beyond float's range is
        // undefined.
        if (std::fabs(*number) > std::numeric_limits<float>::max())
            return std::nullopt;
        return static_cast<float>(*number);
    });
}

// Accepts whatever was typed, with blanks, commas and quotes kept, so it never asks again.
std::string PromptLine(std::string_view prompt, After after) {
    return Ask(prompt, Mark::None, after,
               [](const std::string& line) -> std::optional<std::string> { return line; });
}
