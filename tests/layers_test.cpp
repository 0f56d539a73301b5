// The layers as the includes draw them: what each folder of the source may
// include (the rules of docs/architecture.md), and no two modules including each
// other, directly or round a longer loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// What each folder may include besides itself, bottom to top, as docs/architecture.md draws
// the layers. The terminal and the shell are the only ones that may reach the terminal.
const std::map<std::string, std::vector<std::string>> FolderMayInclude = {
    {"platform", {}},
    {"text", {}},
    {"print", {"platform", "text"}},
    {"ui", {"platform", "text", "print"}},
    {"term", {"platform", "text"}},   // and the screen grid, below
    {"store", {"platform", "text"}},  // and the toolkit in two files, below
    {"handicap", {"platform", "text", "print", "ui", "store"}},
    {"reports", {"platform", "text", "print", "ui", "store", "handicap"}},
    {"screens", {"platform", "text", "print", "ui", "store", "handicap", "reports"}},
    {"schedule", {"platform", "text", "print", "ui", "store"}},
    {"shell",
     {"platform", "text", "print", "ui", "term", "store", "handicap", "reports", "screens",
      "schedule"}},
};

// The store draws in two places only: the index build's report on row 18 of the welcome
// screen and the safety copy's failure line on row 22.
bool StoreFileMayDraw(const std::string& file) {
    return file == "store/key_index.cpp" || file == "store/daily_copy.cpp";
}

bool MayInclude(const std::string& file, const std::string& header) {
    const std::string from = FolderOf(file);
    const std::string to = FolderOf(header);
    if (from == to)
        return true;
    if (from == "term" && header == "ui/screen.h")
        return true;
    if (from == "store" && to == "ui" && StoreFileMayDraw(file))
        return true;
    const auto allowed = FolderMayInclude.find(from);
    return allowed != FolderMayInclude.end() &&
           std::ranges::find(allowed->second, to) != allowed->second.end();
}

TEST(Layers, IncludesKeepToTheLayers) {
    const std::vector<Include> includes = SourceIncludes();
    ASSERT_GT(includes.size(), 100u) << "the source tree was not found";
    for (const auto& [file, header, quoted] : includes) {
        ASSERT_TRUE(FolderMayInclude.contains(FolderOf(file)))
            << file << " is in a folder the layers do not name";
        if (quoted) {
            EXPECT_TRUE(MayInclude(file, header)) << file << " reaches " << header;
        }
        if (header == "curses.h" || header == "ncurses.h" || header == "term.h") {
            EXPECT_EQ(FolderOf(file), "term") << file << " includes curses";
        }
    }
}

// A module is the .h and .cpp of one name ("ui/printer" for ui/printer.h and
// ui/printer.cpp): a module includes another when either of its files includes
// the other's header.
std::string ModuleOf(const std::string& file) {
    return fs::path(file).replace_extension().string();
}

// For each module, the modules it includes, each with the file that does it.
using ModuleIncludes = std::map<std::string, std::map<std::string, std::string>>;

ModuleIncludes ModuleIncludesOf(const std::vector<Include>& includes) {
    ModuleIncludes graph;
    for (const auto& [file, header, quoted] : includes) {
        const std::string from = ModuleOf(file);
        const std::string to = ModuleOf(header);
        if (quoted && from != to)
            graph[from].emplace(to, file);
    }
    return graph;
}

// One loop of includes, as the modules round it with the first again at the
// end; empty when the modules include one another in no loop.
std::vector<std::string> IncludeLoop(const ModuleIncludes& graph) {
    enum class Seen { Not, OnPath, Done };
    std::map<std::string, Seen> seen;
    std::vector<std::string> path;  // the modules from the start of the search to this one
    std::vector<std::string> loop;
    auto visit = [&](auto& self, const std::string& module) -> bool {
        seen[module] = Seen::OnPath;
        path.push_back(module);
        if (const auto found = graph.find(module); found != graph.end()) {
            for (const auto& [next, file] : found->second) {
                if (seen[next] == Seen::OnPath) {
                    loop.assign(std::find(path.begin(), path.end(), next), path.end());
                    loop.push_back(next);
                    return true;
                }
                if (seen[next] == Seen::Not && self(self, next))
                    return true;
            }
        }
        path.pop_back();
        seen[module] = Seen::Done;
        return false;
    };
    for (const auto& [module, included] : graph) {
        if (seen[module] == Seen::Not && visit(visit, module))
            break;
    }
    return loop;
}

// "ui/a.cpp includes ui/b.h, ui/b.cpp includes ui/a.h".
std::string LoopText(const ModuleIncludes& graph, const std::vector<std::string>& loop) {
    std::string text;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        if (!text.empty())
            text += ", ";
        text += graph.at(loop[i]).at(loop[i + 1]) + " includes " + loop[i + 1] + ".h";
    }
    return text;
}

TEST(Layers, NoModulesIncludeEachOtherInALoop) {
    const ModuleIncludes graph = ModuleIncludesOf(SourceIncludes());
    ASSERT_GT(graph.size(), 20u) << "the source tree was not found";
    const std::vector<std::string> loop = IncludeLoop(graph);
    EXPECT_TRUE(loop.empty()) << "an include loop: " << LoopText(graph, loop);
}

// The loop finder on small made-up trees, so the check above is known to catch
// a loop.
TEST(Layers, TheLoopFinderFindsLoopsOfEveryLength) {
    struct Case {
        const char* what;
        std::vector<Include> includes;
        std::vector<std::string> loop;  // the loop expected; empty for none
    };
    const Case cases[] = {
        {"a module's own header is no loop",
         {{"ui/a.cpp", "ui/a.h", true}, {"ui/a.h", "ui/b.h", true}},
         {}},
        {"a diamond is no loop",
         {{"ui/a.cpp", "ui/b.h", true},
          {"ui/a.cpp", "ui/c.h", true},
          {"ui/b.cpp", "ui/d.h", true},
          {"ui/c.h", "ui/d.h", true}},
         {}},
        {"two sources include each other's header",
         {{"ui/a.cpp", "ui/b.h", true}, {"ui/b.cpp", "ui/a.h", true}},
         {"ui/a", "ui/b", "ui/a"}},
        {"a loop round three modules of two folders, one step from a header",
         {{"store/a.cpp", "store/b.h", true},
          {"store/b.h", "reports/c.h", true},
          {"reports/c.cpp", "store/a.h", true}},
         {"reports/c", "store/a", "store/b", "reports/c"}},
        {"an include in angle brackets is not one of the program's own",
         {{"ui/a.cpp", "ui/b.h", false}, {"ui/b.cpp", "ui/a.h", true}},
         {}},
    };
    for (const Case& c : cases) {
        const ModuleIncludes graph = ModuleIncludesOf(c.includes);
        EXPECT_EQ(IncludeLoop(graph), c.loop) << c.what;
    }
    const ModuleIncludes pair = ModuleIncludesOf(cases[2].includes);
    EXPECT_EQ(LoopText(pair, IncludeLoop(pair)),
              "ui/a.cpp includes ui/b.h, ui/b.cpp includes ui/a.h");
}

}  // namespace
