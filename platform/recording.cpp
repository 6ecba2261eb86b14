#include "platform/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/cp737.h"
#include "platform/errors.h"
#include "platform/named_keys.h"
#include "platform/pc.h"

namespace zarvoni {

namespace {

template <class T>
struct Named {
    const char* name;
    T value;
};
constexpr Named<Adapter> kAdapters[] = {
    {"vga", Adapter::vga}, {"ega", Adapter::ega}, {"cga", Adapter::cga}, {"hercules", Adapter::hercules}, {"mda", Adapter::mda}};
constexpr Named<MouseDriver> kMice[] = {
    {"none", MouseDriver::none}, {"iret", MouseDriver::iretStub}, {"present", MouseDriver::present}, {"zero", MouseDriver::answersZero}};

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
    return errno == 0 && end == text.c_str() + text.size() && value >= 0 && value < 1e12;
}

bool smallInt(const std::string& text, int low, int high, int& value) {
    std::uint64_t v = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (!wholeNumber(negative ? text.substr(1) : text, v) || v > 1'000'000) return false;
    value = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return value >= low && value <= high;
}

}  // namespace

std::uint32_t screenCrc(Pc& machine) {
    std::uint32_t crc = 0xFFFFFFFFu;
    auto add = [&crc](const void* data, std::size_t size) { crc = crcStep(crc, static_cast<const std::uint8_t*>(data), size); };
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
            // Characters that a line would lose or misread are written as a code.
            if (in.unicode <= 0x20 || in.unicode == 0x7F || in.unicode > 0x10FFFF || (in.unicode >= 0xD800 && in.unicode < 0xE000))
                return "text U+" + std::to_string(static_cast<std::uint32_t>(in.unicode));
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

std::string parseInput(const std::string& step, RecordedInput& in) {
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
        if (args.size() == 3 && args[0] == "code" && smallInt(args[1], 0, 255, ascii) && smallInt(args[2], 0, 255, scan)) {
            in.ascii = static_cast<std::uint8_t>(ascii);
            in.scan = static_cast<std::uint8_t>(scan);
            return "";
        }
        return "unknown key '" + rest + "'";
    }
    if (verb == "text") {
        in.kind = RecordedInput::Kind::text;
        int code = 0;
        if (rest.rfind("U+", 0) == 0 && smallInt(rest.substr(2), 0, 0x10FFFF, code)) {
            in.unicode = static_cast<char32_t>(code);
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
    return "unknown input '" + step + "'";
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

std::string parseRecording(const std::string& text, Recording& out) {
    out = Recording{};
    std::istringstream in(text);
    int number = 0;
    bool headerSeen = false, timeOfDaySeen = false, seedSeen = false;
    std::uint64_t lastBoundary = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        auto bad = [&](const std::string& why) { return "line " + std::to_string(number) + ": " + why; };
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (!headerSeen) {
            const std::string current = std::to_string(kRecordingVersion);
            if (w.size() == 2 && w[0] == "recording" && w[1] == "1")
                return bad("recording 1 is from an earlier Zarvoni, whose window kept another time: record it again");
            if (w.size() != 2 || w[0] != "recording" || w[1] != current)
                return bad("not a Zarvoni recording (it starts with \"recording " + current + "\")");
            headerSeen = true;
            continue;
        }
        if (out.complete) return bad("nothing may follow the end line");
        if (w[0] == "start") {
            if (!out.entries.empty()) return bad("start lines come before the inputs");
            if (w.size() != 3) return bad("start needs a name and a value");
            const std::string& v = w[2];
            RecordingStart& s = out.start;
            if (w[1] == "time-of-day") {
                if (!decimal(v, s.timeOfDay_s) || s.timeOfDay_s >= 86400) return bad("time-of-day needs seconds since midnight");
                timeOfDaySeen = true;
            } else if (w[1] == "date") {
                s.date = v;
            } else if (w[1] == "seed") {
                std::uint64_t seed = 0;
                if (!wholeNumber(v, seed) || seed > 0xFFFFFFFFu) return bad("seed needs a whole number");
                s.seed = static_cast<std::uint32_t>(seed);
                seedSeen = true;
            } else if (w[1] == "adapter") {
                auto a = adapterByName(v);
                if (!a) return bad("unknown adapter '" + v + "'");
                s.adapter = *a;
            } else if (w[1] == "mouse") {
                auto m = mouseByName(v);
                if (!m) return bad("unknown mouse '" + v + "'");
                s.mouse = *m;
            } else if (w[1] == "key-poll") {
                bool window = v == "window";
                s.quanta.keyPoll = window ? EmulatedClock::KeyPollRule::window : EmulatedClock::KeyPollRule::quantum;
                if (!window && (!decimal(v, s.quanta.keyPoll_s) || s.quanta.keyPoll_s <= 0 || s.quanta.keyPoll_s > 1))
                    return bad("key-poll needs 'window' or seconds");
            } else if (w[1] == "config") {
                if (v != "none" && (v.size() % 2 != 0 || v.size() > 2 * 4096 || v.find_first_not_of("0123456789ABCDEF") != std::string::npos))
                    return bad("config needs the file's bytes in hex, or none");
                s.config = v;
            } else if (w[1] == "directory") {
                if (v.size() % 2 != 0 || v.size() > 2 * 4096 || v.find_first_not_of("0123456789ABCDEF") != std::string::npos)
                    return bad("directory needs its name's bytes in hex");
                s.directory = v;
            } else if (w[1] == "language") {
                // Which languages there are is the program's to say; here only the code's form.
                if (v.empty() || v.size() > 8 || v.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
                    return bad("language needs a language code (el, en)");
                s.language = v;
            } else {
                return bad("unknown start value '" + w[1] + "'");
            }
            continue;
        }
        if (!timeOfDaySeen || !seedSeen) return bad("the start's time-of-day and seed come first");
        Recording::Entry e;
        e.line = number;
        if (w[0] == "at") e.kind = Recording::Entry::Kind::input;
        else if (w[0] == "check") e.kind = Recording::Entry::Kind::check;
        else if (w[0] == "end") e.kind = Recording::Entry::Kind::end;
        else return bad("unknown line '" + w[0] + "'");
        double t = 0;
        if (w.size() < 4 || !wholeNumber(w[1], e.boundary) || !decimal(w[2], t)) return bad(w[0] + " needs a boundary, a time and more");
        if (e.boundary < lastBoundary) return bad("boundaries go backwards");
        lastBoundary = e.boundary;
        e.time = w[2];
        // What follows the time, as written (a text step keeps its character).
        std::string rest = afterWords(line, 3);
        if (e.kind == Recording::Entry::Kind::input) {
            std::string why = parseInput(rest, e.input);
            if (!why.empty()) return bad(why);
        } else {
            if (e.kind == Recording::Entry::Kind::end) {
                if (w.size() < 6 || w[3] != "exit" || !smallInt(w[4], 0, 255, e.exitCode)) return bad("end needs its exit code");
                rest = afterWords(line, 5);
                out.complete = true;
            }
            std::vector<std::string> state = words(rest);
            if (state.size() < 2 || state[0] != "screen" || state[1].size() != 8 ||
                state[1].find_first_not_of("0123456789ABCDEF") != std::string::npos)
                return bad("a check needs the screen's CRC-32 in 8 hex digits");
            std::string joined;
            for (const auto& s : state) joined += (joined.empty() ? "" : " ") + s;
            e.state = joined;
        }
        out.entries.push_back(std::move(e));
    }
    if (!headerSeen) return "line " + std::to_string(number + (number == 0)) + ": not a Zarvoni recording (it is empty)";
    if (!timeOfDaySeen || !seedSeen) return "line " + std::to_string(number) + ": the start's time-of-day and seed are missing";
    return "";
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
    if (fd_ >= 0) ::close(fd_);
}

std::string SessionRecorder::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return "cannot write " + path + ": " + std::strerror(errno);
    return "";
}

void SessionRecorder::write(const std::string& line) {
    if (fd_ < 0) return;
    // One write a line: a run killed at any moment leaves whole lines behind.
    std::string whole = line + "\n";
    const char* p = whole.data();
    std::size_t left = whole.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk ends the recording, not the game.
            ::close(fd_);
            fd_ = -1;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void SessionRecorder::writeStart(const RecordingStart& s) {
    char tod[32];
    std::snprintf(tod, sizeof tod, "%.3f", s.timeOfDay_s);
    write("# A Zarvoni session. Replay: zarvoni-headless --script FILE --verify");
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
    if (fd_ >= 0) ::fsync(fd_);
}

// ---- the replay ----------------------------------------------------------------------------

void SessionReplay::differs(const Recording::Entry& e, const std::string& why) {
    if (mismatch_.empty()) mismatch_ = "line " + std::to_string(e.line) + ": " + why;
}

void SessionReplay::begin(Pc& machine) {
    std::uint32_t seed = machine.clockSeed();
    if (seed != recording_.start.seed && mismatch_.empty())
        mismatch_ = "its start: the clock gives the seed " + std::to_string(seed) + ", recorded " + std::to_string(recording_.start.seed);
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
            case RecordedInput::Kind::quit:
                throw QuitRequested{};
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

void SessionReplay::finish(Pc& machine, int exitCode) {
    const auto& entries = recording_.entries;
    if (next_ < entries.size() && entries[next_].kind != Recording::Entry::Kind::end) {
        differs(entries[next_], "the program ended before it took this input");
        return;
    }
    if (next_ >= entries.size()) return;  // cut short: matched so far
    const Recording::Entry& e = entries[next_];
    std::string got = machineCheck(machine, probe_);
    std::string now = formatTime(machine.now_s());
    if (e.boundary != machine.boundaries() || e.time != now)
        differs(e, "the program ended at " + now + " s, recorded at " + e.time + " s");
    if (e.exitCode != exitCode) differs(e, "the program ended with " + std::to_string(exitCode) + ", recorded " + std::to_string(e.exitCode));
    if (got != e.state) differs(e, "the replay ends with " + got + ", the recording with " + e.state);
    ++next_;
}

std::string SessionReplay::verdict() const {
    if (!mismatch_.empty()) return "the replay differs from the recording at " + mismatch_;
    std::string checks = std::to_string(checks_ + (recording_.complete ? 1 : 0)) + " checks";
    if (recording_.complete) return "the replay matched the recording (" + checks + ")";
    int last = recording_.entries.empty() ? 0 : recording_.entries.back().line;
    return "the replay matched the recording up to its line " + std::to_string(last) + ", where it was cut short (" + checks + ")";
}

}  // namespace zarvoni
