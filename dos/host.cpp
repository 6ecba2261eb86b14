#include "dos/host.h"

#include <filesystem>

namespace zarvoni {

namespace {
std::string overridePath;
std::string shownDirectory;
std::function<void()> replacedHook;
constexpr const char* kNowhere = ".outside-the-replay";
}  // namespace

std::string runningProgramPath() {
    if (!overridePath.empty()) return overridePath;
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void overrideRunningProgramPath(const std::string& path) { overridePath = path; }

void setFileReplacedHook(std::function<void()> hook) { replacedHook = std::move(hook); }

void fileReplaced() {
    if (replacedHook) replacedHook();
}

std::string programDirectoryOf(const std::string& path) {
    std::string drive, rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        rest = path.substr(2);
    }
    std::size_t k = rest.find_last_of('/');
    return drive + (k == std::string::npos ? std::string() : rest.substr(0, k + 1));
}

std::string getProgramDirectory() {
    return shownDirectory.empty() ? programDirectoryOf(runningProgramPath()) : shownDirectory;
}

void showProgramDirectoryAs(const std::string& directory) { shownDirectory = directory; }

std::string hostPathOf(const std::string& path) {
    if (shownDirectory.empty()) return path;
    // The copy first: it may lie inside the shown directory (a $TMPDIR there).
    const std::string here = programDirectoryOf(runningProgramPath());
    if (!here.empty() && path.compare(0, here.size(), here) == 0) return path;
    if (path.compare(0, shownDirectory.size(), shownDirectory) == 0) return here + path.substr(shownDirectory.size());
    // A replay keeps to its copy: any other name is one of a folder that is not there, so
    // nothing outside is read, made or removed.
    // kept on purpose: NOT-BUGS.md, «A recording is input from a stranger»
    return here + kNowhere + "/" + path.substr(path.find_last_of('/') + 1);
}

}  // namespace zarvoni
