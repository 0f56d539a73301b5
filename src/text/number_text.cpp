#include "text/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// The 7 significant digits of |value| and the power of ten of the first one.
struct SevenDigits {
    char digits[8];  // exactly seven digit characters and a terminator
    int exponent;
};

SevenDigits SevenSignificant(float value) {
    char text[32];
    const double magnitude = std::fabs(static_cast<double>(value));
    // "d.dddddde+XX": scientific with six digits after the point, as exact as the float is.
    const char* end =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 6).ptr;
    SevenDigits result{};
    result.digits[0] = text[0];
    for (int i = 0; i < 6; ++i)
        result.digits[1 + i] = text[2 + i];
    result.digits[7] = '\0';
    const char* exponent = text + 9;
    if (*exponent == '+')
        ++exponent;  // from_chars reads "-" but not "+"
    std::from_chars(exponent, end, result.exponent);
    return result;
}

std::string NonFiniteText(float value) {
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

}  // namespace

std::string IntegerDigits(long value) {
    return std::to_string(value);
}

std::string SingleDigits(float value) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0.0f)
        return "0";
    const SevenDigits seven = SevenSignificant(value);
    std::string digits(seven.digits);
    digits.erase(digits.find_last_not_of('0') + 1);
    const int e = seven.exponent;
    std::string text = std::signbit(value) ? "-" : "";
    if (e >= 7 || e < -7) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        char exponent[8];
        std::snprintf(exponent, sizeof exponent, "E%+03d", e);
        return text + exponent;
    }
    if (e >= 0) {
        const auto whole = static_cast<std::size_t>(e) + 1;
        if (digits.size() <= whole)
            return text + digits + std::string(whole - digits.size(), '0');
        return text + digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return text + "." + std::string(static_cast<std::size_t>(-e - 1), '0') + digits;
}

std::string SignificantDigits(float value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*G", digits, static_cast<double>(value));
    std::string result = text;
    const std::size_t zero = result.front() == '-' ? 1 : 0;
    if (result.compare(zero, 2, "0.") == 0)
        result.erase(zero, 1);
    return result;
}

std::string NumberForm(long value) {
    return (value < 0 ? "-" : " ") + IntegerDigits(value < 0 ? -value : value) + " ";
}

std::string NumberForm(float value) {
    std::string digits = SingleDigits(value);
    if (!digits.empty() && digits[0] == '-')
        return digits + " ";
    return " " + digits + " ";
}

std::string PictureForm(float value) {
    if (!std::isfinite(value))
        return "%" + NonFiniteText(value);
    const SevenDigits seven = SevenSignificant(value);
    const int e = seven.exponent;
    std::string whole;
    if (value == 0.0f || e <= -3) {
        whole = "0.0";
    } else if (e >= 16) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", std::fabs(static_cast<double>(value)));
        whole = text;
    } else {
        // Tenths of the 7-digit decimal value, rounded half away from zero on that decimal.
        std::uint64_t tenths = 0;
        const int tenthsIndex = e + 1;  // index of the digit worth 1/10
        for (int i = 0; i <= tenthsIndex; ++i) {
            tenths = tenths * 10 + static_cast<std::uint64_t>(i < 7 ? seven.digits[i] - '0' : 0);
        }
        const int roundIndex = tenthsIndex + 1;
        if (roundIndex >= 0 && roundIndex < 7 && seven.digits[roundIndex] >= '5')
            ++tenths;
        whole = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }
    const bool negative = value < 0 && whole != "0.0";
    const std::string text = (negative ? "-" : "") + whole;
    if (text.size() > 4)
        return "%" + text;
    return std::string(4 - text.size(), ' ') + text;
}

namespace {

// Scans a number from text[pos..]: sign, digits, point, fraction, exponent. Returns the
// characters of the number found (without blanks) and leaves pos after it.
std::string ScanNumber(std::string_view text, std::size_t& pos, bool skipBlanks) {
    auto skip = [&] {
        while (skipBlanks && pos < text.size() && text[pos] == ' ')
            ++pos;
    };
    auto isDigit = [&](std::size_t at) {
        return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
    };
    std::string number;
    skip();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        number += text[pos++];
    skip();
    bool anyDigit = false;
    while (isDigit(pos)) {
        number += text[pos++];
        anyDigit = true;
        skip();
    }
    if (pos < text.size() && text[pos] == '.') {
        number += text[pos++];
        skip();
        while (isDigit(pos)) {
            number += text[pos++];
            anyDigit = true;
            skip();
        }
    }
    if (!anyDigit)
        return "";
    if (pos < text.size() && std::strchr("EeDd", text[pos]) != nullptr && text[pos] != '\0') {
        std::size_t after = pos + 1;
        std::string exponent = "e";
        if (after < text.size() && (text[after] == '+' || text[after] == '-')) {
            exponent += text[after++];
        }
        if (isDigit(after)) {
            while (isDigit(after))
                exponent += text[after++];
            number += exponent;
            pos = after;
        }
    }
    return number;
}

}  // namespace

namespace {

// True when a number that a double cannot hold is too large rather than too small: its first
// significant digit stands above the units. The mantissa has at least one digit that is not 0.
bool AboveDoubleRange(std::string_view number) {
    const std::size_t exponentAt = number.find('e');
    const std::string_view mantissa = number.substr(0, exponentAt);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = number.substr(exponentAt + 1);
        if (digits.starts_with('+'))
            digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec !=
            std::errc())
            return !digits.starts_with('-');  // an exponent of 19 digits and more decides alone
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    // The power of ten of the first significant digit, before the exponent.
    const auto lead = first < point ? static_cast<long long>(point - first - 1)
                                    : -static_cast<long long>(first - point);
    return lead + exponent > 0;
}

// The value of a number as ScanNumber gives it, read the same in every locale. Beyond the range
// of a double it is infinite, below it zero, with its sign.
double NumberValue(std::string_view number) {
    const bool negative = number.starts_with('-');
    if (negative || number.starts_with('+'))
        number.remove_prefix(1);
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range)
        value = AboveDoubleRange(number) ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

}  // namespace

double NumberAtStart(std::string_view text) {
    std::size_t pos = 0;
    const std::string number = ScanNumber(text, pos, true);
    if (number.empty())
        return 0.0;
    return NumberValue(number);
}

long RoundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double limit = static_cast<double>(std::numeric_limits<long>::max());
    if (value >= limit)
        return std::numeric_limits<long>::max();
    if (value <= -limit)
        return std::numeric_limits<long>::min();
    // Fairlow never changes the rounding mode, so the default one, to nearest with a half going
    // to the even neighbour, is the one in force.
    return static_cast<long>(std::nearbyint(value));
}

std::optional<double> ParseNumberAnswer(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return 0.0;
    std::size_t last = text.find_last_not_of(' ');
    const std::string_view body = text.substr(first, last - first + 1);
    std::size_t pos = 0;
    const std::string number = ScanNumber(body, pos, false);
    if (number.empty() || pos != body.size())
        return std::nullopt;
    return NumberValue(number);
}

std::string TrimTrailingBlanks(std::string_view text) {
    std::string result(text);
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

std::string UpperCased(std::string text) {
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}
