#include "platform/host.h"

#include <filesystem>

namespace zarvoni {

namespace {
std::string overridePath;
}

std::string runningProgramPath() {
    if (!overridePath.empty()) return overridePath;
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void overrideRunningProgramPath(const std::string& path) { overridePath = path; }

}  // namespace zarvoni
