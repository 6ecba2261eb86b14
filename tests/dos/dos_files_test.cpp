// The guarded DOS file operations and the ordinary file access on real files in a temporary
// directory: results and error codes, sharing modes between openers, names, hardware-class
// failures made by the test hook, and the safe replacement of files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/host.h"
#include "platform/errors.h"
#include "platform/run_state.h"
#include "tests/support/temp_files.h"

using namespace zarvoni;
using zarvoni::testing::entriesIn;
using zarvoni::testing::readAll;
using zarvoni::testing::TempDir;

namespace {

class DosFiles : public ::testing::Test {
protected:
    void TearDown() override { overrideRunningProgramPath(""); }
    RunScope run;
    TempDir dir;
};

struct Opened {
    std::int16_t handle = 0;
    std::int16_t error = 0;
};

Opened openFile(const std::string& name, int access, int sharing) {
    Opened o;
    fileOpen(name, access, sharing, o.handle, o.error);
    return o;
}

std::string digits(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

}  // namespace

// ---- reading -----------------------------------------------------------------------------

TEST_F(DosFiles, ReadOfMoreThanIsLeftGivesTheCountAndMinusOne) {
    const std::string name = dir.write("DATA.BIN", digits(400));
    Opened f = openFile(name, fileAccess::read, fileSharing::denyNone);
    ASSERT_EQ(f.error, 0);
    EXPECT_GE(f.handle, 5);
    fileSeek(f.handle, 101);  // 300 bytes left
    std::string buffer(512, 'x');
    std::int32_t count = 0;
    std::int16_t error = 0;
    fileRead(f.handle, buffer, count, error);
    EXPECT_EQ(count, 300);
    EXPECT_EQ(error, dosError::shortRead);
    EXPECT_EQ(buffer.substr(0, 300), digits(400).substr(100));

    std::string empty;
    fileRead(f.handle, empty, count, error);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(error, 0);
    fileClose(f.handle);
}

TEST_F(DosFiles, PositionOneIsTheFirstByte) {
    const std::string name = dir.write("DATA.BIN", "ABCDEF");
    Opened f = openFile(name, fileAccess::read, fileSharing::denyWrite);
    std::string buffer(2, '\0');
    std::int32_t count = 0;
    std::int16_t error = 0;
    fileRead(f.handle, buffer, count, error);  // moves the position on
    fileSeek(f.handle, 1);
    fileRead(f.handle, buffer, count, error);
    EXPECT_EQ(buffer, "AB");
    fileSeek(f.handle, 5);
    fileRead(f.handle, buffer, count, error);
    EXPECT_EQ(buffer, "EF");
    EXPECT_EQ(error, 0);
    fileClose(f.handle);
}

TEST_F(DosFiles, ByteAtCountsFromOne) {
    EXPECT_EQ(byteAt("AZ", 1), 'A');
    EXPECT_EQ(byteAt("AZ", 2), 'Z');
    EXPECT_EQ(byteAt("AZ", 3), -1);
    EXPECT_EQ(byteAt("\xFF", 1), 255);
    EXPECT_EQ(byteAt("", 1), -1);
}

TEST_F(DosFiles, SizeAndExistence) {
    const std::string name = dir.write("SIZED.BIN", digits(766));
    EXPECT_EQ(fileSize(name), 766);
    EXPECT_EQ(fileExists(name), -1);
    EXPECT_EQ(fileSize(dir.file("MISSING")), 0);
    EXPECT_EQ(fileExists(dir.file("MISSING")), 0);
    // A directory is not a file DOS would open.
    EXPECT_EQ(fileExists(dir.path()), 0);
    EXPECT_EQ(fileSize(dir.path()), 0);
}

TEST_F(DosFiles, OpenErrors) {
    dir.write("FILE.TXT", "x");
    struct Case {
        std::string name;
        int access, sharing;
        std::int16_t error;
    } cases[] = {
        {dir.file("MISSING.TXT"), fileAccess::read, fileSharing::denyNone, dosError::fileNotFound},
        {dir.file("NODIR/FILE.TXT"), fileAccess::read, fileSharing::denyNone, dosError::fileNotFound},
        {dir.file("FILE.TXT/X"), fileAccess::read, fileSharing::denyNone, dosError::pathNotFound},
        {dir.path(), fileAccess::read, fileSharing::denyNone, dosError::accessDenied},
        {dir.file("FILE.TXT"), 3, fileSharing::denyNone, dosError::invalidAccessCode},
        {dir.file("FILE.TXT"), fileAccess::read, 5, dosError::invalidAccessCode},
    };
    for (const auto& c : cases) {
        Opened f = openFile(c.name, c.access, c.sharing);
        EXPECT_EQ(f.error, c.error) << c.name;
        EXPECT_EQ(f.handle, 0) << c.name;
    }
}

TEST_F(DosFiles, CloseAndSeekOfAnUnknownHandleDoNothing) {
    fileClose(77);
    fileSeek(77, 1);
    std::string buffer(4, '\0');
    std::int32_t count = 9;
    std::int16_t error = 0;
    fileRead(77, buffer, count, error);
    EXPECT_EQ(error, dosError::invalidHandle);
    EXPECT_EQ(count, 0);
}

// ---- sharing -----------------------------------------------------------------------------

TEST_F(DosFiles, SharingModesBetweenOpeners) {
    const std::string name = dir.write("SHARED.DAT", "shared");
    using A = int;
    struct Case {
        A firstAccess;
        int firstSharing;
        A secondAccess;
        int secondSharing;
        std::int16_t error;
    } cases[] = {
        {fileAccess::read, fileSharing::denyWrite, fileAccess::read, fileSharing::denyNone, 0},
        {fileAccess::read, fileSharing::denyWrite, fileAccess::write, fileSharing::denyNone,
         dosError::sharingViolation},
        {fileAccess::write, fileSharing::denyNone, fileAccess::read, fileSharing::denyWrite,
         dosError::sharingViolation},
        {fileAccess::read, fileSharing::denyRead, fileAccess::read, fileSharing::denyNone, dosError::sharingViolation},
        {fileAccess::read, fileSharing::denyRead, fileAccess::write, fileSharing::denyNone, 0},
        {fileAccess::read, fileSharing::denyBoth, fileAccess::write, fileSharing::denyNone, dosError::sharingViolation},
        {fileAccess::read, fileSharing::denyNone, fileAccess::read, fileSharing::denyRead, dosError::sharingViolation},
        {fileAccess::readWrite, fileSharing::denyNone, fileAccess::readWrite, fileSharing::denyNone, 0},
        {fileAccess::read, fileSharing::compatibility, fileAccess::read, fileSharing::denyNone, 0},
    };
    for (const auto& c : cases) {
        Opened first = openFile(name, c.firstAccess, c.firstSharing);
        ASSERT_EQ(first.error, 0);
        Opened second = openFile(name, c.secondAccess, c.secondSharing);
        EXPECT_EQ(second.error, c.error) << "first " << c.firstAccess << "/" << c.firstSharing << ", second "
                                         << c.secondAccess << "/" << c.secondSharing;
        if (second.error == 0) fileClose(second.handle);
        fileClose(first.handle);
        // Once the first has closed, nothing stands in the way.
        Opened again = openFile(name, c.secondAccess, c.secondSharing);
        EXPECT_EQ(again.error, 0);
        fileClose(again.handle);
    }
}

TEST_F(DosFiles, FileOpenedElsewhereWithDenyReadIsReportedAbsent) {
    const std::string name = dir.write("LOCKED.DAT", "locked");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        alarm(20);  // never outlive a parent that failed
        Opened f = openFile(name, fileAccess::read, fileSharing::denyRead);
        char c = f.error == 0 ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);  // until the parent closes its end
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    // The other program ends when this test does, however it ends.
    struct Release {
        int fd;
        pid_t pid;
        ~Release() {
            if (fd >= 0) close(fd);
            int status = 0;
            if (pid > 0) waitpid(pid, &status, 0);
        }
        void now() {
            close(fd);
            fd = -1;
            int status = 0;
            waitpid(pid, &status, 0);
            pid = -1;
        }
    } other{release[1], child};
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(fileExists(name), 0);
    EXPECT_EQ(fileSize(name), 0);
    other.now();
    EXPECT_EQ(fileExists(name), -1);
    EXPECT_EQ(fileSize(name), 6);
}

