#include "platform/headless_backend.h"

#include <cmath>
#include <sstream>

#include "platform/cp737.h"
#include "platform/key_names.h"
#include "platform/pc.h"
#include "platform/png_writer.h"

namespace zarvoni {

HeadlessBackend::HeadlessBackend(Options options)
    : options_(options),
      clock_(EmulatedClock::Quanta{options.keyPollQuantum_s, options.busyQuantum_s, options.tickQuantum_s, options.keyPollToFrame}) {
    if (options_.keepToneLog) schedule_.setLog(&toneLog_);
}

void HeadlessBackend::setKeyPollQuantum(double quantum_s) {
    options_.keyPollQuantum_s = quantum_s;
    EmulatedClock::Quanta q = clock_.quanta();
    q.keyPoll_s = quantum_s;
    clock_.setQuanta(q);
}

void HeadlessBackend::setKeyPollToFrame(bool toFrame) {
    options_.keyPollToFrame = toFrame;
    EmulatedClock::Quanta q = clock_.quanta();
    q.keyPollToFrame = toFrame;
    clock_.setQuanta(q);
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

void HeadlessBackend::screenshot(const std::string& path) {
    Step s;
    s.kind = Step::Kind::shot;
    s.path = path;
    script_.push_back(s);
}

std::string HeadlessBackend::loadScript(const std::string& scriptText) {
    std::istringstream in(scriptText);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::string verb, rest;
        std::size_t sp = line.find(' ', start);
        verb = line.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
        rest = sp == std::string::npos ? "" : line.substr(sp + 1);
        auto bad = [&](const std::string& why) { return "script line " + std::to_string(number) + ": " + why; };
        if (verb == "key") {
            if (auto named = keyByName(rest)) {
                key(named->ascii, named->scan);
            } else if (rest.rfind("code ", 0) == 0) {
                // Any key the BIOS can hand over: its ASCII code and scan code.
                std::istringstream args(rest.substr(5));
                int ascii = -1, scan = -1;
                std::string extra;
                if (!(args >> ascii >> scan) || (args >> extra) || ascii < 0 || ascii > 255 || scan < 0 || scan > 255)
                    return bad("key code needs an ASCII code and a scan code, 0 to 255");
                key(static_cast<std::uint8_t>(ascii), static_cast<std::uint8_t>(scan));
            } else {
                if (rest.empty()) return bad("key needs a name");
                std::size_t i = 0;
                char32_t u = cp737detail::decodeUtf8(rest.data(), rest.size(), i);
                if (i != rest.size()) return bad("unknown key '" + rest + "'");
                Step s;
                s.unicode = u;
                script_.push_back(s);
            }
        } else if (verb == "text") {
            text(rest);
        } else if (verb == "wait") {
            try { wait(std::stod(rest)); } catch (...) { return bad("wait needs seconds"); }
        } else if (verb == "idle") {
            waitForIdle();
        } else if (verb == "shot") {
            if (rest.empty()) return bad("shot needs a file name");
            screenshot(rest);
        } else if (verb == "mouse") {
            Step s;
            s.kind = Step::Kind::mouse;
            std::istringstream args(rest);
            if (!(args >> s.x >> s.y >> s.buttons)) return bad("mouse needs x y buttons");
            script_.push_back(s);
        } else {
            return bad("unknown step '" + verb + "'");
        }
    }
    return "";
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
        Step& s = script_.front();
        if (stepStarted_s_ < 0) stepStarted_s_ = clock_.now_s();
        switch (s.kind) {
            case Step::Kind::key:
                if (pc_->keysWaiting() >= Pc::kKeyBufferSize) return;  // typed when there is room
                if (s.unicode) pc_->pressText(s.unicode);
                else pc_->pressKey(s.ascii, s.scan);
                typed = true;
                break;
            case Step::Kind::wait:
                if (clock_.now_s() < stepStarted_s_ + s.seconds) return;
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
            case Step::Kind::shot: writeScreenshot(s.path); break;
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
            ++emptyPolls_;
            runScript(true);
            if (pc_ && pc_->keysWaiting() > 0) return;
            clock_.poll(kind);
            double now = clock_.now_s();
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
