#include "platform/recording.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/cp737.h"
#include "platform/errors.h"
#include "platform/named_keys.h"
#include "platform/pc.h"
#include "platform/whole_file.h"

namespace zarvoni {

namespace {

template <class T>
struct Named {
    const char* name;
    T value;
};
// clang-format off
constexpr Named<Adapter> kAdapters[] = {
    {"vga", Adapter::vga}, {"ega", Adapter::ega}, {"cga", Adapter::cga}, {"hercules", Adapter::hercules}, {"mda", Adapter::mda}};
constexpr Named<MouseDriver> kMice[] = {
    {"none", MouseDriver::none}, {"iret", MouseDriver::iretStub}, {"present", MouseDriver::present}, {"zero", MouseDriver::answersZero}};
// clang-format on

template <class T, std::size_t N>
const char* nameIn(const Named<T> (&table)[N], T value) {
    for (const auto& k : table)
        if (k.value == value) return k.name;
    return table[0].name;
}

template <class T, std::size_t N>
std::optional<T> valueIn(const Named<T> (&table)[N], const std::string& name) {
    for (const auto& k : table)
        if (name == k.name) return k.value;
    return std::nullopt;
}

// CRC-32 (the reflected polynomial EDB88320h), a byte at a time through its table.
std::uint32_t crcStep(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::string hex8(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", v);
    return buffer;
}

// What follows the first n words of a line, from its next word on.
std::string afterWords(const std::string& line, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n; ++k) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos) return "";
        i = line.find_first_of(" \t", i);
        if (i == std::string::npos) return "";
    }
    i = line.find_first_not_of(" \t", i);
    return i == std::string::npos ? "" : line.substr(i);
}

// The words of a line, split at blanks.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool wholeNumber(const std::string& text, std::uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

bool decimal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && value >= 0 && value < Recording::kLatestTime_s;
}

bool upperHex(const std::string& text) { return text.find_first_not_of("0123456789ABCDEF") == std::string::npos; }

}  // namespace

std::string hexOfBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string bytesOfHex(std::string_view hex) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return out;
}

namespace {

// The program's directory as the recorded run's program was told it: an absolute path that
// ends in its separator, printable, no longer than a path the host gives a program.
// kept on purpose: NOT-BUGS.md, «A recording is input from a stranger»
bool soundDirectory(const std::string& hex) {
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * Recording::kMostDirectoryBytes || !upperHex(hex))
        return false;
    const std::string path = bytesOfHex(hex);
    if (path.front() != '/' || path.back() != '/') return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool smallInt(const std::string& text, int low, int high, int& value) {
    std::uint64_t v = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (!wholeNumber(negative ? text.substr(1) : text, v) || v > 1'000'000) return false;
    value = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return value >= low && value <= high;
}

// The first version to write a character's code in hex; the ones before wrote it in decimal.
constexpr int kHexCodesSince = 3;

// The digits of a character written as a code, after its "U+": 4 to 6 hex digits, as the
// notation has it, or in a recording 2 the code in decimal.
bool characterCode(const std::string& digits, int version, char32_t& code) {
    if (version < kHexCodesSince) {
        int decimal = 0;
        if (!smallInt(digits, 0, 0x10FFFF, decimal)) return false;
        code = static_cast<char32_t>(decimal);
        return true;
    }
    if (digits.size() < 4 || digits.size() > 6 || !upperHex(digits)) return false;
    code = static_cast<char32_t>(std::stoul(digits, nullptr, 16));
    return code <= 0x10FFFF;
}

}  // namespace

std::uint32_t screenCrc(Pc& machine) {
    std::uint32_t crc = 0xFFFFFFFFu;
    auto add = [&crc](const void* data, std::size_t size) {
        crc = crcStep(crc, static_cast<const std::uint8_t*>(data), size);
    };
    auto mode = static_cast<std::uint8_t>(machine.videoMode());
    add(&mode, 1);
    if (machine.videoMode() == VideoMode::text80x25) {
        add(machine.textMemory(), 80 * 25 * 2);
        const Pc::Cursor& c = machine.cursor();
        int cursorState[4] = {c.row, c.column, c.shown ? 1 : 0, c.firstLine * 32 + c.lastLine};
        add(cursorState, sizeof cursorState);
    } else {
        for (int p = 0; p < 4; ++p) add(machine.planes(p), Pc::kPlaneSize);
    }
    add(machine.paletteRegisters().data(), machine.paletteRegisters().size());
    for (const Rgb6& c : machine.dac()) {
        std::uint8_t rgb[3] = {c.r, c.g, c.b};
        add(rgb, 3);
    }
    int pointer[3] = {machine.mousePointerShown() ? 1 : 0, machine.mouseX(), machine.mouseY()};
    add(pointer, sizeof pointer);
    return crc ^ 0xFFFFFFFFu;
}

