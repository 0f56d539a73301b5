// The layers as the includes draw them: what each folder of the source may include (the rules of
// docs/architecture.md that hold for the toolkit, the shell and the terminal).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;    // the including file, relative to src
    std::string header;  // what it includes, as written between the quotes or brackets
    bool quoted;         // "header" (one of the program's own) rather than <header>
};

std::vector<Include> SourceIncludes() {
    std::vector<Include> includes;
    const fs::path source = fs::path(FAIRLOW_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(file, line)) {
            if (std::regex_search(line, match, include))
                includes.push_back(
                    {fs::relative(entry.path(), source).string(), match[2], match[1] == "\""});
        }
    }
    return includes;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

bool IsTerminalFile(const std::string& file) {
    for (const char* name : {"ui/terminal.cpp", "ui/terminal.h", "ui/terminal_session.cpp",
                             "ui/terminal_session.h", "ui/offscreen_terminal.cpp"}) {
        if (file == name)
            return true;
    }
    return false;
}

TEST(Layers, IncludesKeepToTheLayers) {
    const std::vector<Include> includes = SourceIncludes();
    ASSERT_GT(includes.size(), 100u) << "the source tree was not found";
    for (const auto& [file, header, quoted] : includes) {
        if (StartsWith(file, "ui/") && quoted) {
            EXPECT_TRUE(StartsWith(header, "ui/")) << file << " reaches up to " << header;
        }
        if (!StartsWith(file, "shell/")) {
            EXPECT_FALSE(StartsWith(header, "shell/")) << file << " includes " << header;
        }
        if (header == "ui/terminal.h" || header == "ui/terminal_session.h") {
            EXPECT_TRUE(StartsWith(file, "shell/") || IsTerminalFile(file))
                << file << " includes the terminal";
        }
        if (header == "curses.h" || header == "ncurses.h" || header == "term.h") {
            EXPECT_TRUE(IsTerminalFile(file)) << file << " includes curses";
        }
    }
}

}  // namespace
