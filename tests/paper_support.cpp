/*
 * Reads finished PDFs back through pdftotext and checks them against the bytes the printer would
 * have received. ReadPdf gathers, for each page, its size, its words with their boxes and its text
 * lines; ExpectSheets works out the type size for the paper and hands each page to
 * SheetDifference, which compares the text first and the positions after it. The rest prepares
 * such tests: it cuts printer bytes into lines, builds clubs of golfers, queues the keys that
 * print them and pins the paper locale through the environment. The queueing helpers only fill the
 * script, so the records must be written and the session run by the caller.
 */
#include "paper_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "harness.h"
#include "print/print_destination.h"
#include "text/cp437.h"

namespace {

// The blank in front of the name keeps it from matching the tail of a longer one. The value starts
// after the name plus three characters, the blank, the equals sign and the quote, and stod stops
// at the closing quote. A missing attribute gives NaN, which the size checks in ExpectSheets do
// not accept.
double Attribute(const std::string& tag, const std::string& name) {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return NAN;
    return std::stod(tag.substr(at + name.size() + 3));
}

std::string Unescaped(std::string text) {
    // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;" first
    // would turn it into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, ch] : entities) {
        // The search goes on behind the character just put in, so an ampersand from one
        // replacement is not taken as the start of another entity.
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), ch);
    }
    return text;
}

// The <page> and <word> elements of pdftotext -bbox.
std::vector<PdfSheet> ParseBoxes(const std::string& html) {
    std::vector<PdfSheet> sheets;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const std::size_t close = html.find('>', at);
        const std::string tag = html.substr(at, close - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            sheets.push_back({Attribute(tag, "width"), Attribute(tag, "height"), {}, {}});
        } else if (tag.rfind("<word ", 0) == 0 && !sheets.empty()) {
            const std::size_t end = html.find("</word>", close);
            sheets.back().words.push_back({Unescaped(html.substr(close + 1, end - close - 1)),
                                           Attribute(tag, "xMin"), Attribute(tag, "yMin"),
                                           Attribute(tag, "xMax"), Attribute(tag, "yMax")});
        }
    }
    return sheets;
}

// The text is UTF-8 for comparing with the PDF, but the column counts printer bytes, where one
// byte is one column.
struct PlacedWord {
    std::string text;
    int line, column;  // 0-based
};

std::vector<PlacedWord> PlacedWords(const std::vector<std::string>& printerLines) {
    std::vector<PlacedWord> words;
    for (std::size_t line = 0; line < printerLines.size(); ++line) {
        const std::string& bytes = printerLines[line];
        for (std::size_t at = 0; at < bytes.size();) {
            if (bytes[at] == ' ') {
                ++at;
                continue;
            }
            // The last word has no blank behind it; find then gives npos, and the smaller value is
            // the end of the line.
            const std::size_t end = std::min(bytes.find(' ', at), bytes.size());
            // The column comes from the offset before conversion. "M\x81ller" is six columns wide
            // but seven bytes long in UTF-8, so counting afterwards would shift what follows it.
            words.push_back({Cp437AsUtf8(bytes.substr(at, end - at)), static_cast<int>(line),
                             static_cast<int>(at)});
            at = end;
        }
    }
    return words;
}

// The words line by line from the top, each line from the left: pdftotext's reading order may
// take a table's columns one after the other.
std::vector<PdfWord> InPrintedOrder(std::vector<PdfWord> words, double pitch) {
    // Sorting by height first puts the words of one line next to each other, which the grouping
    // below relies on.
    std::sort(words.begin(), words.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
    for (auto first = words.begin(); first != words.end();) {
        // A line takes in the words up to a third of the pitch below its first one; with a pitch
        // of 12 that is 4 points. The first word is at distance 0 from itself, so a group has at
        // least one word and the loop moves on.
        auto last = std::find_if(first, words.end(), [&](const PdfWord& word) {
            return word.yMin - first->yMin > pitch / 3;
        });
        std::sort(first, last, [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
        first = last;
    }
    return words;
}

// Compares words only, line by line, and returns an empty string when they agree. Spacing and
// blank lines are left out here; SheetDifference checks the places of the words separately.
std::string LayoutDifference(const PdfSheet& sheet, const std::vector<std::string>& printerLines) {
    std::vector<std::vector<std::string>> expected, actual;
    for (const std::string& line : printerLines) {
        if (!WordsOf(line).empty())
            expected.push_back(WordsOf(Cp437AsUtf8(line)));
    }
    for (const std::string& line : sheet.layout) {
        if (!WordsOf(line).empty())
            actual.push_back(WordsOf(line));
    }
    // Runs to the longer of the two lists, so that a line missing on either side is reported as
    // "(no line)" and not passed over.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const auto join = [](const std::vector<std::vector<std::string>>& lines, std::size_t n) {
            std::string text;
            if (n >= lines.size())
                return std::string("(no line)");
            for (const std::string& word : lines[n])
                text += (text.empty() ? "" : " ") + word;
            return text;
        };
        // The bounds are tested first, so the comparison of the two lines is reached only when
        // both exist.
        if (i >= expected.size() || i >= actual.size() || expected[i] != actual[i])
            return "text line " + std::to_string(i + 1) + ": printed \"" + join(expected, i) +
                   "\", the PDF gives \"" + join(actual, i) + "\"";
    }
    return "";
}

}  // namespace

