// docs/architecture.md kept true by the source: every variable of a module is in its table of
// shared state, with what resets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

struct Variable {
    std::string file;  // relative to src
    std::string name;
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// True when a declaration that begins with `const` declares something that may change: a
// pointer to constant data, not itself constant ("const char* name").
bool IsPointerToConst(const std::string& line) {
    const std::size_t star = line.find('*');
    const std::size_t equals = line.find('=');
    return star != std::string::npos && star < equals &&
           line.find("const", star) > std::min(equals, line.find('['));
}

// The variable a line at the left margin declares, or "" when it declares none: functions,
// types, namespaces, constants, extern declarations and a body's closing brace are not
// variables. clang-format puts every statement at namespace scope on the left margin and
// everything inside a function, type or table to the right of it, so a line that starts
// there starts a statement at namespace scope.
std::string VariableDeclaredBy(std::string line) {
    if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) ||
        !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_'))
        return "";
    for (const char* keyword :
         {"namespace", "using", "template", "struct", "class", "enum", "union", "typedef",
          "static_assert", "extern", "friend", "constexpr", "consteval", "constinit",
          "inline constexpr", "static constexpr"}) {
        if (StartsWith(line, std::string(keyword) + " "))
            return "";
    }
    for (const char* qualifier : {"static ", "inline ", "thread_local "}) {
        if (StartsWith(line, qualifier))
            line.erase(0, std::string(qualifier).size());
    }
    if (StartsWith(line, "const ") && !IsPointerToConst(line))
        return "";
    // A type (words, scopes, template arguments, pointers), the name, then an initialiser or
    // the end: `=`, `;`, `{`, an array's bounds, or parentheses that open with a literal
    // (`KeyIndex(1)`; a function's parentheses hold parameters or nothing).
    static const std::regex declaration(
        R"(^(?:[A-Za-z_][\w:]*(?:<[^;=(){}]*>)?[\s*&]+)+([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?)"
        R"((?:=|;|\{|\(\s*["'\d-]))");
    std::smatch match;
    if (!std::regex_search(line, match, declaration))
        return "";
    return match[1];
}

std::vector<Variable> SourceVariables() {
    std::vector<Variable> variables;
    const fs::path source = fs::path(FAIRLOW_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        std::istringstream lines(FileText(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            if (const std::string name = VariableDeclaredBy(line); !name.empty())
                variables.push_back({fs::relative(entry.path(), source).string(), name});
        }
    }
    return variables;
}

// One row of a state table: the names (or `Prefix*` patterns) it holds, its module and what
// resets or sets them.
struct StateRow {
    std::vector<std::string> names;
    std::string module;
    std::string resetBy;
};

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(1));
    for (std::string cell; std::getline(parts, cell, '|');)
        cells.push_back(cell);
    return cells;
}

