// Writing a whole file of the host so that it is only ever the old file or the whole new one,
// for every host-side writer (screenshots, the headless driver's outputs, the par sheet's
// tool, the build tools, the window's options; the DOS file services share its rules of what
// may be replaced and with which mode); and reading one that came from outside.
// It stands alone (POSIX and the standard library only), so the build tools that are made
// before the floors compile it in directly.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvoni {

// The permissions the new file gets.
struct WholeFileMode {
    // Exactly these bits.
    static constexpr WholeFileMode exactly(mode_t bits) { return {bits, false, false}; }
    // These bits less the umask, as open(2) gives a new file.
    static constexpr WholeFileMode asCreated(mode_t bits) { return {bits, true, false}; }
    // The mode of the regular file that is replaced, and this one where there is none.
    constexpr WholeFileMode orKept() const { return {bits, masked, true}; }

    // The bits a new copy gets in place of `old` (null: nothing is replaced).
    mode_t bitsFor(const struct stat* old) const;

    mode_t bits;
    bool masked;
    bool kept;
};

// What stands at a name that is about to be replaced. Only a regular file is replaced as
// itself; a symbolic link is replaced by the new file and what it points at is left alone;
// anything else (a directory, a FIFO, a device) is never written. Fills old for a regular file.
enum class ReplacedEntry : std::uint8_t { nothing, file, link, directory, other, unknown };
ReplacedEntry replacedEntry(const std::string& path, struct stat& old);

// Replaces the file at path with bytes. They go to a temporary file of its own beside it,
// made new (O_EXCL: no link is followed, no two writers share one), are flushed, and the
// temporary is renamed over path and the directory flushed. A symbolic link at path is
// replaced by the file and what it points at is left alone; anything else but a regular file
// there is refused. Returns "" when done, else what failed with errno's text ("making a
// temporary file beside it: Permission denied"); then path is as it was and no temporary is
// left behind.
std::string writeWholeFile(const std::string& path, std::string_view bytes, WholeFileMode mode);

// Reads the regular file at path whole into bytes. Anything else (a FIFO, a device, a
// directory) is refused at once, never waited on, and so is a file of more than `most`
// bytes. Returns "" or why not ("not a regular file", "larger than 16777216 bytes", errno's
// text).
// kept on purpose: NOT-BUGS.md, «Files from outside are read only when they are regular files, and bounded»
std::string readWholeFile(const std::string& path, std::size_t most, std::string& bytes);

// Writes every byte to fd (at its offset, or from `at` on), again after an interrupting
// signal; false with errno set.
bool writeEveryByte(int fd, const char* bytes, std::size_t count, off_t at = -1);

// The folder a path names its file in: "." for a bare name, "/" for one at the root.
std::string folderOf(const std::string& path);

// Flushes a directory, so that a rename in it is on the disk; best effort.
void syncDirectory(const std::string& dir);

}  // namespace zarvoni