// Runs pdftotext twice, once for the boxes and once for the laid-out text. Its error output is
// dropped, so a file it cannot read shows up as a result without pages.
std::vector<PdfSheet> ReadPdf(const std::string& path) {
    std::vector<PdfSheet> sheets =
        ParseBoxes(Shell("pdftotext -bbox " + ShellQuoted(path) + " - 2>/dev/null").output);
    const std::string layout =
        Shell("pdftotext -layout " + ShellQuoted(path) + " - 2>/dev/null").output;
    // pdftotext ends every page with a form feed.
    std::size_t start = 0;
    for (PdfSheet& sheet : sheets) {
        const std::size_t feed = layout.find('\f', start);
        sheet.layout = Lines(layout.substr(start, feed - start));
        // When no form feed is left, this page has taken the remaining text and the start moves to
        // its end, so that any later page gets empty text.
        start = feed == std::string::npos ? layout.size() : feed + 1;
    }
    return sheets;
}

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string Cp437AsUtf8(const std::string& cp437) {
    return Cp437ToUtf8(cp437);
}

std::string SheetDifference(const PdfSheet& sheet, const std::vector<std::string>& printerLines,
                            double advance, double pitch) {
    if (std::string text = LayoutDifference(sheet, printerLines); !text.empty())
        return text;
    const std::vector<PlacedWord> expected = PlacedWords(printerLines);
    // The loop below uses one index for both lists, so their lengths must agree first.
    if (expected.size() != sheet.words.size())
        return std::to_string(expected.size()) + " words printed, " +
               std::to_string(sheet.words.size()) + " in the PDF";
    // The first word serves as the origin below, so an empty page has to be settled here.
    if (expected.empty())
        return "";
    const std::vector<PdfWord> words = InPrintedOrder(sheet.words, pitch);
    // The first word fixes where column 1 and line 1 stand; every other word must stand a whole
    // number of columns and lines from it, the ones it was printed at.
    const double left = words[0].xMin - expected[0].column * advance;
    // With an advance of 6, a first word in column 5 at 66 points puts the left edge at 36, and a
    // word at 96 points then stands in column 10. The origin comes from the page itself, so a
    // shift of the whole page is not seen here; the margin checks in ExpectSheets limit it.
    const double top = words[0].yMin - expected[0].line * pitch;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PdfWord& word = words[i];
        const double column = (word.xMin - left) / advance;
        const double line = (word.yMin - top) / pitch;
        // The tolerance is a twentieth of a column or line, enough for rounded coordinates and far
        // too little for a word to pass one column off.
        if (word.text != expected[i].text || std::abs(column - expected[i].column) > 0.05 ||
            std::abs(line - expected[i].line) > 0.05)
            return "word \"" + expected[i].text + "\" printed at line " +
                   std::to_string(expected[i].line + 1) + ", column " +
                   std::to_string(expected[i].column + 1) + "; the PDF has \"" + word.text +
                   "\" at line " + std::to_string(line + 1) + ", column " +
                   std::to_string(column + 1);
    }
    return "";
}

namespace {

// cairo and fontconfig keep caches for the whole process; they are let go before the leak
// checker of the sanitizer build looks, as the program itself does at its end.
class ReleasePdfLibrariesAtEnd : public ::testing::Environment {
  public:
    void TearDown() override { ReleasePdfLibraries(); }
};

// The variable exists so that its initialiser registers the environment before main runs the
// tests. GoogleTest owns the object from then on, so it must not be deleted here.
const ::testing::Environment* const releaseAtEnd =
    ::testing::AddGlobalTestEnvironment(new ReleasePdfLibrariesAtEnd);

}  // namespace

