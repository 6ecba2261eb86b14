#include "platform/headless_backend.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/cp737.h"
#include "platform/named_keys.h"
#include "platform/pc.h"
#include "platform/png_writer.h"

namespace zarvoni {

HeadlessBackend::HeadlessBackend(Options options)
    : options_(options),
      clock_(EmulatedClock::Quanta{options.keyPollQuantum_s, options.busyQuantum_s, options.tickQuantum_s,
                                   options.keyPollRule}) {
    if (options_.keepToneLog) schedule_.setLog(&toneLog_);
}

void HeadlessBackend::key(std::uint8_t ascii, std::uint8_t scan) {
    Step s;
    s.kind = Step::Kind::key;
    s.ascii = ascii;
    s.scan = scan;
    script_.push_back(s);
}

void HeadlessBackend::text(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        Step s;
        s.kind = Step::Kind::key;
        s.unicode = cp737detail::decodeUtf8(utf8.data(), utf8.size(), i);
        script_.push_back(s);
    }
}

void HeadlessBackend::wait(double seconds) {
    Step s;
    s.kind = Step::Kind::wait;
    s.seconds = seconds;
    script_.push_back(s);
}

void HeadlessBackend::waitForIdle() {
    Step s;
    s.kind = Step::Kind::idle;
    script_.push_back(s);
}

void HeadlessBackend::call(std::function<void()> action) {
    Step s;
    s.kind = Step::Kind::call;
    s.action = std::move(action);
    script_.push_back(s);
}

namespace {

bool validUtf8(const std::string& text) {
    try {
        for (std::size_t i = 0; i < text.size();) cp737detail::decodeUtf8(text.data(), text.size(), i);
    } catch (const char*) {
        return false;
    }
    return true;
}

}  // namespace

std::optional<double> HeadlessBackend::parseSeconds(const std::string& text, double most) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    // kept on purpose: NOT-BUGS.md, «The headless driver refuses bad options and steps with exit code 2»
    if (*end != '\0' || !std::isfinite(v) || v < 0 || v > most) return std::nullopt;
    return v;
}

std::string HeadlessBackend::parseLine(std::string line, int number, std::deque<Step>& out) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return "";
    std::size_t sp = line.find(' ', start);
    std::string verb = line.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
    std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    auto bad = [&](const std::string& why) { return "script line " + std::to_string(number) + ": " + why; };
    Step s;
    if (verb == "key") {
        if (const NamedKey* named = namedKey(rest)) {
            s.ascii = named->ascii;
            s.scan = named->scan;
            out.push_back(s);
            return "";
        }
        if (rest.rfind("code ", 0) == 0) {
            // Any key the BIOS can hand over: its ASCII code and scan code.
            std::istringstream args(rest.substr(5));
            int ascii = -1, scan = -1;
            std::string extra;
            if (!(args >> ascii >> scan) || (args >> extra) || ascii < 0 || ascii > 255 || scan < 0 || scan > 255)
                return bad("key code needs an ASCII code and a scan code, 0 to 255");
            s.ascii = static_cast<std::uint8_t>(ascii);
            s.scan = static_cast<std::uint8_t>(scan);
            out.push_back(s);
            return "";
        }
        if (rest.empty()) return bad("key needs a name");
        if (!validUtf8(rest)) return bad("key is not UTF-8");
        std::size_t i = 0;
        s.unicode = cp737detail::decodeUtf8(rest.data(), rest.size(), i);
        if (i != rest.size()) return bad("unknown key '" + shortQuote(rest) + "'");
        out.push_back(s);
    } else if (verb == "text") {
        if (!validUtf8(rest)) return bad("text is not UTF-8");
        for (std::size_t i = 0; i < rest.size();) {
            s.unicode = cp737detail::decodeUtf8(rest.data(), rest.size(), i);
            out.push_back(s);
        }
    } else if (verb == "wait") {
        s.kind = Step::Kind::wait;
        std::optional<double> seconds = parseSeconds(rest);
        if (!seconds) return bad("wait needs seconds from 0 to 86400, not '" + shortQuote(rest) + "'");
        s.seconds = *seconds;
        out.push_back(s);
    } else if (verb == "at") {
        s.kind = Step::Kind::at;
        std::optional<double> seconds = parseSeconds(rest);
        if (!seconds) return bad("at needs seconds from 0 to 86400, not '" + shortQuote(rest) + "'");
        s.seconds = *seconds;
        out.push_back(s);
    } else if (verb == "idle") {
        s.kind = Step::Kind::idle;
        out.push_back(s);
    } else if (verb == "shot") {
        if (rest.empty()) return bad("shot needs a file name");
        s.kind = Step::Kind::shot;
        s.path = rest;
        out.push_back(s);
    } else if (verb == "mouse") {
        s.kind = Step::Kind::mouse;
        std::istringstream args(rest);
        if (!(args >> s.x >> s.y >> s.buttons)) return bad("mouse needs x y buttons");
        out.push_back(s);
    } else {
        return bad("unknown step '" + shortQuote(verb) + "'");
    }
    return "";
}

