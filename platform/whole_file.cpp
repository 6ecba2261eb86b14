/*
 * Reads and writes whole host files with POSIX calls, and reports failures as text made from
 * errno. writeWholeFile classifies what stands at the name, chooses the mode bits, fills and
 * flushes a temporary in the same folder, and only then renames it into place. The order matters:
 * until the rename the old file is untouched, and the folder is flushed after it. Since later
 * calls can overwrite errno, it is saved before the clean-up.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zarvoni {

namespace {

std::string failure(const char* step, int error) { return std::string(step) + ": " + std::strerror(error); }

}  // namespace

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeEveryByte(int fd, const char* bytes, std::size_t count, off_t at) {
    while (count > 0) {
        const ssize_t n = at < 0 ? write(fd, bytes, count) : pwrite(fd, bytes, count, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked. If 4 of 10 go out, the next round starts 4
        // bytes on with 6 left, and an explicit offset moves by 4 too, because pwrite does not
        // advance the descriptor's own.
        bytes += n;
        count -= static_cast<std::size_t>(n);
        if (at >= 0) at += n;
    }
    return true;
}

void syncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// why doubles as the loop's stop flag and the result. On failure bytes ends up empty, so a caller
// does not see part of a file.
std::string readWholeFile(const std::string& path, std::size_t most, std::string& bytes) {
    bytes.clear();
    // Without O_NONBLOCK a FIFO would hold the open until a writer came.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    std::string why;
    // Asks the open descriptor and not the path, so the checks are about the very file that is
    // read below.
    if (fstat(fd, &st) != 0) why = std::strerror(errno);
    // kept on purpose: NOT-BUGS.md, «Files from outside are read only when they are regular files, and bounded»
    else if (!S_ISREG(st.st_mode)) why = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > most) why = "larger than " + std::to_string(most) + " bytes";
    char buffer[65536];
    while (why.empty()) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        if (n <= 0) break;
        // It may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > most) why = "larger than " + std::to_string(most) + " bytes";
        else bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    if (!why.empty()) bytes.clear();
    return why;
}

// kept wins over masked when there is an old file. Otherwise 0666 under a umask of 022 gives 0644.
mode_t WholeFileMode::bitsFor(const struct stat* old) const {
    if (kept && old) return old->st_mode & 07777;
    mode_t b = bits & 07777;
    if (masked) {
        // umask returns the old mask only by setting a new one, so the old one is put back at
        // once.
        const mode_t mask = umask(0);
        umask(mask);
        b &= ~mask;
    }
    return b;
}

ReplacedEntry replacedEntry(const std::string& path, struct stat& old) {
    // Only ENOENT means that the name is free. After another error errno is still set for the
    // caller's message.
    if (lstat(path.c_str(), &old) != 0) return errno == ENOENT ? ReplacedEntry::nothing : ReplacedEntry::unknown;
    if (S_ISREG(old.st_mode)) return ReplacedEntry::file;
    if (S_ISLNK(old.st_mode)) return ReplacedEntry::link;
    return S_ISDIR(old.st_mode) ? ReplacedEntry::directory : ReplacedEntry::other;
}

std::string writeWholeFile(const std::string& path, std::string_view bytes, WholeFileMode mode) {
    struct stat old {};
    const ReplacedEntry entry = replacedEntry(path, old);
    if (entry == ReplacedEntry::unknown) return failure("looking at it", errno);
    if (entry == ReplacedEntry::directory) return failure("replacing it", EISDIR);
    if (entry == ReplacedEntry::other) return "replacing it: not a regular file";
    // A link counts as nothing to keep a mode from, so its own permission bits are not copied.
    const mode_t bits = mode.bitsFor(entry == ReplacedEntry::file ? &old : nullptr);

    // The temporary has to be in the target's folder, because rename does not work across file
    // systems.
    const std::string folder = folderOf(path);
    // Hidden, so a leftover of a killed writer is not taken for a file of its own.
    std::string temporary = folder + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
    // kept on purpose: NOT-BUGS.md, «zarvoni-par --write and the build tools write whole files, never through a link»
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failure("making a temporary file beside it", errno);
    const char* step = nullptr;
    // The first failing step ends the chain, and a null step means that all went well. The flush
    // comes before the rename so that the name does not get to stand for data not yet on the disk.
    if (!writeEveryByte(fd, bytes.data(), bytes.size())) step = "writing it";
    else if (fchmod(fd, bits) != 0) step = "setting its mode";
    else if (fsync(fd) != 0) step = "flushing it";
    int error = errno;
    // close can be the first to report a failed write, but it must not hide an earlier error.
    if (close(fd) != 0 && !step) {
        step = "writing it";
        error = errno;
    }
    if (!step && rename(temporary.c_str(), path.c_str()) != 0) {
        step = "replacing it";
        error = errno;
    }
    if (step) {
        unlink(temporary.c_str());
        return failure(step, error);
    }
    syncDirectory(folder);
    return "";
}

}  // namespace zarvoni