void ExpectSheets(const std::vector<PdfSheet>& sheets,
                  const std::vector<std::vector<std::string>>& expected, const PaperSize& paper) {
    // The type of a job is sized for its fullest sheet.
    int longest = SheetLineCapacity;
    // The count starts at the normal capacity, so short sheets do not get larger type; a sheet
    // with more lines makes the type smaller for the whole job.
    for (const std::vector<std::string>& lines : expected)
        longest = std::max(longest, static_cast<int>(lines.size()));
    const TypeLayout type = LayoutFor(paper, longest);
    // ASSERT leaves the function when the counts differ, which keeps the loop from reading past
    // the end of the expected sheets.
    ASSERT_EQ(sheets.size(), expected.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        EXPECT_NEAR(sheets[i].width, paper.width, 0.01);
        EXPECT_NEAR(sheets[i].height, paper.height, 0.01);
        EXPECT_EQ(SheetDifference(sheets[i], expected[i], type.advance, type.pitch), "")
            << "sheet " << i + 1;
        for (const PdfWord& word : sheets[i].words) {
            EXPECT_GE(word.xMin, paper.left - 0.01) << word.text;
            EXPECT_LE(word.xMax, paper.width - paper.right + 0.01) << word.text;
            EXPECT_LE(word.yMax, paper.height - paper.bottom + 0.01) << word.text;
        }
    }
}

std::vector<std::string> Slice(const std::vector<std::string>& lines, std::size_t first,
                               std::size_t count) {
    // Only the end is held to the size: 70 lines cut from 60 with a count of 60 give the last ten.
    // The first index must not lie beyond the end of the lines.
    return {lines.begin() + static_cast<std::ptrdiff_t>(first),
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), first + count))};
}

// Empty lines inside the text are kept, but the break at the very end adds none: "a\r\n\r\nb\r\n"
// gives "a", "" and "b". A last line without a break is kept too.
std::vector<std::string> PrinterLinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
}

std::vector<GolferRecord> ClubOf(int golfers) {
    std::vector<GolferRecord> club;
    for (int i = 1; i <= golfers; ++i) {
        // Starting at 1001 keeps the numbers at four digits, so for clubs below 9000 golfers the
        // order as text is also the order as numbers.
        const std::string number = std::to_string(1000 + i);
        // Golfer 50 has a byte above 127 in the name, so a club of 50 or more also tests the
        // conversion from code page 437.
        const std::string last = i == 50 ? "M\x81ller" : "Last" + number;
        club.push_back(MakeGolfer("G" + number, last, "First", "01/01/24", {{101, 80, 70, 113}}));
    }
    return club;
}

void QueueClubList(Session& s) {
    s.Keys({keys::Any, "3"}).TypeLine("hilltop").TypeLine("Mar 7 2024").Key(keys::Enter);
}

void QueueRecordPrint(Session& s, const std::string& prefix) {
    s.Keys({keys::Any, "5", keys::Enter}).TypeLine(prefix).Key("P").TypeLine("a");
}

std::string PrintedClubList(int golfers) {
    Session s;
    // The records must be in place before the run, because the program counts and indexes the file
    // at start-up.
    s.WriteGolfers(ClubOf(golfers));
    QueueClubList(s);
    s.Run();
    return s.Printed();
}

namespace {

void SaveVariable(const char* name, std::optional<std::string>& value) {
    // The value is copied at once, because the pointer from getenv may no longer hold after the
    // environment is changed. An unset variable leaves the optional empty, which differs from one
    // set to an empty text.
    if (const char* set = std::getenv(name))
        value = set;
}

void RestoreVariable(const char* name, const std::optional<std::string>& value) {
    // A variable that was not set before is removed again; setting it to an empty text would not
    // bring back the former state.
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

PinnedPaperLocale::PinnedPaperLocale(const char* locale) {
    SaveVariable("LC_ALL", all_);
    SaveVariable("LC_PAPER", paper_);
    // LC_ALL overrides the single categories, so LC_PAPER would have no effect while it is set.
    // Both values are saved above before either is changed.
    unsetenv("LC_ALL");
    setenv("LC_PAPER", locale, 1);
}

// The environment belongs to the whole process, so the old values return when the object goes out
// of scope, also when a failed ASSERT leaves the test early.
PinnedPaperLocale::~PinnedPaperLocale() {
    RestoreVariable("LC_ALL", all_);
    RestoreVariable("LC_PAPER", paper_);
}