// The names between backquotes in a cell: variables, `Prefix*` patterns, `folder/module`s.
std::vector<std::string> QuotedNames(const std::string& cell) {
    static const std::regex quoted(R"(`([A-Za-z_][\w/]*\*?)`)");
    std::vector<std::string> names;
    for (std::sregex_iterator it(cell.begin(), cell.end(), quoted), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

// The rows of the tables in the section "Shared state".
std::vector<StateRow> StateTable(const std::string& architecture) {
    std::vector<StateRow> rows;
    const std::size_t start = architecture.find("\n## Shared state\n");
    const std::size_t end = architecture.find("\n## ", start + 1);
    std::istringstream lines(architecture.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
        if (!StartsWith(line, "| `"))
            continue;
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != 4)
            continue;
        const std::vector<std::string> module = QuotedNames(cells[1]);
        std::string resetBy = cells[3];
        resetBy.erase(0, resetBy.find_first_not_of(' '));
        rows.push_back({QuotedNames(cells[0]), module.empty() ? "" : module[0], resetBy});
    }
    return rows;
}

std::string ModuleOf(const std::string& file) {
    return fs::path(file).replace_extension().string();
}

bool RowNames(const StateRow& row, const std::string& name) {
    for (const std::string& named : row.names) {
        if (named == name ||
            (named.back() == '*' && StartsWith(name, named.substr(0, named.size() - 1))))
            return true;
    }
    return false;
}

TEST(Architecture, EveryVariableIsInTheStateTableWithWhatResetsIt) {
    const std::vector<Variable> variables = SourceVariables();
    ASSERT_GT(variables.size(), 20u) << "the source tree was not found";
    const std::vector<StateRow> rows =
        StateTable(FileText(fs::path(FAIRLOW_SOURCE_DIR) / "docs" / "architecture.md"));
    ASSERT_GT(rows.size(), 10u) << "the state tables were not found";
    for (const auto& [file, name] : variables) {
        const StateRow* found = nullptr;
        for (const StateRow& row : rows) {
            if (RowNames(row, name) && row.module == ModuleOf(file))
                found = &row;
        }
        if (found == nullptr) {
            ADD_FAILURE() << file << ": `" << name << "` has no row of module `" << ModuleOf(file)
                          << "` in the state tables of docs/architecture.md";
        } else {
            EXPECT_FALSE(found->resetBy.empty()) << name << " has no reset in its row";
        }
    }
}

// A path such as `ui/printer.h`, `print/printer_output.*` or `store/key_index` in a comment, the
// docs or the build names a file (or a module's files) under src that is there: a file moved to
// another folder leaves no comment pointing at its old place.
TEST(Architecture, EverySourcePathNamedIsThere) {
    const fs::path root = FAIRLOW_SOURCE_DIR;
    std::vector<fs::path> texts = {root / "README.md", root / "docs" / "architecture.md",
                                   root / "CMakeLists.txt"};
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (entry.is_regular_file())
            texts.push_back(entry.path());
    }
    const std::regex named(
        R"(\b(platform|text|print|ui|term|store|handicap|reports|screens|schedule|shell)/)"
        R"(([a-z_0-9]+)(\.h|\.cpp|\.\*)?)");
    int paths = 0;
    for (const fs::path& text : texts) {
        const std::string content = FileText(text);
        for (std::sregex_iterator it(content.begin(), content.end(), named), end; it != end; ++it) {
            const fs::path module = root / "src" / (*it)[1].str() / (*it)[2].str();
            const std::string ending = (*it)[3];
            const bool there =
                ending == ".h" || ending == ".cpp"
                    ? fs::exists(module.string() + ending)
                    : fs::exists(module.string() + ".h") || fs::exists(module.string() + ".cpp");
            EXPECT_TRUE(there) << fs::relative(text, root).string() << " names " << (*it)[0];
            ++paths;
        }
    }
    EXPECT_GT(paths, 100) << "no paths were found";
}

// The scanner on made-up lines, so the check above is known to see each kind of declaration.
TEST(Architecture, TheScannerFindsVariablesAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"int count = 0;", "count"},
        {"static int lockFd = -1;  // a note", "lockFd"},
        {"std::string PrinterPending;", "PrinterPending"},
        {"std::vector<IndexEntry> KeyIndex(1);", "KeyIndex"},
        {"std::map<std::string, int> seen = {", "seen"},
        {"LineWriter ScreenOut{WriterTarget::TextScreen};", "ScreenOut"},
        {"volatile sig_atomic_t StopSignal = 0;", "StopSignal"},
        {"cups_dest_t* knownQueue = nullptr;", "knownQueue"},
        {"char EmergencyBytes[512];", "EmergencyBytes"},
        {"const char* lastName = nullptr;", "lastName"},
        {"const char* const fixedName = \"x\";", ""},
        {"const int Limit = 3;", ""},
        {"constexpr int RetryMs = 100;", ""},
        {"inline constexpr int RecordLength = 301;", ""},
        {"extern GolferRecord RecordBuffer;", ""},
        {"void ResetPrinter() {", ""},
        {"void ResetPrinter();", ""},
        {"std::string ScreenRowBytes(int row) {", ""},
        {"GolferRecord::GolferRecord() {", ""},
        {"struct PrinterFile {", ""},
        {"namespace fs = std::filesystem;", ""},
        {"    int local = 0;", ""},
        {"}  // namespace", ""},
        {"// int commented = 0;", ""},
        {"#define LIMIT 3", ""},
    };
    for (const auto& [line, name] : cases)
        EXPECT_EQ(VariableDeclaredBy(line), name) << line;
}

}  // namespace