const char* nameOfAdapter(Adapter a) { return nameIn(kAdapters, a); }
std::optional<Adapter> adapterByName(const std::string& name) { return valueIn(kAdapters, name); }
const char* nameOfMouse(MouseDriver m) { return nameIn(kMice, m); }
std::optional<MouseDriver> mouseByName(const std::string& name) { return valueIn(kMice, name); }

std::string formatInput(const RecordedInput& in) {
    switch (in.kind) {
        case RecordedInput::Kind::key:
            for (const NamedKey& k : kNamedKeys)
                if (k.ascii == in.ascii && k.scan == in.scan) return "key " + std::string(k.name);
            return "key code " + std::to_string(in.ascii) + " " + std::to_string(in.scan);
        case RecordedInput::Kind::text: {
            // Characters that a line would lose or misread are written as a code, in hex.
            if (in.unicode <= 0x20 || in.unicode == 0x7F || in.unicode > 0x10FFFF ||
                (in.unicode >= 0xD800 && in.unicode < 0xE000)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(in.unicode));
                return "text " + std::string(code);
            }
            std::string out = "text ";
            appendUtf8(out, in.unicode);
            return out;
        }
        case RecordedInput::Kind::mouse:
            return "mouse " + std::to_string(in.x) + " " + std::to_string(in.y) + " " + std::to_string(in.buttons);
        case RecordedInput::Kind::quit: return "quit";
    }
    return "quit";
}

std::string parseInput(const std::string& step, RecordedInput& in, int version) {
    in = RecordedInput{};
    std::size_t sp = step.find(' ');
    std::string verb = step.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : step.substr(sp + 1);
    std::vector<std::string> args = words(rest);
    if (verb == "key") {
        in.kind = RecordedInput::Kind::key;
        if (args.size() == 1) {
            if (const NamedKey* named = namedKey(args[0])) {
                in.ascii = named->ascii;
                in.scan = named->scan;
                return "";
            }
        }
        int ascii = 0, scan = 0;
        if (args.size() == 3 && args[0] == "code" && smallInt(args[1], 0, 255, ascii) &&
            smallInt(args[2], 0, 255, scan)) {
            in.ascii = static_cast<std::uint8_t>(ascii);
            in.scan = static_cast<std::uint8_t>(scan);
            return "";
        }
        return "unknown key '" + shortQuote(rest) + "'";
    }
    if (verb == "text") {
        in.kind = RecordedInput::Kind::text;
        if (rest.rfind("U+", 0) == 0) {
            if (!characterCode(rest.substr(2), version, in.unicode))
                return version < kHexCodesSince ? "text U+ needs a decimal code"
                                                : "text U+ needs 4 to 6 hex digits up to 10FFFF";
            return "";
        }
        std::size_t i = 0;
        try {
            if (!rest.empty()) in.unicode = cp737detail::decodeUtf8(rest.data(), rest.size(), i);
        } catch (...) {
            return "text is not UTF-8";
        }
        if (rest.empty() || i != rest.size()) return "text needs one character";
        return "";
    }
    if (verb == "mouse") {
        in.kind = RecordedInput::Kind::mouse;
        if (args.size() == 3 && smallInt(args[0], -100000, 100000, in.x) && smallInt(args[1], -100000, 100000, in.y) &&
            smallInt(args[2], 0, 7, in.buttons))
            return "";
        return "mouse needs x y buttons";
    }
    if (verb == "quit" && rest.empty()) {
        in.kind = RecordedInput::Kind::quit;
        return "";
    }
    return "unknown input '" + shortQuote(step) + "'";
}

bool isRecording(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        return w.size() == 2 && w[0] == "recording";
    }
    return false;
}

