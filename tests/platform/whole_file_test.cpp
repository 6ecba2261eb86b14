// The host-file writer: the target is the old file or the whole new one, a link there is
// replaced and never followed, a failure leaves nothing behind, and the mode rules.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_files.h"

namespace {

using zarvoni::WholeFileMode;
using zarvoni::writeWholeFile;
using zarvoni::testing::entriesIn;
using zarvoni::testing::readAll;
using zarvoni::testing::TempDir;

// lstat describes a link itself instead of what it points at. The mask 07777 drops the file-type
// bits and keeps the permission, set-id and sticky bits. A path that cannot be looked at gives 0,
// which equals no expected mode in the table.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(WholeFile, ModeIsTheCallersOrKeptFromTheReplacedFile) {
    struct Case {
        const char* what;
        mode_t existing;  // 0: no file there yet
        WholeFileMode mode;
        mode_t expected;
    };
    // Under umask 027, so that "less the umask" shows.
    const Case cases[] = {
        {"a new file, less the umask", 0, WholeFileMode::asCreated(0666), 0640},
        {"a new file, exactly", 0, WholeFileMode::exactly(0644), 0644},
        {"a new file where the mode would be kept", 0, WholeFileMode::asCreated(0755).orKept(), 0750},
        {"a replaced file's own mode kept", 0701, WholeFileMode::asCreated(0755).orKept(), 0701},
        {"a replaced file's mode not kept unless asked", 0600, WholeFileMode::exactly(0644), 0644},
        {"a replaced file given the caller's mode less the umask", 0777, WholeFileMode::asCreated(0666), 0640},
    };
    // The umask belongs to the whole process, so the old one is kept for the end of the test. 027
    // clears the group's write bit and all bits of others: 0666 becomes 0640 and 0755 becomes
    // 0750.
    const mode_t before = umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("out.txt");
        if (c.existing) {
            dir.write("out.txt", "the old text");
            // chmod ignores the umask, so the old file has exactly the listed mode however it was
            // created.
            ASSERT_EQ(chmod(path.c_str(), c.existing), 0);
        }
        EXPECT_EQ(writeWholeFile(path, "the new text", c.mode), "");
        EXPECT_EQ(readAll(path), "the new text");
        EXPECT_EQ(modeOf(path), c.expected);
        EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary left
    }
    umask(before);
}

TEST(WholeFile, LinkAtTheTargetIsReplacedAndWhatItPointsAtLeftAlone) {
    TempDir dir;
    const std::string pointee = dir.write("pointee.txt", "not to be touched");
    const std::string path = dir.file("out.txt");
    ASSERT_EQ(symlink(pointee.c_str(), path.c_str()), 0);
    EXPECT_EQ(writeWholeFile(path, "", WholeFileMode::asCreated(0666).orKept()), "");  // empty: a whole file too
    struct stat st {};
    // stat would follow a link still in place and report a regular file, so only lstat can show
    // that the link is gone.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readAll(path), "");
    EXPECT_EQ(readAll(pointee), "not to be touched");
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST(WholeFile, FailureLeavesTheOldFileWholeAndNoTemporary) {
    struct Case {
        const char* what;
        // Runs inside the loop, after the signal and limit set-up; it may change the folder's mode
        // or the process's limit, which the loop puts back.
        std::function<std::string(TempDir&)> arrange;  // the target
        std::string error;                             // what the writer says
    };
    const Case cases[] = {
        {"a directory in the way",
         [](TempDir& d) {
             // A file cannot be renamed over a directory, so this case fails at the replacing
             // step, when the temporary already exists and must be removed.
             std::filesystem::create_directory(d.file("out.txt"));
             return d.file("out.txt");
         },
         "replacing it: Is a directory"},
        {"no folder to write in", [](TempDir& d) { return d.file("missing/out.txt"); },
         "making a temporary file beside it: No such file or directory"},
        {"a file where its folder should be", [](TempDir& d) { return d.write("folder", "a file") + "/out.txt"; },
         "looking at it: Not a directory"},
        {"the bytes do not fit (the file size limit)",
         [](TempDir& d) {
             d.write("out.txt", "the old text");
             // Only the soft limit falls to 8 bytes, so it can be raised again later. The old
             // text, 12 bytes, has to be written before this; the new one, 32 bytes, then runs
             // into the limit.
             const rlimit small{8, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &small);
             return d.file("out.txt");
         },
         "writing it: File too large"},
        {"a read-only folder",
         [](TempDir& d) {
             d.write("out.txt", "the old text");
             // 0500 still lets the folder be listed and its files read, which the snapshot in the
             // loop needs, but no entry can be added.
             chmod(d.path().c_str(), 0500);
             return d.file("out.txt");
         },
         "making a temporary file beside it: Permission denied"},
    };
    // The file size limit is reported as EFBIG, not by the signal.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The permissions do not stop root.
        if (geteuid() == 0 && std::string(c.what) == "a read-only folder") continue;
        TempDir dir;
        const std::string path = c.arrange(dir);
        const std::size_t entries = entriesIn(dir.path());
        const bool isFile = std::filesystem::is_regular_file(path);
        const std::string old = isFile ? readAll(path) : "";
        EXPECT_EQ(writeWholeFile(path, "a new text longer than the limit", WholeFileMode::asCreated(0666)), c.error);
        // Limit and permissions go back before the checks and before the folder is cleared:
        // entries cannot be deleted from a folder without write permission.
        setrlimit(RLIMIT_FSIZE, &limit);
        chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(std::filesystem::is_regular_file(path), isFile);
        if (isFile) EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(entriesIn(dir.path()), entries);
    }
    std::signal(SIGXFSZ, oldSignal);
}

}  // namespace
