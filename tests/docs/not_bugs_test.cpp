// NOT-BUGS.md against the code: every entry is marked where its quirk lives, in a file the
// entry names, and every mark in the tree names an entry that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_pc.h"

namespace zarvoni::testing {
namespace {

namespace fs = std::filesystem;

// A file held in memory. The check works on these and not on the disk, so one test can feed it the
// real tree and the other a few invented lines.
struct SourceFile {
    std::string path;  // from the source tree's root
    std::string text;
};

// Each heading with the files and folders its entry names (backticked, ending in a source
// file's extension or "/").
std::map<std::string, std::set<std::string>> entriesOf(const std::string& notBugs) {
    static const std::regex heading(R"(^### (.+)$)");
    // The name must end in one of the extensions or in a slash, so other backticked words such as
    // `waitRetraces` or `Delays.X` are not taken for files.
    static const std::regex named(R"(`([A-Za-z0-9_./-]+(\.(cpp|h|js|in|sh|py)|/))`)");
    std::map<std::string, std::set<std::string>> entries;
    // Points into the map while lines are added to the entry. Elements of a std::map keep their
    // address when others are inserted, so it stays valid.
    std::set<std::string>* current = nullptr;
    std::istringstream lines(notBugs);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
            // The entry exists from its heading on, even if its text names no file; a mark for it
            // is then refused everywhere.
            current = &entries[m[1]];
        } else if (line.starts_with("#")) {
            // A heading of another level ends the entry, so files named in the text below it are
            // not credited to the entry above.
            current = nullptr;
        } else if (current) {
            for (auto it = std::sregex_iterator(line.begin(), line.end(), named); it != std::sregex_iterator(); ++it)
                current->insert((*it)[1]);
        }
    }
    return entries;
}

// A path counts if it is named itself or lies in a named folder: `ui/` covers ui/gen.cpp. The
// slash at the end is required, or a name like `ui` would also cover files that merely start with
// those letters.
bool names(const std::set<std::string>& named, const std::string& path) {
    for (const std::string& n : named)
        if (n == path || (n.ends_with('/') && path.starts_with(n))) return true;
    return false;
}

// What is wrong between the entries and the marks in the files, one line each.
std::vector<std::string> problems(const std::string& notBugs, const std::vector<SourceFile>& files) {
    // The mark is searched for within the line, so it may be indented or stand behind code. The
    // second group is the heading, which must match the entry's letter for letter, backticks
    // included.
    static const std::regex mark(R"((//|#) kept on purpose: NOT-BUGS\.md, «(.+)»)");
    const auto entries = entriesOf(notBugs);
    std::vector<std::string> found;
    // Only headings with a mark in the right place go in here, so an entry marked only in a wrong
    // file is reported twice, once for the mark and once for the entry.
    std::set<std::string> marked;
    for (const SourceFile& f : files) {
        std::istringstream lines(f.text);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, mark)) continue;
            const std::string where = f.path + ":" + std::to_string(number) + ": ";
            auto entry = entries.find(m[2]);
            if (entry == entries.end()) found.push_back(where + "no entry «" + m[2].str() + "»");
            else if (!names(entry->second, f.path))
                found.push_back(where + "«" + m[2].str() + "» does not name this file");
            else marked.insert(m[2]);
        }
    }
    // The entries are gone through after all files have been read, since a mark may stand in the
    // last of them.
    for (const auto& [heading, named] : entries)
        if (!marked.count(heading)) found.push_back("«" + heading + "» is marked in none of the files it names");
    return found;
}

// A file that cannot be opened gives an empty string, which the test below reports as missing.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's sources, scripts and pages; not the tests, nor build trees inside the source.
std::vector<SourceFile> sourceFiles(const fs::path& root) {
    // Only the last extension is compared, so a template such as a.sh.in is found through ".in".
    static const std::set<std::string> kinds = {".cpp", ".h", ".c", ".js", ".in", ".sh", ".py", ".html"};
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // Forward slashes on every platform, as the entries write them.
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            // The iterator would otherwise descend into the folder on its next step. Hidden and
            // build folders are skipped at any depth, but "tests" only at the root.
            if (name.starts_with(".") || name.starts_with("build") || relative == "tests")
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && kinds.count(it->path().extension().string()))
            files.push_back({relative, readFile(it->path())});
    }
    return files;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += "\n  " + l;
    return text;
}

TEST(NotBugs, EveryEntryIsMarkedInItsFilesAndEveryMarkNamesAnEntry) {
    const std::string notBugs = readFile(fs::path(sourceDir()) / "NOT-BUGS.md");
    ASSERT_FALSE(notBugs.empty()) << "NOT-BUGS.md is missing";
    const std::vector<SourceFile> files = sourceFiles(sourceDir());
    // A lower bound on the entries, so that a heading pattern that no longer matches cannot pass
    // as an empty list without disagreements.
    ASSERT_GT(entriesOf(notBugs).size(), 50u);
    const std::vector<std::string> found = problems(notBugs, files);
    EXPECT_TRUE(found.empty()) << "NOT-BUGS.md and the marks in the code disagree:" << joined(found);
}

TEST(NotBugs, TheCheckFindsEachKindOfDisagreement) {
    // The first entry names one file among other backticked words; the second names a folder and a
    // file outside it.
    const std::string notBugs =
        "# Not bugs\n\n## Kept on purpose\n\n"
        "### `waitRetraces` n waits n + 1 groups\n\nSo it does. `runtime/adapter.cpp`; test `Delays.X`.\n\n"
        "### The page names its keys\n\nAll of them. `ui/`, `apps/web/page.js`.\n";
    // The real check does not trip over the marks in these strings, because sourceFiles leaves the
    // tests out.
    const std::string waits = "// kept on purpose: NOT-BUGS.md, «`waitRetraces` n waits n + 1 groups»\n";
    const std::string keys = "  // kept on purpose: NOT-BUGS.md, «The page names its keys»\n";
    struct Case {
        const char* what;
        std::vector<SourceFile> files;
        std::vector<std::string> expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"each entry marked in a file it names, a folder's file too",
         {{"runtime/adapter.cpp", "int a;\n" + waits}, {"ui/gen.cpp", keys}},
         {}},
        {"an entry without a mark",
         {{"runtime/adapter.cpp", waits}},
         {"«The page names its keys» is marked in none of the files it names"}},
        {"a mark in a file its entry does not name",
         {{"runtime/adapter.cpp", waits}, {"apps/web/page.js", keys}, {"machine/gamble.cpp", "x\n" + keys}},
         {"machine/gamble.cpp:2: «The page names its keys» does not name this file"}},
        {"a mark whose heading is not there, in a script",
         {{"runtime/adapter.cpp", waits}, {"ui/x.cpp", keys}, {"dist/a.sh.in", "# kept on purpose: NOT-BUGS.md, «Gone»\n"}},
         {"dist/a.sh.in:1: no entry «Gone»"}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(problems(notBugs, c.files), c.expected) << c.what;
}

}  // namespace
}  // namespace zarvoni::testing