namespace {

// The first line: "recording" and a version this reader knows.
std::string readVersion(const std::vector<std::string>& w, int& version) {
    const std::string current = std::to_string(kRecordingVersion);
    if (w.size() == 2 && w[0] == "recording") {
        // kept on purpose: NOT-BUGS.md, «Recordings of version 1 are refused»
        if (w[1] == "1")
            return "recording 1 is from an earlier Zarvoni, whose window kept another time: record it again";
        for (int known = kOldestRecordingVersionRead; known <= kRecordingVersion; ++known)
            if (w[1] == std::to_string(known)) {
                version = known;
                return "";
            }
    }
    return "not a Zarvoni recording (it starts with \"recording " + current + "\")";
}

// Which of the start values that every recording must give have been given.
struct StartSeen {
    bool timeOfDay = false, seed = false;
};

// A line "start NAME VALUE" into the start: "" or why not.
std::string readStart(const std::vector<std::string>& w, RecordingStart& s, StartSeen& seen) {
    if (w.size() != 3) return "start needs a name and a value";
    const std::string& v = w[2];
    if (w[1] == "time-of-day") {
        if (!decimal(v, s.timeOfDay_s) || s.timeOfDay_s >= 86400) return "time-of-day needs seconds since midnight";
        seen.timeOfDay = true;
    } else if (w[1] == "date") {
        if (v.size() > 32) return "date is too long";
        s.date = v;
    } else if (w[1] == "seed") {
        std::uint64_t seed = 0;
        if (!wholeNumber(v, seed) || seed > 0xFFFFFFFFu) return "seed needs a whole number";
        s.seed = static_cast<std::uint32_t>(seed);
        seen.seed = true;
    } else if (w[1] == "adapter") {
        auto a = adapterByName(v);
        if (!a) return "unknown adapter '" + shortQuote(v) + "'";
        s.adapter = *a;
    } else if (w[1] == "mouse") {
        auto m = mouseByName(v);
        if (!m) return "unknown mouse '" + shortQuote(v) + "'";
        s.mouse = *m;
    } else if (w[1] == "key-poll") {
        bool window = v == "window";
        s.quanta.keyPoll = window ? EmulatedClock::KeyPollRule::window : EmulatedClock::KeyPollRule::quantum;
        if (!window && (!decimal(v, s.quanta.keyPoll_s) || s.quanta.keyPoll_s <= 0 || s.quanta.keyPoll_s > 1))
            return "key-poll needs 'window' or seconds";
    } else if (w[1] == "config") {
        if (v != "none" && (v.size() % 2 != 0 || v.size() > 2 * Recording::kMostConfigBytes || !upperHex(v)))
            return "config needs the file's bytes in hex (at most " + std::to_string(Recording::kMostConfigBytes) +
                   "), or none";
        s.config = v;
    } else if (w[1] == "directory") {
        if (!soundDirectory(v))
            return "directory needs an absolute path ending in '/' in hex, printable, at most " +
                   std::to_string(Recording::kMostDirectoryBytes) + " bytes";
        s.directory = v;
    } else if (w[1] == "language") {
        // Which languages there are is the program's to say; here only the code's form.
        if (v.empty() || v.size() > 8 || v.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            return "language needs a language code (el, en)";
        s.language = v;
    } else {
        return "unknown start value '" + shortQuote(w[1]) + "'";
    }
    return "";
}

// Where the lines so far have come to: boundaries and times go only forwards.
struct Order {
    std::uint64_t boundary = 0;
    double time_s = 0;
};

// A line "at", "check" or "end" into an entry: "" or why not.
std::string readEntry(const std::string& line, const std::vector<std::string>& w, int version, Order& order,
                      Recording::Entry& e) {
    if (w[0] == "at") e.kind = Recording::Entry::Kind::input;
    else if (w[0] == "check") e.kind = Recording::Entry::Kind::check;
    else if (w[0] == "end") e.kind = Recording::Entry::Kind::end;
    else return "unknown line '" + shortQuote(w[0]) + "'";
    double t = 0;
    if (w.size() < 4 || !wholeNumber(w[1], e.boundary) || !decimal(w[2], t))
        return w[0] + " needs a boundary, a time and more";
    if (e.boundary > Recording::kLatestBoundary) return "the boundary lies beyond any run's reach";
    if (e.boundary < order.boundary) return "boundaries go backwards";
    if (t < order.time_s) return "times go backwards";
    order = {e.boundary, t};
    e.time = w[2];
    // What follows the time, as written (a text step keeps its character).
    std::string rest = afterWords(line, 3);
    if (e.kind == Recording::Entry::Kind::input) return parseInput(rest, e.input, version);
    if (e.kind == Recording::Entry::Kind::end) {
        if (w.size() < 6 || w[3] != "exit" || !smallInt(w[4], 0, 255, e.exitCode)) return "end needs its exit code";
        rest = afterWords(line, 5);
    }
    std::vector<std::string> state = words(rest);
    if (state.size() < 2 || state[0] != "screen" || state[1].size() != 8 || !upperHex(state[1]))
        return "a check needs the screen's CRC-32 in 8 hex digits";
    std::string joined;
    for (const auto& s : state) joined += (joined.empty() ? "" : " ") + s;
    e.state = joined;
    return "";
}

std::string parseLines(const std::string& text, Recording& out, int& failedLine) {
    out = Recording{};
    std::istringstream in(text);
    int number = 0;
    bool headerSeen = false;
    StartSeen seen;
    Order order;
    for (std::string line; std::getline(in, line);) {
        ++number;
        auto bad = [&](const std::string& why) {
            failedLine = number;
            return "line " + std::to_string(number) + ": " + why;
        };
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        std::string why;
        if (!headerSeen) {
            why = readVersion(w, out.version);
            headerSeen = true;
        } else if (out.complete) {
            why = "nothing may follow the end line";
        } else if (w[0] == "start") {
            why = out.entries.empty() ? readStart(w, out.start, seen) : "start lines come before the inputs";
        } else if (!seen.timeOfDay || !seen.seed) {
            why = "the start's time-of-day and seed come first";
        } else {
            Recording::Entry e;
            e.line = number;
            why = readEntry(line, w, out.version, order, e);
            if (why.empty()) {
                out.complete = e.kind == Recording::Entry::Kind::end;
                out.entries.push_back(std::move(e));
            }
        }
        if (!why.empty()) return bad(why);
    }
    if (!headerSeen)
        return "line " + std::to_string(number + (number == 0)) + ": not a Zarvoni recording (it is empty)";
    if (!seen.timeOfDay || !seen.seed)
        return "line " + std::to_string(number) + ": the start's time-of-day and seed are missing";
    return "";
}

}  // namespace

std::string parseRecording(const std::string& text, Recording& out) {
    int failedLine = 0;
    std::string why = parseLines(text, out, failedLine);
    // The writer ends every line: a last one without its end was cut by a full disk or a
    // kill, and when it does not read, the recording is one cut short before it.
    std::size_t lastEnd = text.rfind('\n');
    if (!why.empty() && !text.empty() && text.back() != '\n' && lastEnd != std::string::npos &&
        failedLine == 1 + static_cast<int>(std::count(text.begin(),
                                                      text.begin() + static_cast<std::ptrdiff_t>(lastEnd) + 1, '\n'))) {
        int again = 0;
        if (parseLines(text.substr(0, lastEnd + 1), out, again).empty()) return "";
    }
    return why;
}

std::string formatTime(double t_s) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.6f", t_s);
    return buffer;
}

