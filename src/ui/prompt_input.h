// Prompted input: a line typed at the cursor after a prompt.
//
// The operator types at the cursor, which is shown while the line is typed. Backspace removes
// the last character, Esc erases everything typed so far and stays at the prompt, Enter ends the
// line; other control and extended keys are ignored. The typed line never runs past row 23
// (rows 24 and 25 are never written) and holds at most 255 characters.
//
// After Enter the cursor goes to column 1 of the next row (After::NextRow), or stays right
// after the typed text (After::SameRow). An answer that is refused gets a line end,
// "Redo from start", another line end, and the prompt anew at column 1 of the new row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class Mark { Question, None };  // whether "? " follows the prompt text
enum class After { NextRow, SameRow };

// A text answer: leading and trailing blanks dropped; an answer that begins with a double quote
// is taken up to the closing quote, blanks included, and must have only blanks after it; an
// unquoted answer that holds a comma is refused.
std::string PromptText(std::string_view prompt, Mark mark, After after = After::NextRow);
// A number answer (empty gives 0) rounded to a whole number, halves to even. An answer that is
// not a number, or whose value does not fit a 16-bit integer, is refused.
std::int16_t PromptInteger(std::string_view prompt, Mark mark, After after = After::NextRow);
// A number answer (empty gives 0) as a 32-bit float. An answer that is not a number, or is not
// a finite 32-bit float, is refused.
float PromptSingle(std::string_view prompt, Mark mark, After after = After::NextRow);
// The whole-line variant: the line exactly as typed, no "? ", no trimming, no comma rule.
std::string PromptLine(std::string_view prompt, After after = After::NextRow);

// The text answer rule on its own (for tests and for callers that read a line themselves):
// false when the answer must be refused.
bool ParseTextAnswer(std::string_view line, std::string* answer);

// Blocks until a key arrives and returns it, whole (an extended key is both characters). The
// bytes printed so far are written to the printer first.
std::string ReadKey();
