#include "platform/host.h"

#include <filesystem>

namespace zarvoni {

namespace {
std::string overridePath;
std::function<void()> replacedHook;
}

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

}  // namespace zarvoni