double timeAsRecorded(const std::string& text, double now_s, double ruleEnd_s) {
    if (text == formatTime(now_s)) return now_s;
    if (text == formatTime(ruleEnd_s)) return ruleEnd_s;
    return std::strtod(text.c_str(), nullptr);
}

std::string machineCheck(Pc& machine, const std::function<std::string()>& probe) {
    std::string text = "screen " + hex8(screenCrc(machine));
    if (probe) {
        std::string more = probe();
        if (!more.empty()) text += " " + more;
    }
    return text;
}

// ---- the recorder --------------------------------------------------------------------------

SessionRecorder::~SessionRecorder() {
    if (fd_ < 0) return;
    // A file made for a session that never began goes again.
    struct stat mine {
    }, there{};
    if (created_ && !started_ && ::fstat(fd_, &mine) == 0 && ::lstat(path_.c_str(), &there) == 0 &&
        mine.st_dev == there.st_dev && mine.st_ino == there.st_ino)
        ::unlink(path_.c_str());
    ::close(fd_);
}

std::string SessionRecorder::open(const std::string& path) {
    auto refused = [&](const std::string& why) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return "cannot write " + path + ": " + why;
    };
    // Nothing is followed or waited on: no link, and a FIFO without a reader fails at once.
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    fd_ = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), kFlags);
    // ENXIO: a FIFO that nobody reads.
    if (fd_ < 0)
        return refused(errno == ELOOP   ? "it is a symbolic link, which is not written through"
                       : errno == ENXIO ? "not a regular file"
                                        : std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return refused(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return refused("not a regular file");
    // kept on purpose: NOT-BUGS.md, «A recording is written in place as the session goes»
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return refused(errno == EWOULDBLOCK ? "another run is recording into it" : std::strerror(errno));
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    path_ = path;
    return "";
}

void SessionRecorder::write(const std::string& line) {
    if (fd_ < 0 || !started_) return;
    // One write a line: a run killed at any moment leaves whole lines behind.
    std::string whole = line + "\n";
    // kept on purpose: NOT-BUGS.md, «A recording is written in place as the session goes»
    if (!writeEveryByte(fd_, whole.data(), whole.size(), written_)) {
        // A full disk ends the recording, not the game; the torn line is taken back.
        error_ = "cannot write " + path_ + ": " + std::strerror(errno) + "; the recording ends before it";
        (void)!::ftruncate(fd_, written_);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    written_ += static_cast<off_t>(whole.size());
}

void SessionRecorder::writeStart(const RecordingStart& s) {
    if (fd_ < 0) return;
    // The session begins: only now is an older file's content given up.
    // kept on purpose: NOT-BUGS.md, «A recording is written in place as the session goes»
    if (::ftruncate(fd_, 0) != 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    started_ = true;
    written_ = 0;
    char tod[32];
    std::snprintf(tod, sizeof tod, "%.3f", s.timeOfDay_s);
    write("# A Zarvoni session. Check it: zarvoni --verify FILE; watch it: zarvoni --replay FILE");
    write("recording " + std::to_string(kRecordingVersion));
    write(std::string("start time-of-day ") + tod);
    write("start date " + s.date);
    write("start seed " + std::to_string(s.seed));
    write(std::string("start adapter ") + nameOfAdapter(s.adapter));
    write(std::string("start mouse ") + nameOfMouse(s.mouse));
    bool window = s.quanta.keyPoll == EmulatedClock::KeyPollRule::window;
    write("start key-poll " + (window ? std::string("window") : formatTime(s.quanta.keyPoll_s)));
    write("start config " + s.config);
    if (!s.directory.empty()) write("start directory " + s.directory);
    write("start language " + s.language);
}

void SessionRecorder::input(std::uint64_t boundary, double t_s, const RecordedInput& in) {
    write("at " + std::to_string(boundary) + " " + formatTime(t_s) + " " + formatInput(in));
}

void SessionRecorder::boundary(Pc& machine, std::uint64_t boundary, bool keyPoll) {
    if (!keyPoll) return;
    double t = machine.now_s();
    if (t - lastCheck_s_ < kCheckEvery_s) return;
    lastCheck_s_ = t;
    write("check " + std::to_string(boundary) + " " + formatTime(t) + " " + machineCheck(machine, probe_));
}

void SessionRecorder::finish(Pc& machine, int exitCode) {
    write("end " + std::to_string(machine.boundaries()) + " " + formatTime(machine.now_s()) + " exit " +
          std::to_string(exitCode) + " " + machineCheck(machine, probe_));
    if (fd_ >= 0 && ::fsync(fd_) != 0 && error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(errno);
}

// ---- the replay ----------------------------------------------------------------------------

void SessionReplay::differs(const Recording::Entry& e, const std::string& why) {
    if (mismatch_.empty()) mismatch_ = "line " + std::to_string(e.line) + ": " + why;
}

void SessionReplay::begin(Pc& machine) {
    std::uint32_t seed = machine.clockSeed();
    if (seed != recording_.start.seed && mismatch_.empty())
        mismatch_ = "its start: the clock gives the seed " + std::to_string(seed) + ", recorded " +
                    std::to_string(recording_.start.seed);
}

void SessionReplay::boundary(Pc& machine, std::uint64_t boundary) {
    const auto& entries = recording_.entries;
    while (next_ < entries.size() && entries[next_].boundary <= boundary) {
        const Recording::Entry& e = entries[next_];
        if (e.kind == Recording::Entry::Kind::end) return;  // compared by finish()
        ++next_;
        std::string now = formatTime(machine.now_s());
        if (e.boundary != boundary || now != e.time) {
            differs(e, "the program reached this point at " + now + " s, recorded at " + e.time + " s");
        }
        if (e.kind == Recording::Entry::Kind::check) {
            ++checks_;
            std::string got = machineCheck(machine, probe_);
            if (got != e.state) differs(e, "the replay shows " + got + ", the recording " + e.state);
            continue;
        }
        const RecordedInput& in = e.input;
        switch (in.kind) {
            case RecordedInput::Kind::key: machine.pressKey(in.ascii, in.scan); break;
            case RecordedInput::Kind::text: machine.pressText(in.unicode); break;
            case RecordedInput::Kind::mouse:
                machine.mouseMoved(in.x, in.y);
                machine.mouseButtons(in.buttons);
                break;
            case RecordedInput::Kind::quit: throw QuitRequested{};
        }
    }
}

std::function<double(double, double)> SessionReplay::pollEnd(std::uint64_t boundary) const {
    for (std::size_t i = next_; i < recording_.entries.size(); ++i) {
        const Recording::Entry& e = recording_.entries[i];
        if (e.boundary > boundary + 1 || e.kind == Recording::Entry::Kind::end) return {};
        if (e.kind == Recording::Entry::Kind::input && e.boundary == boundary + 1)
            return [time = e.time](double now_s, double ruleEnd_s) { return timeAsRecorded(time, now_s, ruleEnd_s); };
    }
    return {};
}

bool SessionReplay::pending(double now_s) {
    // Asked at every key poll: the next input is looked for again only once it is taken.
    const auto& entries = recording_.entries;
    if (nextInput_ < next_ || nextInput_ == SIZE_MAX) {
        nextInput_ = next_;
        while (nextInput_ < entries.size() && entries[nextInput_].kind != Recording::Entry::Kind::input) ++nextInput_;
        nextInputTime_s_ = nextInput_ < entries.size() ? std::strtod(entries[nextInput_].time.c_str(), nullptr) : -1;
    }
    if (nextInput_ < entries.size()) return nextInputTime_s_ >= now_s;
    // A run the driver's time-out ended is waited out to its recorded end, where
    // timedOutBy() ends the replay, rather than by this run's own idle limit.
    const Recording::Entry& last = entries.empty() ? Recording::Entry{} : entries.back();
    return recording_.complete && last.exitCode == kTimedOutExitCode &&
           std::strtod(last.time.c_str(), nullptr) >= now_s;
}

bool SessionReplay::timedOutBy(std::uint64_t boundary) const {
    const auto& entries = recording_.entries;
    if (next_ >= entries.size()) return false;
    const Recording::Entry& e = entries[next_];
    return e.kind == Recording::Entry::Kind::end && e.exitCode == kTimedOutExitCode && e.boundary <= boundary;
}

void SessionReplay::finish(Pc& machine, int exitCode) {
    const auto& entries = recording_.entries;
    // A recording cut short whose inputs are spent: its checks after the point where this run
    // stopped waiting are of a wait that was not recorded to its end.
    const bool onlyChecksLeft =
        !recording_.complete &&
        std::all_of(entries.begin() + static_cast<std::ptrdiff_t>(next_), entries.end(),
                    [](const Recording::Entry& e) { return e.kind == Recording::Entry::Kind::check; });
    if (onlyChecksLeft) {
        checkedUpTo_ = next_;
        next_ = entries.size();
        return;
    }
    if (next_ < entries.size() && entries[next_].kind != Recording::Entry::Kind::end) {
        bool input = entries[next_].kind == Recording::Entry::Kind::input;
        differs(entries[next_],
                input ? "the program ended before it took this input" : "the program ended before this check");
        return;
    }
    if (next_ >= entries.size()) return;  // cut short: matched so far
    const Recording::Entry& e = entries[next_];
    std::string got = machineCheck(machine, probe_);
    std::string now = formatTime(machine.now_s());
    if (e.boundary != machine.boundaries() || e.time != now)
        differs(e, "the program ended at " + now + " s, recorded at " + e.time + " s");
    if (e.exitCode != exitCode)
        differs(e, "the program ended with " + std::to_string(exitCode) + ", recorded " + std::to_string(e.exitCode));
    if (got != e.state) differs(e, "the replay ends with " + got + ", the recording with " + e.state);
    ++next_;
}

std::string SessionReplay::verdict() const {
    if (!mismatch_.empty()) return "the replay differs from the recording at " + mismatch_;
    std::string checks = std::to_string(checks_ + (recording_.complete ? 1 : 0)) + " checks";
    if (recording_.complete) return "the replay matched the recording (" + checks + ")";
    const std::size_t upTo = std::min(checkedUpTo_, recording_.entries.size());
    int last = upTo == 0 ? 0 : recording_.entries[upTo - 1].line;
    return "the replay matched the recording up to its line " + std::to_string(last) + ", where it was cut short (" +
           checks + ")";
}

}  // namespace zarvoni