std::string HeadlessBackend::loadScript(std::string scriptText) {
    // Checked whole now, read a line at a time as the program runs: a long script costs its
    // text, not its steps.
    std::istringstream in(scriptText);
    std::string line;
    int number = 0;
    std::deque<Step> scratch;
    while (std::getline(in, line)) {
        scratch.clear();
        std::string error = parseLine(line, ++number, scratch);
        if (!error.empty()) return error;
    }
    Step s;
    s.kind = Step::Kind::script;
    s.script = std::make_shared<ScriptText>(ScriptText{std::move(scriptText), 0, 0});
    script_.push_back(std::move(s));
    return "";
}

bool HeadlessBackend::expandScript() {
    // The next line's steps go in front of the script's own step, so steps added after
    // loadScript still come after the whole script.
    ScriptText& text = *script_.front().script;
    std::deque<Step> steps;
    while (steps.empty() && text.offset < text.text.size()) {
        std::size_t end = text.text.find('\n', text.offset);
        if (end == std::string::npos) end = text.text.size();
        parseLine(text.text.substr(text.offset, end - text.offset), ++text.line, steps);
        text.offset = end + 1;
    }
    if (steps.empty()) {
        script_.pop_front();
        return false;
    }
    script_.insert(script_.begin(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    return true;
}

void HeadlessBackend::runScript(bool programIdle) {
    if (inScript_ || !pc_) return;
    inScript_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inScript_};
    // Keys typed in this pass have not been read yet: the program is not idle until a later
    // empty poll.
    bool typed = false;
    while (!script_.empty()) {
        if (script_.front().kind == Step::Kind::script) {
            expandScript();
            continue;
        }
        Step& s = script_.front();
        if (stepStarted_s_ < 0) stepStarted_s_ = clock_.now_s();
        switch (s.kind) {
            case Step::Kind::script: break;
            case Step::Kind::key:
                if (pc_->keysWaiting() >= Pc::kKeyBufferSize) return;  // typed when there is room
                if (s.unicode) pc_->pressText(s.unicode);
                else pc_->pressKey(s.ascii, s.scan);
                typed = true;
                break;
            case Step::Kind::wait:
                if (clock_.now_s() < stepStarted_s_ + s.seconds) return;
                break;
            case Step::Kind::at:
                if (clock_.now_s() < s.seconds) return;
                break;
            case Step::Kind::idle:
                if (!programIdle || typed) return;
                break;
            case Step::Kind::call: {
                auto action = std::move(s.action);
                script_.pop_front();
                stepStarted_s_ = -1;
                action();
                continue;
            }
            case Step::Kind::shot:
                if (std::string why = writeScreenshot(s.path); !why.empty() && outputError_.empty())
                    outputError_ = "cannot write " + s.path + ": " + why;
                break;
            case Step::Kind::mouse:
                pc_->mouseMoved(s.x, s.y);
                pc_->mouseButtons(s.buttons);
                break;
        }
        script_.pop_front();
        stepStarted_s_ = -1;
    }
}

void HeadlessBackend::idle(IdleKind kind) {
    switch (kind) {
        case IdleKind::keyPoll: {
            runScript(true);
            if (pc_ && pc_->keysWaiting() > 0) {
                clock_.keyPolled(clock_.now_s(), false);
                return;
            }
            ProgramWaits waits;
            if (windowRule()) {
                waits = pc_->waits();
                waits.inputDue_s = scriptDue_s();
            }
            clock_.poll(kind, waits);
            double now = clock_.now_s();
            // A replay ends where its recorded run gave up waiting.
            // kept on purpose: NOT-BUGS.md, «A recording is input from a stranger»
            if (pc_ && pc_->replayTimedOut()) throw ScriptExhausted{now};
            // A replay still to come counts as script: the player may pause for long.
            if (script_.empty() && !(pc_ && pc_->replayPending())) {
                if (idleSince_s_ < 0) idleSince_s_ = now;
                if (now - idleSince_s_ > options_.idleLimit_s) throw ScriptExhausted{now};
            } else {
                idleSince_s_ = -1;
            }
            return;
        }
        case IdleKind::busyPoll:
        case IdleKind::tickPoll: clock_.poll(kind); break;
    }
}

double HeadlessBackend::scriptDue_s() const {
    // What runScript left waiting: a wait or an `at` comes due at its time; anything else
    // goes on at the next poll.
    if (script_.empty()) return HUGE_VAL;
    const Step& s = script_.front();
    switch (s.kind) {
        case Step::Kind::wait: return stepStarted_s_ + s.seconds;
        case Step::Kind::at: return s.seconds;
        default: return clock_.now_s();
    }
}

void HeadlessBackend::waitUntil(double t_s) { clock_.waitUntil(t_s); }

// The window shows each step as a frame at 70 Hz; virtual time keeps the same pace.
void HeadlessBackend::frame() { clock_.frame(); }

void HeadlessBackend::pump() {
    runScript(false);
    if (!script_.empty()) idleSince_s_ = -1;
}

std::uint64_t HeadlessBackend::queueTone(double frequency_hz, double duration_s) {
    // Forgets the finished ones first, as the window does: a long run of foreground tones
    // (counts with sound off) must not pile up.
    schedule_.pending(clock_.now_s());
    return schedule_.queue(frequency_hz, duration_s, clock_.now_s());
}

}  // namespace zarvoni
