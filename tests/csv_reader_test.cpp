// The export and the log export read back by Python's csv module, the reader a secretary's
// scripts and many tools use, in a UTF-8 locale and in a German one: names with accents, a
// comma and a quote, the numbers as numbers (a decimal point, not a German comma), the start
// dates as dates, the empty rounds empty.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "reports/purge_files.h"

namespace {

// Prints, for each row after the header, the fields a spreadsheet would need as Python types
// them: the names, the ISO date as a date, the numbers as numbers, and how many cells are
// empty.
const char* ReadBack = R"(
import csv, datetime, sys
with open(sys.argv[1], newline="") as f:
    rows = list(csv.reader(f))
header = rows[0]
col = {name: i for i, name in enumerate(header)}
for row in rows[1:]:
    start = row[col["start date"]]
    try:
        start = datetime.date.fromisoformat(start).strftime("%d %B %Y")
    except ValueError:
        start = "text " + start
    handicap = row[col["handicap"]]
    handicap = float(handicap) * 2 if handicap else "none"
    scores = [int(row[i]) for i, name in enumerate(header) if name.endswith(" score") and row[i]]
    ratings = [float(row[i]) for i, name in enumerate(header)
               if name.endswith(" course rating") and row[i]]
    mean = sum(scores) / len(scores) if scores else "none"
    print("|".join(str(x) for x in [row[col["key name"]], row[col["last name"]],
                                    row[col["first name"]], start, handicap,
                                    int(row[col["differentials averaged"]]), len(scores), mean,
                                    round(sum(ratings), 2)]))
)";

class CsvReader : public testing::Test {
  protected:
    void SetUp() override {
        if (Shell("command -v python3").status != 0)
            FAIL() << "python3 is needed (scripts/install-deps)";
        if (Shell("locale -a | grep -qix de_DE.utf8").status != 0)
            FAIL() << "the locale de_DE.UTF-8 is needed (scripts/install-deps makes it)";
        std::ofstream(session.Dir() / "read.py") << ReadBack;
        std::vector<TestRound> six;
        for (int k = 0; k < 6; ++k)
            six.push_back({629 - k, 85 + k, 70.5f + static_cast<float>(k) / 10, 113.0f});
        GolferRecord mueller = MakeGolfer("MULLERH", "M\x81ller, Jr", "Ren\x82", "07/04/18", six);
        mueller.Handicap = 14.2f;
        GolferRecord neil =
            MakeGolfer("ONEILJ", "O\"Neil", "Jos\x82", "12/31/99", {{629, 90, 71.2f, 125.0f}});
        neil.Mark[0] = '*';
        golfers = {mueller, neil, MakeGolfer("BROWNB", "Brown", "Bob", "Spring")};
        session.WriteGolfers(golfers);
    }

    std::string ReadWithPython(const std::string& locale, const std::string& csv) {
        const ShellResult result = Shell("cd " + ShellQuoted(session.Dir().string()) +
                                         " && LC_ALL=" + locale + " python3 read.py " + csv);
        EXPECT_EQ(result.status, 0) << locale;
        return result.output;
    }

    Session session;
    std::vector<GolferRecord> golfers;
};

TEST_F(CsvReader, PythonsCsvModuleReadsTheExportRightInAUtf8AndAGermanLocale) {
    const ProgramResult result =
        RunProgram({"--export", session.Dir().string()}, session.Dir(), session.Dir());
    ASSERT_EQ(result.status, 0) << result.err;
    std::ofstream(session.Dir() / "club.csv", std::ios::binary) << result.out;
    const std::string expected =
        "BROWNB|Brown|Bob|text Spring|none|0|0|none|0\n"
        "MULLERH|Müller, Jr|René|04 July 2018|28.4|1|6|87.5|424.5\n"
        "ONEILJ|O\"Neil|José|31 December 1999|none|0|1|90.0|71.2\n";
    for (const std::string locale : {"C.UTF-8", "de_DE.UTF-8"})
        EXPECT_EQ(ReadWithPython(locale, "club.csv"), expected) << locale;
}

TEST_F(CsvReader, PythonsCsvModuleReadsTheLogExportRightInAUtf8AndAGermanLocale) {
    std::ofstream(session.Dir() / "DELETED.seq", std::ios::binary)
        << DeletedLine(golfers[0]) + DeletedLine(golfers[1]);
    const ProgramResult result =
        RunProgram({"--export-log", session.Dir().string()}, session.Dir(), session.Dir());
    ASSERT_EQ(result.status, 0) << result.err;
    std::ofstream(session.Dir() / "log.csv", std::ios::binary) << result.out;
    const std::string expected =
        "MULLERH|Müller, Jr|René|04 July 2018|28.4|1|6|87.5|424.5\n"
        "ONEILJ|O\"Neil|José|31 December 1999|none|0|1|90.0|71.2\n";
    for (const std::string locale : {"C.UTF-8", "de_DE.UTF-8"})
        EXPECT_EQ(ReadWithPython(locale, "log.csv"), expected) << locale;
}

}  // namespace