// ---- hardware-class failures ---------------------------------------------------------------

TEST_F(DosFiles, HardwareErrorsBecomeCriticalErrorCodes) {
    // clang-format off
    struct Case {
        int errnoValue;
        bool reading, writing;
        std::int16_t code;
    } cases[] = {
        {EROFS, false, true, dosError::writeProtected},  {ENXIO, false, false, dosError::unknownUnit},
        {ENODEV, false, false, dosError::unknownUnit},   {ENOMEDIUM, false, false, dosError::driveNotReady},
        {EIO, true, false, dosError::readFault},         {EIO, false, true, dosError::writeFault},
        {EIO, false, false, dosError::generalFailure},   {EMEDIUMTYPE, false, false, dosError::unknownMedia},
        {ESPIPE, false, false, dosError::seekError},     {EUCLEAN, true, false, dosError::dataError},
        {ESTALE, false, false, dosError::generalFailure}, {ETIMEDOUT, false, false, dosError::driveNotReady},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::int16_t code = dosErrorFromErrno(c.errnoValue, c.reading, c.writing);
        EXPECT_EQ(code, c.code) << "errno " << c.errnoValue;
        EXPECT_GE(code, 19);
        EXPECT_LE(code, 31);
    }
    EXPECT_EQ(dosErrorFromErrno(ENOENT), dosError::fileNotFound);
    EXPECT_EQ(dosErrorFromErrno(EACCES), dosError::accessDenied);
    EXPECT_EQ(dosErrorFromErrno(EMFILE), dosError::tooManyOpenFiles);
}

