#include "file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "asset_error.h"

namespace assets {
namespace {

AssetError systemError(const std::string& path, const char* step) {
    return AssetError(path + ": " + step + ": " + std::strerror(errno));
}

}  // namespace

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Hidden, so a leftover from an interrupted run is not taken for a data file.
    const std::filesystem::path target(path);
    const std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw systemError(temporary, "cannot create");
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const AssetError error = systemError(temporary, "write failed");
            ::close(fd);
            ::unlink(temporary.c_str());
            throw error;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const AssetError error = systemError(temporary, "fsync failed");
        ::close(fd);
        ::unlink(temporary.c_str());
        throw error;
    }
    if (::close(fd) != 0) {
        const AssetError error = systemError(temporary, "close failed");
        ::unlink(temporary.c_str());
        throw error;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const AssetError error = systemError(path, "rename failed");
        ::unlink(temporary.c_str());
        throw error;
    }
}

}  // namespace assets
