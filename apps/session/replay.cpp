// Replays: the directory of its own a replay runs in, and a whole replay checked without a
// window. Not in the page, which replays nothing.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "apps/session/session.h"
#include "dos/host.h"
#include "platform/headless_backend.h"
#include "platform/whole_file.h"
#include "startup/program.h"
#include "startup/startup.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

constexpr const char* kConfigurationFile = "ZARVONI.CFG";

// The replay's directory, for the way out that runs no destructor (exit, a signal): its
// path and an open descriptor of it, so that a signal handler can empty it with system
// calls alone. The files are the copy's own (the program, its data files, what the run
// wrote); the copy has no folders.
struct ReplayLeftover {
    char path[4096] = {};
    std::atomic<int> fd{-1};
};
ReplayLeftover leftover;

void removeLeftover() {
    const int fd = leftover.fd.exchange(-1);
    if (fd < 0) return;
    char buffer[4096];
    for (;;) {
        lseek(fd, 0, SEEK_SET);
        long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bool removed = false;
        for (long at = 0; at < n;) {
            // struct linux_dirent64: inode, offset, record length, type, name.
            unsigned short length = 0;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char* name = buffer + at + 19;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && unlinkat(fd, name, 0) == 0)
                removed = true;
            at += length;
        }
        if (!removed) break;
    }
    close(fd);
    rmdir(leftover.path);
}

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT};

void removeLeftoverAndDie(int signal) {
    removeLeftover();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Where the copy is made: $TMPDIR as mkdtemp's callers take it, else /tmp.
std::string temporaryFolder() {
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

}  // namespace

ReplayDirectory::~ReplayDirectory() {
    if (path_.empty()) return;
    overrideRunningProgramPath("");
    showProgramDirectoryAs("");
    removeLeftover();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReplayDirectory::prepare(const RecordingStart& start) {
    namespace fs = std::filesystem;
    std::string program = runningProgramPath();
    std::string from = getProgramDirectory();
    std::string pattern = temporaryFolder() + "/zarvoni-replay-XXXXXX";
    if (pattern.size() >= sizeof leftover.path || !mkdtemp(pattern.data()))
        return "cannot make a directory for the replay in " + temporaryFolder() + ": " +
               std::strerror(pattern.size() >= sizeof leftover.path ? ENAMETOOLONG : errno);
    path_ = pattern;
    // Removed on every way out: the destructor, exit(), or a signal that ends the run (one
    // the program has not taken for itself, as the window takes Ctrl+C).
    // kept on purpose: NOT-BUGS.md, «A replay runs in a temporary copy of the program directory»
    std::strcpy(leftover.path, path_.c_str());
    leftover.fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    static const bool registered = [] {
        std::atexit(removeLeftover);
        for (int signal : kEndingSignals) {
            struct sigaction old {};
            if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
                std::signal(signal, removeLeftoverAndDie);
        }
        return true;
    }();
    (void)registered;
    std::error_code ec;
    std::string copy = path_ + "/" + fs::path(program).filename().string();
    fs::copy_file(program, copy, ec);
    if (ec) return "cannot copy " + program + ": " + ec.message();
    for (const auto& entry : fs::directory_iterator(from.empty() ? "." : from, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("ZARVONI.", 0) != 0 || name == kConfigurationFile || !entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), path_ + "/" + name, ec);
        if (ec) return "cannot copy " + entry.path().string() + ": " + ec.message();
    }
    // kept on purpose: NOT-BUGS.md, «A replay runs in a temporary copy of the program directory»
    if (start.config != "none") {
        std::string why =
            writeWholeFile(path_ + "/" + kConfigurationFile, bytesOfHex(start.config), WholeFileMode::asCreated(0666));
        if (!why.empty()) return "cannot write the recording's configuration: " + why;
    }
    overrideRunningProgramPath(copy);
    // A first start asks to create ZARVONI.CFG naming the directory: the recorded one.
    // kept on purpose: NOT-BUGS.md, «A replay runs in a temporary copy of the program directory»
    if (!start.directory.empty()) showProgramDirectoryAs(bytesOfHex(start.directory));
    return "";
}

bool verifyRecording(Recording recording, std::string& verdict) {
    HeadlessBackend backend;
    const RecordingStart& start = recording.start;
    Language language = kDefaultLanguage;
    if (std::string why = recordingLanguage(start, language); !why.empty()) {
        verdict = why;
        return false;
    }
    backend.setTimeOfDayAtStart(start.timeOfDay_s);
    backend.setQuanta(start.quanta);
    ReplayDirectory directory;
    if (std::string why = directory.prepare(start); !why.empty()) {
        verdict = why;
        return false;
    }
    SessionReplay replay(std::move(recording));
    Pc machine(backend, start.adapter);
    PcScope scope(machine);
    machine.installMouse(start.mouse);
    chooseLanguage(language);
    beginSession(machine, nullptr, &replay);
    int code = 0;
    try {
        code = runProgram();
    } catch (const ScriptExhausted&) {
        code = 0;  // a recording cut short: the program waits on where it ended
    }
    endSession(machine, nullptr, &replay, code);
    verdict = replay.verdict();
    return replay.matched();
}

}  // namespace zarvoni