TEST_F(DosFiles, FailingReadGivesAReadFaultAndTheProgramGoesOn) {
    const std::string name = dir.write("DISK.DAT", digits(100));
    Opened f = openFile(name, fileAccess::read, fileSharing::denyWrite);
    ASSERT_EQ(f.error, 0);
    injectFileFault(FileOperation::read, EIO);
    std::string buffer(10, '\0');
    std::int32_t count = 5;
    std::int16_t error = 0;
    fileRead(f.handle, buffer, count, error);
    EXPECT_EQ(error, dosError::readFault);
    EXPECT_EQ(count, 0);
    // The fault was one read's; the next one works.
    fileRead(f.handle, buffer, count, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(count, 10);
    fileClose(f.handle);
}

TEST_F(DosFiles, OpenWithTheDriveDoorOpenGivesDriveNotReady) {
    const std::string name = dir.write("A.DAT", "a");
    injectFileFault(FileOperation::open, ENOMEDIUM);
    Opened f = openFile(name, fileAccess::read, fileSharing::denyNone);
    EXPECT_EQ(f.error, dosError::driveNotReady);
    EXPECT_EQ(f.handle, 0);
    injectFileFault(FileOperation::open, EIO);
    EXPECT_EQ(fileExists(name), 0);
    EXPECT_EQ(fileExists(name), -1);
}

// ---- names -------------------------------------------------------------------------------

TEST_F(DosFiles, NamesDifferingOnlyInCaseFindTheFile) {
    dir.write("ZARVONI.O10", "icon");
    for (const char* asked : {"ZARVONI.O10", "ZARVONI.o10", "zarvoni.o10", "Zarvoni.O10"})
        EXPECT_EQ(fileSize(dir.file(asked)), 4) << asked;
    EXPECT_EQ(fileSize(dir.file("ZARVONI.O11")), 0);
}

// With several spellings in the directory every asker gets the same one, the first in byte
// order: the check and the loaders, which spell the names differently, read the same bytes.
TEST_F(DosFiles, EverySpellingResolvesToTheSameEntry) {
    struct Case {
        std::vector<std::string> present;
        std::string chosen;
    } cases[] = {
        {{"ZARVONI.OV1", "ZARVONI.ov1"}, "ZARVONI.OV1"},
        {{"ZARVONI.ov1", "zarvoni.ov1", "ZARVONI.OV1"}, "ZARVONI.OV1"},
        {{"zarvoni.ov1", "ZARVONI.ov1"}, "ZARVONI.ov1"},
        {{"zarvoni.OV1", "ZaRVONI.ov1"}, "ZaRVONI.ov1"},
    };
    for (const auto& c : cases) {
        TempDir here;
        for (const auto& name : c.present) here.write(name, name);
        for (const char* asked : {"ZARVONI.OV1", "ZARVONI.ov1", "zarvoni.ov1", "zArVoNi.Ov1"}) {
            EXPECT_EQ(resolveFileName(here.file(asked)), here.file(c.chosen)) << asked;
            std::int16_t handle = 0, error = 0;
            fileOpen(here.file(asked), fileAccess::read, fileSharing::denyNone, handle, error);
            std::string bytes(c.chosen.size(), '\0');
            std::int32_t count = 0;
            fileRead(handle, bytes, count, error);
            fileClose(handle);
            EXPECT_EQ(bytes, c.chosen) << asked;
            EXPECT_EQ(ByteFile(here.file(asked)).read(64), c.chosen) << asked;
        }
    }
    // The program's own file is the one that runs, even beside a spelling that sorts first.
    dir.write("zarvoni", "program");
    dir.write("ZARVONI", "decoy");
    overrideRunningProgramPath(dir.file("zarvoni"));
    EXPECT_EQ(ByteFile(dir.file("zarvoni")).read(64), "program");
}

TEST_F(DosFiles, ZeroByteEndsANameAndLongNamesAreCut) {
    overrideRunningProgramPath("/nowhere/zarvoni");
    EXPECT_EQ(dosName(std::string("ABC\0DEF", 7)), "ABC");
    EXPECT_EQ(dosName(std::string(100, 'x')), std::string(79, 'x'));
    EXPECT_EQ(dosName(std::string(79, 'x')), std::string(79, 'x'));

    // Relative to the program's own directory only the part DOS saw is limited.
    overrideRunningProgramPath(dir.file("zarvoni"));
    const std::string longName = std::string(79, 'n');
    dir.write(longName, "cut");
    EXPECT_EQ(dosName(dir.file(longName + "IGNORED")), dir.file(longName));
    EXPECT_EQ(fileSize(dir.file(longName + "IGNORED")), 3);
    EXPECT_EQ(fileSize(dir.file(longName) + std::string("\0IGNORED", 8)), 3);
}

// ---- ordinary access: lines ----------------------------------------------------------------

TEST_F(DosFiles, LineReaderReadsCrLfLinesAndRaisesPastTheEnd) {
    const std::string name = dir.write("LINES.TXT", "V4.0\r\n 100 \r\n\r\nlf only\nlast");
    LineReader in(name);
    for (const char* expected : {"V4.0", " 100 ", "", "lf only", "last"}) EXPECT_EQ(in.readLine(), expected);
    try {
        in.readLine();
        FAIL() << "read past the end";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::inputPastEnd);
    }
}

