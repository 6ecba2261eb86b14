// The program's file toolkit, as DOS provided it, on POSIX files.
//
// The guarded operations (fileExists ... fileClose) never stop the program: every failure
// comes back as a DOS error code, hardware-class failures (EIO, EROFS, ENXIO, ENOMEDIUM ...)
// as the critical-error codes 19 to 31. Sharing modes are honoured between the openers that
// go through these operations (in this process or another) with advisory locks.
//
// Names are the program's own: a zero byte ends a name and at most 79 characters are used
// (not counting the program's own directory, see dosName). Names that differ only in the
// case of ASCII letters name the same file, so "ZARVONI.o10" and "ZARVONI.O10" are one file
// (see resolveFileName).
//
// The ordinary file access (LineReader, LineWriter, ByteFile) follows the platform's normal
// error reporting: a failure throws RuntimeError with a code of platform/errors.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarvoni {

// DOS error codes as the guarded operations report them.
namespace dosError {
inline constexpr std::int16_t none = 0;
inline constexpr std::int16_t shortRead = -1;  // fewer bytes than asked (end of file)
inline constexpr std::int16_t invalidFunction = 1;
inline constexpr std::int16_t fileNotFound = 2;
inline constexpr std::int16_t pathNotFound = 3;
inline constexpr std::int16_t tooManyOpenFiles = 4;
inline constexpr std::int16_t accessDenied = 5;
inline constexpr std::int16_t invalidHandle = 6;
inline constexpr std::int16_t insufficientMemory = 8;
inline constexpr std::int16_t invalidAccessCode = 12;
// 19 + the critical-error code that DOS passed to interrupt 24h.
inline constexpr std::int16_t writeProtected = 19;
inline constexpr std::int16_t unknownUnit = 20;
inline constexpr std::int16_t driveNotReady = 21;
inline constexpr std::int16_t unknownCommand = 22;
inline constexpr std::int16_t dataError = 23;
inline constexpr std::int16_t badRequestLength = 24;
inline constexpr std::int16_t seekError = 25;
inline constexpr std::int16_t unknownMedia = 26;
inline constexpr std::int16_t sectorNotFound = 27;
inline constexpr std::int16_t outOfPaper = 28;
inline constexpr std::int16_t writeFault = 29;
inline constexpr std::int16_t readFault = 30;
inline constexpr std::int16_t generalFailure = 31;
inline constexpr std::int16_t sharingViolation = 32;
inline constexpr std::int16_t lockViolation = 33;
inline constexpr std::int16_t diskFull = 39;
}  // namespace dosError

// fileOpen's access and sharing codes, as DOS numbers them.
namespace fileAccess {
inline constexpr int read = 0, write = 1, readWrite = 2;
}
namespace fileSharing {
inline constexpr int compatibility = 0, denyBoth = 1, denyWrite = 2, denyRead = 3, denyNone = 4;
}

// ---- guarded DOS file operations ---------------------------------------------------------

// -1 if the file can be opened for reading (deny none), 0 otherwise, whatever the reason.
std::int16_t fileExists(std::string_view name);
// Opens an existing file. handle = the new handle and error = 0, or handle = 0 and
// error = the DOS error code (32 when the sharing modes of another opener forbid it).
void fileOpen(std::string_view name, int access, int sharing, std::int16_t& handle, std::int16_t& error);
// Size in bytes; 0 if the file cannot be opened.
std::int32_t fileSize(std::string_view name);
// Position p is byte offset p - 1 (position 1 is the first byte). Failures go unnoticed.
void fileSeek(std::int16_t handle, std::int32_t position);
// Reads buffer.size() bytes into the buffer's own storage. count = bytes read; error = 0
// when all were read, -1 when fewer were (end of file), else the DOS code (count 0).
void fileRead(std::int16_t handle, std::string& buffer, std::int32_t& count, std::int16_t& error);
void fileClose(std::int16_t handle);

// The code (0 to 255) of the character at position (from 1), or -1 beyond the end.
int byteAt(std::string_view text, int position);

// The DOS code for an errno value; `reading`/`writing` say what the failed call did (an I/O
// error reads as read fault 30, write fault 29, otherwise general failure 31).
std::int16_t dosErrorFromErrno(int errnoValue, bool reading = false, bool writing = false);

// The name as DOS is given it: up to the first zero byte, at most 79 characters. The
// directory of the running program is a host path that DOS never saw and does not count.
std::string dosName(std::string_view name);
// The host path that a name refers to, the same for every spelling of it: of the entries of
// its directory whose names differ from it only in ASCII case, the first in byte order (the
// upper-case spelling when it is there); as written when there is none. The running
// program's own path is taken as it is.
std::string resolveFileName(std::string_view name);
// True when nothing stands under the name (a link that points nowhere counts as nothing);
// false for a file that is there, readable or not.
bool fileIsAbsent(std::string_view name);

// ---- test hook ---------------------------------------------------------------------------

// Makes the next file operation of this kind (guarded or ordinary) fail as if the system
// call had set errno (for example EIO for a failing disk). One shot; cleared when it fires
// or when the run ends.
enum class FileOperation : std::uint8_t { open, read, seek };
void injectFileFault(FileOperation operation, int errnoValue);
// Called by replaceFileAtomically when the new copy is complete but has no name yet, and when
// it has its temporary name, just before the rename. An empty function removes the hook.
enum class ReplacementStep : std::uint8_t { written, named };
void onReplacementStep(std::function<void(ReplacementStep)> hook);

// ---- ordinary file access ----------------------------------------------------------------

// Reads text lines ended by CR LF (a lone CR or LF also ends a line). Reading past the end
// throws RuntimeError(errorCode::inputPastEnd).
class LineReader {
public:
    explicit LineReader(std::string_view name);  // RuntimeError when it cannot be opened
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    std::string readLine();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes text lines ended by CR LF. The file is replaced only by commit(): the lines go to a
// temporary file beside it, which is flushed to the disk and renamed over the old file, so
// the file on disk is always either the old one or the new one. Without commit() (or when
// commit fails, with RuntimeError) the old file stays as it was.
class LineWriter {
public:
    explicit LineWriter(std::string_view name);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void writeLine(std::string_view text);
    void commit();

private:
    std::string path_;
    std::string contents_;
    bool committed_ = false;
};

// Reads an existing file by bytes. Positions count from 1. Reads stop at the end of the file
// (a block read there is shorter); failures throw RuntimeError.
class ByteFile {
public:
    explicit ByteFile(std::string_view name);
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    std::int64_t length();
    std::string read(std::size_t count);  // at the current position
    std::string readAt(std::int64_t position, std::size_t count);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Replaces a whole file safely: the contents go to a temporary file beside it (with the old
// file's mode and owner), flushed, then renamed over it. Throws RuntimeError; the old file
// then stays. What is written is always a regular file in the name's own directory: a
// symbolic link under the name is replaced by the file (what it points at stays as it was),
// and a name that holds anything else but a regular file (a FIFO, a device, a directory) is
// refused with RuntimeError and left alone.
void replaceFileAtomically(std::string_view name, std::string_view contents);
// Removes what a killed replaceFileAtomically of this file left: in the file's directory,
// only regular files named as its temporary copies, never through a link, and none that a
// living writer still holds.
void removeStaleTemporaries(std::string_view name);
// Throws RuntimeError(errorCode::permissionDenied) unless the file and its directory may be
// written, that is unless replaceFileAtomically could replace it. A file with no write
// permission for anyone counts as marked read-only, for every user; a symbolic link is
// judged by its directory alone, as only the link is replaced.
void requireReplaceable(std::string_view name);

}  // namespace zarvoni
