// The text helpers: the written forms of numbers, numbers read back out of typed or stored
// text, and the trimming and upper-casing of texts.
//
// Every number Fairlow shows or prints takes one of three forms:
//   - the digits of an integer or a 32-bit float ("-3", "70.5", ".5", "0"), as in "DELETED.seq";
//   - the number form: a sign position (blank or "-"), the digits and one trailing blank (" 5 ");
//   - the handicap picture "##.#": four characters, right-aligned, one decimal ("14.5", " 0.0").
// A float is first rounded to 7 significant digits, the precision a 32-bit float carries, so
// 16.799999 reads "16.8" and the stored 99.95 reads as the 99.95 the secretary typed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// "5", "-3".
std::string IntegerDigits(long value);
// Plain decimal with at most 7 significant digits, no trailing zeros, no "0" before the point:
// "113", "70.5", ".5", "-2.5", "0". Magnitudes of ten million and more (or below 1e-7) use an
// exponent ("1.234568E+07"); a damaged file's values read "NaN", "Inf" and "-Inf".
std::string SingleDigits(float value);
// The number form: sign position, digits, one trailing blank.
std::string NumberForm(long value);
std::string NumberForm(float value);
// The picture "##.#"; a value that needs more than four characters is written whole after "%".
std::string PictureForm(float value);
// The value rounded to the given number of significant digits (1 to 7), in the digit style
// above (".5" rather than "0.5", an exponent as "E+30"), for a cell too narrow for SingleDigits.
std::string SignificantDigits(float value, int digits);

// The number at the start of a text, as the program reads any typed or stored number: blanks
// are ignored, then an optional sign, digits with an optional point and fraction, and an
// optional exponent; 0 when the text does not begin with a number.
double NumberAtStart(std::string_view text);
// Rounds to the nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5 gives
// 4). NaN gives 0; values beyond the range of long are clamped.
long RoundHalfEven(double value);
// A typed answer that must be a number as a whole (blanks around it allowed); an empty answer
// is 0. No value when the text is not a number.
std::optional<double> ParseNumberAnswer(std::string_view text);

// The text without its trailing blanks.
std::string TrimTrailingBlanks(std::string_view text);
// Upper-cases the letters a to z only.
std::string UpperCased(std::string text);
