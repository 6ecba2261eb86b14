#include "apps/session/session.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "machine/machine_state.h"
#include "dos/host.h"
#include "platform/whole_file.h"
#include "startup/startup.h"

namespace zarvoni {

namespace {

// The machine's boxes as a check compares them: coins, win and the upper game's credit.
std::string machineBoxes() {
    const MachineState& m = machineState();
    // As a stream writes them at 17 digits; printf's way costs the page far less than iostreams.
    char out[96];
    std::snprintf(out, sizeof out, "coins %.17g win %.17g high %.17g", m.coins, m.win, m.upperCredit);
    return out;
}

std::string today() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

constexpr const char* kConfigurationFile = "ZARVONI.CFG";

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string bytesOf(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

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
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && unlinkat(fd, name, 0) == 0) removed = true;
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
    std::strcpy(leftover.path, path_.c_str());
    leftover.fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    static const bool registered = [] {
        std::atexit(removeLeftover);
        for (int signal : kEndingSignals) {
            struct sigaction old {};
            if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) std::signal(signal, removeLeftoverAndDie);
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
    if (start.config != "none") {
        std::string why = writeWholeFile(path_ + "/" + kConfigurationFile, bytesOf(start.config), WholeFileMode::asCreated(0666));
        if (!why.empty()) return "cannot write the recording's configuration: " + why;
    }
    overrideRunningProgramPath(copy);
    // A first start asks to create ZARVONI.CFG naming the directory: the recorded one.
    if (!start.directory.empty()) showProgramDirectoryAs(bytesOf(start.directory));
    return "";
}

std::string recordingLanguage(const RecordingStart& start, Language& language) {
    std::optional<Language> l = languageByCode(start.language);
    if (!l) return "the recording's language '" + start.language + "' is not one this program speaks (" +
                   std::string(languageCodesText()) + ")";
    language = *l;
    return "";
}

RecordingStart recordingStartOf(Pc& machine, double timeOfDay_s, const EmulatedClock::Quanta& quanta) {
    RecordingStart s;
    s.timeOfDay_s = timeOfDay_s;
    s.date = today();
    s.seed = machine.clockSeed();
    s.adapter = machine.adapter();
    s.mouse = machine.mouseDriver();
    s.quanta = quanta;
    s.directory = hexOf(getProgramDirectory());
    s.language = codeOfLanguage(currentLanguage());
    // As the program will find it; not a regular file (a FIFO is never waited on), it is none.
    std::string bytes;
    if (readWholeFile(hostPathOf(getProgramDirectory() + kConfigurationFile), 1u << 20, bytes).empty())
        s.config = hexOf(bytes.substr(0, Recording::kMostConfigBytes));
    return s;
}

void beginSession(Pc& machine, SessionRecorder* recorder, SessionReplay* replay) {
    if (recorder) {
        recorder->setStateProbe(machineBoxes);
        machine.setRecorder(recorder);
    }
    if (replay) {
        replay->setStateProbe(machineBoxes);
        replay->begin(machine);
        machine.setReplay(replay);
    }
}

void endSession(Pc& machine, SessionRecorder* recorder, SessionReplay* replay, int exitCode) {
    machine.setRecorder(nullptr);
    machine.setReplay(nullptr);
    if (recorder) recorder->finish(machine, exitCode);
    if (replay) replay->finish(machine, exitCode);
}

}  // namespace zarvoni
