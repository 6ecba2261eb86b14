#include "dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "dos/host.h"
#include "platform/whole_file.h"
#include "platform/errors.h"
#include "platform/run_state.h"

namespace zarvoni {

namespace {

// DOS copied every name into an 80-byte buffer: 79 characters and the terminating zero.
constexpr std::size_t kDosNameLimit = 79;

// ---- injected faults ---------------------------------------------------------------------

struct PendingFaults {
    std::array<int, 3> errors{};
};
std::array<int, 3>& pendingFaults() { return runState<PendingFaults>().errors; }

int takeFault(FileOperation operation) {
    int& slot = pendingFaults()[static_cast<std::size_t>(operation)];
    int e = slot;
    slot = 0;
    return e;
}

// ---- sharing modes -----------------------------------------------------------------------
//
// Every opener holds shared advisory locks (open file description locks, so two openers in
// one process count as two) on four bytes far beyond any real data: one byte per access it
// has and per access it denies. A new opener looks for locks of the others on the bytes it
// conflicts with. A whole-file flock around the look and the taking keeps two openers from
// passing each other.

constexpr off_t kLockBase = std::numeric_limits<off_t>::max() - 16;
enum LockByte : int { hasRead = 0, hasWrite = 1, deniesRead = 2, deniesWrite = 3 };

bool othersHold(int fd, LockByte which) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLockBase + which;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;  // no locks on this file system
    return probe.l_type != F_UNLCK;
}

bool take(int fd, LockByte which) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + which;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    return errno != EAGAIN && errno != EACCES;  // unsupported here: nothing to honour
}

// The gate is brief; an outsider that keeps a flock on the file only costs the gate.
bool enterGate(int fd) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Returns 0 or sharingViolation.
std::int16_t claimSharing(int lockFd, int access, int sharing) {
    const bool reads = access != fileAccess::write;
    const bool writes = access != fileAccess::read;
    // Compatibility mode is taken as deny none: the program never mixes it with the others.
    // kept on purpose: NOT-BUGS.md, «Sharing modes by advisory locks; system errors as DOS codes»
    const bool denyRead = sharing == fileSharing::denyBoth || sharing == fileSharing::denyRead;
    const bool denyWrite = sharing == fileSharing::denyBoth || sharing == fileSharing::denyWrite;

    const bool gated = enterGate(lockFd);
    std::int16_t result = dosError::none;
    if ((reads && othersHold(lockFd, deniesRead)) || (writes && othersHold(lockFd, deniesWrite)) ||
        (denyRead && othersHold(lockFd, hasRead)) || (denyWrite && othersHold(lockFd, hasWrite))) {
        result = dosError::sharingViolation;
    } else if ((reads && !take(lockFd, hasRead)) || (writes && !take(lockFd, hasWrite)) ||
               (denyRead && !take(lockFd, deniesRead)) || (denyWrite && !take(lockFd, deniesWrite))) {
        result = dosError::sharingViolation;
    }
    if (gated) flock(lockFd, LOCK_UN);
    return result;
}

// ---- handles -----------------------------------------------------------------------------

struct OpenFile {
    int fd = -1;
    int lockFd = -1;  // -1, fd itself, or a read-only descriptor that holds the locks
};

// DOS hands out the handles after its five standard ones.
constexpr std::int16_t kFirstHandle = 5;
void closeFile(OpenFile& f) {
    if (f.lockFd >= 0 && f.lockFd != f.fd) close(f.lockFd);
    if (f.fd >= 0) close(f.fd);
    f = OpenFile{};
}

// What the run has open; a run that ends with files open closes them, as DOS does at exit.
struct OpenFiles {
    std::map<std::int16_t, OpenFile> byHandle;
    OpenFiles() = default;
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;
    ~OpenFiles() {
        for (auto& [handle, file] : byHandle) closeFile(file);
    }
};
std::map<std::int16_t, OpenFile>& openFiles() { return runState<OpenFiles>().byHandle; }