TEST_F(DosFiles, LineReaderStopsAtCtrlZAndCrossesItsBuffer) {
    const std::string longLine(10000, 'L');
    LineReader in(dir.write("LONG.TXT", longLine + "\r\nend\r\n\x1Agarbage\r\n"));
    EXPECT_EQ(in.readLine(), longLine);
    EXPECT_EQ(in.readLine(), "end");
    EXPECT_THROW(in.readLine(), RuntimeError);  // nothing after the Ctrl+Z
}

TEST_F(DosFiles, LineReaderOfAMissingFileRaisesFileNotFound) {
    try {
        LineReader in(dir.file("NONE.CFG"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::fileNotFound);
    }
}

TEST_F(DosFiles, LineWriterReplacesTheFileOnlyOnCommit) {
    const std::string name = dir.write("ZARVONI.CFG", "old\r\n");
    chmod(name.c_str(), 0640);
    {
        LineWriter out(name);
        out.writeLine("V4.0");
        out.writeLine(" 100 ");
        EXPECT_EQ(readAll(name), "old\r\n");  // nothing yet
        out.commit();
    }
    EXPECT_EQ(readAll(name), "V4.0\r\n 100 \r\n");
    struct stat st {};
    stat(name.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        LineWriter abandoned(name);
        abandoned.writeLine("never");
    }
    EXPECT_EQ(readAll(name), "V4.0\r\n 100 \r\n");
    EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left behind
}

TEST_F(DosFiles, LineWriterWritesToTheFileOfAnyCase) {
    const std::string name = dir.write("zarvoni.cfg", "old\r\n");
    LineWriter out(dir.file("ZARVONI.CFG"));
    out.writeLine("new");
    out.commit();
    EXPECT_EQ(readAll(name), "new\r\n");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST_F(DosFiles, FailedReplacementLeavesTheOldFile) {
    // A directory in the way: the rename over it fails, and nothing else changes.
    std::filesystem::create_directory(dir.file("ZARVONI.CFG"));
    dir.write("ZARVONI.CFG/inside", "kept");
    LineWriter out(dir.file("ZARVONI.CFG"));
    out.writeLine("new");
    EXPECT_THROW(out.commit(), RuntimeError);
    EXPECT_EQ(readAll(dir.file("ZARVONI.CFG/inside")), "kept");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    // A directory that does not exist.
    EXPECT_THROW(replaceFileAtomically(dir.file("NODIR/ZARVONI.CFG"), "x"), RuntimeError);
}

// What the program writes is a regular file in its own directory, whatever stood there.
TEST_F(DosFiles, ReplacementNeverWritesThroughALinkNorIntoAnythingButAFile) {
    TempDir outside;
    mode_t mask = umask(022);
    const mode_t fresh = 0666 & ~022;
    enum class Kind : std::uint8_t { file, fifo, device, directory, missing };
    auto make = [&](Kind kind, const std::string& path) {
        switch (kind) {
            case Kind::file: std::ofstream(path) << "theirs"; return chmod(path.c_str(), 0666) == 0;
            case Kind::fifo: return mkfifo(path.c_str(), 0666) == 0;
            case Kind::device: return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            case Kind::directory: return mkdir(path.c_str(), 0777) == 0;
            case Kind::missing: return true;
        }
        return false;
    };
    auto typeOf = [](const std::string& path) -> mode_t {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    };
    // clang-format off
    struct Case {
        const char* what;
        Kind kind;
    } cases[] = {
        {"a file elsewhere", Kind::file},    {"a FIFO", Kind::fifo},        {"a device node", Kind::device},
        {"a directory", Kind::directory},    {"nothing (dangling)", Kind::missing},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = outside.file(std::string("T") + std::to_string(static_cast<int>(c.kind)));
        if (!make(c.kind, target)) {
            std::printf("[  NOTE    ] cannot make %s here (%s): case left out\n", c.what, std::strerror(errno));
            continue;
        }
        const mode_t targetType = typeOf(target);
        const std::string name = dir.file("ZARVONI.CFG");
        ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
        EXPECT_NO_THROW(requireReplaceable(name));
        LineWriter out(name);
        out.writeLine("new");
        ASSERT_NO_THROW(out.commit());
        // The link became a regular file of a fresh file's mode; its target is as it was.
        EXPECT_EQ(typeOf(name), S_IFREG | fresh);
        EXPECT_EQ(readAll(name), "new\r\n");
        EXPECT_EQ(typeOf(target), targetType);
        if (c.kind == Kind::file) EXPECT_EQ(readAll(target), "theirs");
        EXPECT_EQ(entriesIn(dir.path()), 1u);
        unlink(name.c_str());

        // The same things standing under the name itself are never written nor replaced.
        if (c.kind == Kind::file || c.kind == Kind::missing) continue;
        ASSERT_TRUE(make(c.kind, name));
        const mode_t ownType = typeOf(name);
        EXPECT_THROW(requireReplaceable(name), RuntimeError);
        EXPECT_THROW(replaceFileAtomically(name, "new"), RuntimeError);
        EXPECT_EQ(typeOf(name), ownType);
        EXPECT_EQ(entriesIn(dir.path()), 1u);
        std::filesystem::remove(name);
    }
    umask(mask);
}

// A writer killed at each step of a replacement: the old file stays whole, and what the kill
// left is gone at the next cleanup; a living writer's copy and everything that is not the
// file's own stale copy are left alone.
TEST_F(DosFiles, AKilledReplacementLeavesTheOldFileAndNothingThatStays) {
    const std::string name = dir.write("ZARVONI.CFG", "old");
    TempDir outside;
    const std::string theirs = outside.write("THEIRS", "theirs");
    // Names a cleanup must not touch: a link, a FIFO and a directory under temporary names,
    // and regular files that are not this file's copies.
    ASSERT_EQ(symlink(theirs.c_str(), dir.file(".ZARVONI.CFG.Link01").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file(".ZARVONI.CFG.Fifo01").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file(".ZARVONI.CFG.Dir001").c_str(), 0700), 0);
    dir.write(".ZARVONI.OVL.Other1", "x");
    dir.write(".ZARVONI.CFG.TooLong1", "x");
    dir.write("ZARVONI.CFG.Plain1", "x");
    const std::size_t kept = entriesIn(dir.path());

    // Runs a replacement in a child that the hook stops at `step`: killed, or held until the
    // returned descriptor is closed.
    auto writer = [&](ReplacementStep step, bool kill, int& release) {
        int fds[2], ready[2];
        if (pipe(fds) != 0 || pipe(ready) != 0) return pid_t{-1};
        pid_t child = fork();
        if (child == 0) {
            alarm(20);
            close(fds[1]);
            onReplacementStep([&](ReplacementStep now) {
                if (now != step) return;
                if (kill) raise(SIGKILL);
                char c = 'r';
                (void)!write(ready[1], &c, 1);
                (void)!read(fds[0], &c, 1);
            });
            replaceFileAtomically(name, "new");
            _exit(0);
        }
        close(fds[0]);
        close(ready[1]);
        char c = 0;
        if (!kill) (void)!read(ready[0], &c, 1);
        close(ready[0]);
        release = fds[1];
        return child;
    };
    for (ReplacementStep step : {ReplacementStep::written, ReplacementStep::named}) {
        SCOPED_TRACE(static_cast<int>(step));
        int release = -1;
        pid_t child = writer(step, true, release);
        ASSERT_GT(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        close(release);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(readAll(name), "old");
        // An unnamed copy dies with its writer; a named one is left for the cleanup.
        EXPECT_EQ(entriesIn(dir.path()), kept + (step == ReplacementStep::named ? 1 : 0));
        removeStaleTemporaries(dir.file("zarvoni.cfg"));
        EXPECT_EQ(entriesIn(dir.path()), kept);
    }
    EXPECT_EQ(readAll(theirs), "theirs");

    // A copy whose writer lives is not stale.
    int release = -1;
    pid_t child = writer(ReplacementStep::named, false, release);
    ASSERT_GT(child, 0);
    removeStaleTemporaries(name);
    EXPECT_EQ(entriesIn(dir.path()), kept + 1);
    close(release);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readAll(name), "new");
    EXPECT_EQ(entriesIn(dir.path()), kept);
}

TEST_F(DosFiles, ReplacementKeepsTheModeAndTheOwnerExactly) {
    const bool root = geteuid() == 0;
    if (!root) std::printf("[  NOTE    ] not root: files of another owner left out\n");
    struct Case {
        mode_t mode;
        uid_t uid;
        gid_t gid;
    } cases[] = {
        {0640, 0, 0}, {02755, 0, 0}, {04755, 0, 0}, {06750, 0, 0}, {02755, 1, 1}, {06755, 2, 1}, {0444, 1, 2},
    };
    for (const auto& c : cases) {
        const bool foreign = c.uid != 0 || c.gid != 0;
        if (foreign && !root) continue;
        SCOPED_TRACE(::testing::Message() << std::oct << c.mode << " " << c.uid << ":" << c.gid);
        const std::string name = dir.write("PROGRAM", "old");
        const uid_t uid = foreign ? c.uid : geteuid();
        const gid_t gid = foreign ? c.gid : getegid();
        ASSERT_EQ(chown(name.c_str(), uid, gid), 0);
        ASSERT_EQ(chmod(name.c_str(), c.mode), 0);
        replaceFileAtomically(name, "new");
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(readAll(name), "new");
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        unlink(name.c_str());
    }
}

// ---- ordinary access: bytes ----------------------------------------------------------------

TEST_F(DosFiles, ByteFileReadsAtPositions) {
    const std::string name = dir.write("BYTES.BIN", "0123456789");
    ByteFile f(name);
    EXPECT_EQ(f.length(), 10);
    EXPECT_EQ(f.read(3), "012");
    EXPECT_EQ(f.read(3), "345");
    EXPECT_EQ(f.readAt(1, 2), "01");
    EXPECT_EQ(f.readAt(9, 5), "89");  // shorter at the end
    EXPECT_EQ(f.readAt(1, 10), "0123456789");
    EXPECT_THROW(f.readAt(0, 1), RuntimeError);
}

TEST_F(DosFiles, ByteFileErrorsAreRuntimeErrors) {
    struct Case {
        std::string name;
        int code;
    } cases[] = {
        {dir.file("MISSING.BIN"), errorCode::fileNotFound},
        {dir.file("MISSING.BIN/X"), errorCode::fileNotFound},
        {dir.path(), errorCode::pathFileAccess},
    };
    for (const auto& c : cases) {
        try {
            ByteFile f(c.name);
            ADD_FAILURE() << c.name;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.code(), c.code) << c.name;
        }
    }
    const std::string name = dir.write("IO.BIN", "abc");
    ByteFile f(name);
    injectFileFault(FileOperation::read, EIO);
    try {
        f.read(3);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::deviceIo);
    }
}

TEST_F(DosFiles, AFileWithoutWritePermissionIsNotReplaceable) {
    const std::string name = dir.write("PROGRAM", "bytes");
    EXPECT_NO_THROW(requireReplaceable(name));
    chmod(name.c_str(), 0555);
    try {
        requireReplaceable(name);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::permissionDenied);
    }
}