// Opens a regular file; anything else (a directory, a device, a pipe) is refused as DOS
// refuses to open a directory.
int openRegular(const std::string& path, int flags, int& err) {
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    err = 0;
    return fd;
}

std::int16_t openGuarded(std::string_view name, int access, int sharing, OpenFile& out) {
    out = OpenFile{};
    if (access < fileAccess::read || access > fileAccess::readWrite || sharing < fileSharing::compatibility ||
        sharing > fileSharing::denyNone)
        return dosError::invalidAccessCode;
    if (int e = takeFault(FileOperation::open)) return dosErrorFromErrno(e);
    const std::string path = resolveFileName(dosName(name));
    const int flags = access == fileAccess::read ? O_RDONLY : access == fileAccess::write ? O_WRONLY : O_RDWR;
    int err = 0;
    OpenFile f;
    f.fd = openRegular(path, flags, err);
    if (f.fd < 0) return dosErrorFromErrno(err);
    f.lockFd = access == fileAccess::write ? open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK) : f.fd;
    if (f.lockFd >= 0) {
        if (std::int16_t e = claimSharing(f.lockFd, access, sharing)) {
            closeFile(f);
            return e;
        }
    }
    out = f;
    return dosError::none;
}

std::string programDirectoryPrefix() {
    std::string p = getProgramDirectory();
    std::size_t k = p.find_last_of('/');
    return k == std::string::npos ? std::string() : p.substr(0, k + 1);
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// ---- errors of the ordinary access -------------------------------------------------------

int runtimeCodeFromErrno(int e) {
    switch (e) {
        case ENOENT: return errorCode::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return errorCode::pathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY: return errorCode::permissionDenied;
        case ENOSPC:
        case EDQUOT: return errorCode::diskFull;
        case ENOMEM: return errorCode::outOfMemory;
        case EISDIR: return errorCode::pathFileAccess;
        default: break;
    }
    std::int16_t dos = dosErrorFromErrno(e);
    return dos >= dosError::writeProtected && dos <= dosError::generalFailure ? errorCode::deviceIo
                                                                              : errorCode::pathFileAccess;
}

[[noreturn]] void throwFileError(int e, const std::string& what, const std::string& path) {
    throw RuntimeError(runtimeCodeFromErrno(e), what + " " + path + ": " + std::strerror(e));
}

// Reads up to n bytes (fewer only at the end of the file); -1 with errno on failure.
ssize_t readUpTo(int fd, char* p, std::size_t n, off_t at = -1) {
    if (int e = takeFault(FileOperation::read)) {
        errno = e;
        return -1;
    }
    std::size_t done = 0;
    while (done < n) {
        ssize_t r =
            at < 0 ? read(fd, p + done, n - done) : pread(fd, p + done, n - done, at + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

int openOrdinary(std::string_view name, int flags, std::string& path) {
    path = resolveFileName(dosName(name));
    if (int e = takeFault(FileOperation::open)) throwFileError(e, "cannot open", path);
    int err = 0;
    int fd = openRegular(path, flags, err);
    if (fd < 0) throwFileError(err, "cannot open", path);
    return fd;
}

}  // namespace

// ---- names -------------------------------------------------------------------------------

std::string dosName(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    const std::string prefix = programDirectoryPrefix();
    std::size_t kept = 0;
    // kept on purpose: NOT-BUGS.md, «The program's own directory does not count against the 79 characters»
    if (!prefix.empty() && name.substr(0, prefix.size()) == prefix) kept = prefix.size();
    return std::string(name.substr(0, kept + std::min(name.size() - kept, kDosNameLimit)));
}

std::string resolveFileName(std::string_view name) {
    std::string path = hostPathOf(std::string(name));
    // The program's own file is the one the system started, whatever stands beside it.
    if (path.empty() || path == runningProgramPath()) return path;
    std::size_t k = path.find_last_of('/');
    const std::string dir = k == std::string::npos ? std::string(".") : path.substr(0, k == 0 ? 1 : k);
    const std::string base = k == std::string::npos ? path : path.substr(k + 1);
    if (base.empty()) return path;
    // Every spelling of a name gives the same file: of the entries that differ from it only
    // in ASCII case, the first in byte order, which is the upper-case spelling when there is
    // one. So the data-file check and the loaders, which spell the names differently, read
    // the same bytes.
    // kept on purpose: NOT-BUGS.md, «The program directory and file names follow Linux»
    // The upper-case spelling is looked up first, so a directory is read only when it is missing.
    std::string upper = base;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::string upperPath = k == std::string::npos ? upper : path.substr(0, k + 1) + upper;
    struct stat st {};
    if (lstat(upperPath.c_str(), &st) == 0) return upperPath;
    DIR* d = opendir(dir.c_str());
    if (!d) return path;
    std::string first;
    while (dirent* e = readdir(d))
        if (sameIgnoringAsciiCase(e->d_name, base) && (first.empty() || std::string_view(e->d_name) < first))
            first = e->d_name;
    closedir(d);
    if (first.empty()) return path;
    return k == std::string::npos ? first : path.substr(0, k + 1) + first;
}

bool fileIsAbsent(std::string_view name) {
    struct stat st {};
    return stat(resolveFileName(dosName(name)).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// ---- errors ------------------------------------------------------------------------------

std::int16_t dosErrorFromErrno(int e, bool reading, bool writing) {
    switch (e) {
        case 0: return dosError::none;
        case ENOENT: return dosError::fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return dosError::pathNotFound;
        case EMFILE:
        case ENFILE: return dosError::tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
        case EEXIST: return dosError::accessDenied;
        case EBADF: return dosError::invalidHandle;
        case ENOMEM: return dosError::insufficientMemory;
        case EINVAL: return dosError::invalidFunction;
        case EAGAIN: return dosError::lockViolation;
        case ENOSPC:
        case EDQUOT: return dosError::diskFull;
        // kept on purpose: NOT-BUGS.md, «Sharing modes by advisory locks; system errors as DOS codes»
        // The hardware class: what DOS would have passed to its critical-error handler.
        case EROFS: return dosError::writeProtected;
        case ENXIO:
        case ENODEV: return dosError::unknownUnit;
        case ENOMEDIUM:
        case ETIMEDOUT: return dosError::driveNotReady;
        case EBADMSG:
        case EUCLEAN: return dosError::dataError;
        case ESPIPE: return dosError::seekError;
        case EMEDIUMTYPE: return dosError::unknownMedia;
        case EIO: return reading ? dosError::readFault : writing ? dosError::writeFault : dosError::generalFailure;
        default: return dosError::generalFailure;  // unknown trouble below us: never a prompt
    }
}

// ---- guarded operations ------------------------------------------------------------------

std::int16_t fileExists(std::string_view name) {
    OpenFile f;
    if (openGuarded(name, fileAccess::read, fileSharing::denyNone, f) != dosError::none) return 0;
    closeFile(f);
    return -1;
}

void fileOpen(std::string_view name, int access, int sharing, std::int16_t& handle, std::int16_t& error) {
    handle = 0;
    OpenFile f;
    error = openGuarded(name, access, sharing, f);
    if (error != dosError::none) return;
    std::int16_t h = kFirstHandle;
    while (openFiles().count(h)) ++h;
    if (h < kFirstHandle) {  // wrapped: every handle is taken
        closeFile(f);
        error = dosError::tooManyOpenFiles;
        return;
    }
    openFiles()[h] = f;
    handle = h;
}

std::int32_t fileSize(std::string_view name) {
    OpenFile f;
    if (openGuarded(name, fileAccess::read, fileSharing::denyNone, f) != dosError::none) return 0;
    struct stat st {};
    std::int64_t size = fstat(f.fd, &st) == 0 ? st.st_size : 0;
    closeFile(f);
    return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

void fileSeek(std::int16_t handle, std::int32_t position) {
    auto it = openFiles().find(handle);
    if (it == openFiles().end() || takeFault(FileOperation::seek)) return;
    lseek(it->second.fd, static_cast<off_t>(position) - 1, SEEK_SET);
}

void fileRead(std::int16_t handle, std::string& buffer, std::int32_t& count, std::int16_t& error) {
    count = 0;
    auto it = openFiles().find(handle);
    if (it == openFiles().end()) {
        error = dosError::invalidHandle;
        return;
    }
    if (buffer.empty()) {
        error = dosError::none;
        return;
    }
    ssize_t got = readUpTo(it->second.fd, buffer.data(), buffer.size());
    if (got < 0) {
        error = dosErrorFromErrno(errno, true, false);
        return;
    }
    count = static_cast<std::int32_t>(got);
    error = static_cast<std::size_t>(got) == buffer.size() ? dosError::none : dosError::shortRead;
}

void fileClose(std::int16_t handle) {
    auto it = openFiles().find(handle);
    if (it == openFiles().end()) return;
    closeFile(it->second);
    openFiles().erase(it);
}

int byteAt(std::string_view text, int position) {
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return -1;
    return static_cast<unsigned char>(text[static_cast<std::size_t>(position) - 1]);
}

void injectFileFault(FileOperation operation, int errnoValue) {
    pendingFaults()[static_cast<std::size_t>(operation)] = errnoValue;
}

// ---- line reader -------------------------------------------------------------------------

struct LineReader::Impl {
    int fd = -1;
    std::string path;
    std::string buffer;
    std::size_t pos = 0;
    bool endOfFile = false;

    // True when a byte is waiting at pos.
    bool fill() {
        if (pos < buffer.size()) return true;
        if (endOfFile) return false;
        buffer.resize(4096);
        pos = 0;
        ssize_t got = readUpTo(fd, buffer.data(), buffer.size());
        if (got < 0) {
            buffer.clear();
            throwFileError(errno, "cannot read", path);
        }
        buffer.resize(static_cast<std::size_t>(got));
        // Ctrl+Z ends a DOS text file.
        // kept on purpose: NOT-BUGS.md, «Text lines may end in a lone LF or CR»
        if (std::size_t z = buffer.find('\x1A'); z != std::string::npos) {
            buffer.resize(z);
            endOfFile = true;
        }
        if (got == 0) endOfFile = true;
        return pos < buffer.size();
    }
};

LineReader::LineReader(std::string_view name) : impl_(std::make_unique<Impl>()) {
    impl_->fd = openOrdinary(name, O_RDONLY, impl_->path);
}

LineReader::~LineReader() {
    if (impl_->fd >= 0) close(impl_->fd);
}

std::string LineReader::readLine() {
    if (!impl_->fill()) throw RuntimeError(errorCode::inputPastEnd, "input past the end of " + impl_->path);
    std::string line;
    while (impl_->fill()) {
        char c = impl_->buffer[impl_->pos++];
        if (c == '\n') break;
        // kept on purpose: NOT-BUGS.md, «Text lines may end in a lone LF or CR»
        if (c == '\r') {
            if (impl_->fill() && impl_->buffer[impl_->pos] == '\n') ++impl_->pos;
            break;
        }
        line += c;
    }
    return line;
}

// ---- line writer -------------------------------------------------------------------------

LineWriter::LineWriter(std::string_view name) : path_(resolveFileName(dosName(name))) {}

LineWriter::~LineWriter() = default;

void LineWriter::writeLine(std::string_view text) {
    contents_.append(text);
    contents_.append("\r\n");
}

void LineWriter::commit() {
    if (committed_) return;
    replaceFileAtomically(path_, contents_);
    committed_ = true;
}

// ---- byte access -------------------------------------------------------------------------

ByteFile::ByteFile(std::string_view name) { fd_ = openOrdinary(name, O_RDONLY, path_); }

ByteFile::~ByteFile() {
    if (fd_ >= 0) close(fd_);
}

std::int64_t ByteFile::length() {
    struct stat st {};
    if (fstat(fd_, &st) != 0) throwFileError(errno, "cannot stat", path_);
    return st.st_size;
}

std::string ByteFile::read(std::size_t count) {
    std::string bytes(count, '\0');
    ssize_t got = readUpTo(fd_, bytes.data(), count);
    if (got < 0) throwFileError(errno, "cannot read", path_);
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

std::string ByteFile::readAt(std::int64_t position, std::size_t count) {
    if (position < 1) throw invalidArgument("file position below 1");
    if (lseek(fd_, static_cast<off_t>(position - 1), SEEK_SET) < 0) throwFileError(errno, "cannot seek in", path_);
    return read(count);
}

// ---- whole-file replacement ---------------------------------------------------------------

namespace {

// What stands under a name that is about to be replaced, by the rule of the host's whole
// files (platform/whole_file.h): a regular file is replaced as itself (keeping its mode and
// owner), a link by a file of its own, and nothing else is ever written.
struct Replaced {
    bool keepsMode = false;
    struct stat old {};
};

// kept on purpose: NOT-BUGS.md, «Files are written only as regular files in their own directory»
Replaced replacedOrThrow(const std::string& path) {
    Replaced r;
    switch (replacedEntry(path, r.old)) {
        case ReplacedEntry::unknown: throwFileError(errno, "cannot replace", path);
        case ReplacedEntry::directory:
        case ReplacedEntry::other: throw RuntimeError(errorCode::pathFileAccess, "not a regular file: " + path);
        case ReplacedEntry::file: r.keepsMode = true; break;
        case ReplacedEntry::nothing:
        case ReplacedEntry::link: break;
    }
    return r;
}

}  // namespace

namespace {

struct ReplacementHook {
    std::function<void(ReplacementStep)> hook;
};
std::function<void(ReplacementStep)>& replacementHook() { return runState<ReplacementHook>().hook; }

void reachReplacementStep(ReplacementStep step) {
    if (replacementHook()) replacementHook()(step);
}

// A temporary file's name: "." + the replaced file's name + "." + six letters or digits.
constexpr std::size_t kTemporarySuffix = 6;

bool isTemporaryOf(std::string_view entry, std::string_view base) {
    if (entry.size() != base.size() + 2 + kTemporarySuffix || entry[0] != '.' || entry[base.size() + 1] != '.')
        return false;
    if (!sameIgnoringAsciiCase(entry.substr(1, base.size()), base)) return false;
    for (char c : entry.substr(base.size() + 2))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string temporaryName(const std::string& dir, const std::string& base) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(getpid())};
    std::string name = dir + "/." + base + ".";
    for (std::size_t i = 0; i < kTemporarySuffix; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

bool sameFile(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return fstat(fd, &a) == 0 && lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The new copy is written unnamed where the file system allows (O_TMPFILE): a write killed
// half-way then leaves nothing behind. It gets its name only just before the rename, and a
// named copy is locked by its writer for as long as the writer lives, so that the next start
// can tell a stale one (see removeStaleTemporaries) from one being written.
// kept on purpose: NOT-BUGS.md, «No temporary copy outlives its writer for long»
class Temporary {
public:
    Temporary(const std::string& dir, const std::string& base) : dir_(dir), base_(base) {
        fd_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            flock(fd_, LOCK_EX);
            return;
        }
        // A named one from the start; the name must still be ours once it is locked.
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = temporaryName(dir, base);
            fd_ = open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0) {
                if (errno == EEXIST) continue;
                name_.clear();
                return;
            }
            flock(fd_, LOCK_EX);
            if (sameFile(fd_, name_)) return;
            close(fd_);
            fd_ = -1;
        }
        name_.clear();
        errno = EEXIST;
    }
    ~Temporary() {
        if (!name_.empty()) unlink(name_.c_str());
        if (fd_ >= 0) close(fd_);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    // Gives an unnamed copy its name; 0 or an errno value.
    int name() {
        if (!name_.empty()) return 0;
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = temporaryName(dir_, base_);
            // Through /proc for everyone; without /proc, directly, which only root may.
            int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) linked = linkat(fd_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
            if (linked == 0) {
                name_ = candidate;
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    // Renames the copy over path; 0 or an errno value. The lock goes with the descriptor.
    int renameOver(const std::string& path) {
        if (rename(name_.c_str(), path.c_str()) != 0) return errno;
        name_.clear();
        return 0;
    }

private:
    std::string dir_, base_, name_;
    int fd_ = -1;
};

}  // namespace

void replaceFileAtomically(std::string_view name, std::string_view contents) {
    const std::string path = resolveFileName(dosName(name));
    const Replaced entry = replacedOrThrow(path);
    const mode_t mode = WholeFileMode::asCreated(0666).orKept().bitsFor(entry.keepsMode ? &entry.old : nullptr);

    const std::string dir = folderOf(path);
    const std::string base = path.substr(path.find_last_of('/') + 1);
    Temporary temp(dir, base);
    if (temp.fd() < 0) throwFileError(errno, "cannot create a file beside", path);
    if (!writeEveryByte(temp.fd(), contents.data(), contents.size()))
        throwFileError(errno, "cannot write a new copy of", path);
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    // kept on purpose: NOT-BUGS.md, «A replaced file keeps its mode exactly, set-group-ID and set-user-ID bits included»
    if (entry.keepsMode && (entry.old.st_uid != geteuid() || entry.old.st_gid != getegid()))
        (void)!fchown(temp.fd(), entry.old.st_uid, entry.old.st_gid);  // only root can, and only root needs to
    if (fchmod(temp.fd(), mode) != 0) throwFileError(errno, "cannot set the mode of a new copy of", path);
    if (fsync(temp.fd()) != 0) throwFileError(errno, "cannot flush a new copy of", path);
    reachReplacementStep(ReplacementStep::written);
    if (int e = temp.name()) throwFileError(e, "cannot name a new copy of", path);
    reachReplacementStep(ReplacementStep::named);
    // rename replaces the name itself: a link there is not followed.
    // kept on purpose: NOT-BUGS.md, «Files are written only as regular files in their own directory»
    if (int e = temp.renameOver(path)) throwFileError(e, "cannot replace", path);
    // The rename itself is on the disk only when the directory is.
    syncDirectory(dir);
    fileReplaced();
}

void removeStaleTemporaries(std::string_view name) {
    const std::string path = resolveFileName(dosName(name));
    const std::string dir = folderOf(path);
    const std::string base = path.substr(path.find_last_of('/') + 1);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const int dirFd = dirfd(d);
    while (dirent* e = readdir(d)) {
        if (!isTemporaryOf(e->d_name, base)) continue;
        // Only a regular file, opened without following a link, and only when no living
        // writer holds its lock.
        // kept on purpose: NOT-BUGS.md, «No temporary copy outlives its writer for long»
        int fd = openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {
        }, now{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            unlinkat(dirFd, e->d_name, 0);
        close(fd);
    }
    closedir(d);
}

void onReplacementStep(std::function<void(ReplacementStep)> hook) { replacementHook() = std::move(hook); }

void requireReplaceable(std::string_view name) {
    const std::string path = resolveFileName(dosName(name));
    const Replaced entry = replacedOrThrow(path);
    // A file without any write permission is marked read-only, as DOS's attribute, even for
    // the one user whom the permissions do not stop. A link has no mark of its own: it is
    // replaced, never written through.
    // kept on purpose: NOT-BUGS.md, «The self-check writes a copy and renames it over the program»
    const bool markedReadOnly = entry.keepsMode && (entry.old.st_mode & 0222) == 0;
    if (markedReadOnly || (entry.keepsMode && access(path.c_str(), W_OK) != 0) ||
        access(folderOf(path).c_str(), W_OK | X_OK) != 0)
        throw RuntimeError(errorCode::permissionDenied, "cannot write " + path);
}

}  // namespace zarvoni
