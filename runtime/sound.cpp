#include "runtime/sound.h"

#include <array>
#include <cctype>
#include <cmath>
#include <deque>
#include <string>

#include "platform/errors.h"
#include "platform/pc.h"
#include "platform/run_state.h"
#include "runtime/traps.h"

namespace zarvoni {

namespace {

// The music player's settings; they carry over from one PLAY to the next.
struct MusicState {
    bool foreground = true;
    int tempo = 120;
    int length = 4;
    int octave = 4;
    enum class Articulation { normal, legato, staccato } articulation = Articulation::normal;
};
MusicState& music() { return runState<MusicState>(); }

// BASIC's music buffer: the background notes not yet sounded.
struct MusicQueue {
    std::deque<std::uint64_t> tones;
};

// A tone of the timer-chip divisor for frequency_hz (0: silence) lasting duration_s.
// Foreground: returns when it has sounded. Background: queued, returns at once unless the
// queue already holds kMusicQueue notes; then the program waits for the oldest.
void sound(double frequency_hz, double duration_s, bool foreground) {
    if (duration_s <= 0) return;
    Speaker& speaker = pc().speaker();
    if (!foreground) {
        std::deque<std::uint64_t>& queued = runState<MusicQueue>().tones;
        while (!queued.empty() && speaker.done(queued.front())) queued.pop_front();
        while (speaker.pending() >= kMusicQueue && !queued.empty()) {
            speaker.wait(queued.front());
            queued.pop_front();
        }
        queued.push_back(speaker.start(frequency_hz, duration_s));
        return;
    }
    speaker.wait(speaker.start(frequency_hz, duration_s));
}

}  // namespace

void playTone(double frequency_hz, double duration_ticks) {
    if (frequency_hz < 0 || duration_ticks < 0) throw invalidArgument("tone");
    // kept on purpose: NOT-BUGS.md, «`playTone` follows the music player's mode»
    sound(frequency_hz, duration_ticks / 18.2, music().foreground);
    serviceTraps();
}

namespace {

// Octave 6, C to B, in hertz; lower octaves halve it.
constexpr std::array<double, 12> kOctave6 = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};

double noteFrequency(int octave, int note) {
    return std::round(kOctave6[static_cast<std::size_t>(note)] / std::pow(2.0, 6 - octave));
}

class MusicParser {
public:
    explicit MusicParser(std::string_view s) : s_(s) {}

    void run() {
        MusicState& ms = music();
        while (i_ < s_.size()) {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_++])));
            switch (c) {
                case ' ':
                case ';': break;
                case 'M': {
                    if (i_ >= s_.size()) bad("M without a letter");
                    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_++])));
                    if (k == 'F') ms.foreground = true;
                    else if (k == 'B') ms.foreground = false;
                    else if (k == 'N') ms.articulation = MusicState::Articulation::normal;
                    else if (k == 'L') ms.articulation = MusicState::Articulation::legato;
                    else if (k == 'S') ms.articulation = MusicState::Articulation::staccato;
                    else bad("unknown M command");
                    break;
                }
                case 'T': ms.tempo = number(32, kLargestNumber); break;  // 32 or more, no upper limit of its own
                case 'L': ms.length = number(1, 64); break;
                case 'O': ms.octave = number(0, 6); break;
                case '<':
                    if (ms.octave > 0) --ms.octave;
                    break;
                case '>':
                    if (ms.octave < 6) ++ms.octave;
                    break;
                case 'N': {
                    int n = number(0, 84);
                    if (n == 0) rest(ms.length);
                    else note((n - 1) / 12, (n - 1) % 12, ms.length);
                    break;
                }
                case 'P': rest(number(1, 64)); break;
                case 'A':
                case 'B':
                case 'C':
                case 'D':
                case 'E':
                case 'F':
                case 'G': {
                    static constexpr int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
                    int n = base[c - 'A'];
                    int octave = ms.octave;
                    if (i_ < s_.size() && (s_[i_] == '#' || s_[i_] == '+')) {
                        ++n;
                        ++i_;
                    } else if (i_ < s_.size() && s_[i_] == '-') {
                        --n;
                        ++i_;
                    }
                    if (n < 0) {
                        n = 11;
                        octave = std::max(0, octave - 1);
                    }
                    if (n > 11) {
                        n = 0;
                        octave = std::min(6, octave + 1);
                    }
                    int length = ms.length;
                    if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) length = number(1, 64);
                    note(octave, n, length);
                    break;
                }
                default: bad(std::string("unknown music command '") + c + "'");
            }
        }
    }

private:
    static constexpr int kLargestNumber = 100000;

    [[noreturn]] void bad(const std::string& why) { throw invalidArgument("music: " + why); }

    int number(int lo, int hi) {
        if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) bad("number expected");
        long v = 0;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            v = v * 10 + (s_[i_++] - '0');
            if (v > kLargestNumber) bad("number too large");
        }
        if (v < lo || v > hi) bad("value out of range");
        return static_cast<int>(v);
    }

    double dotted(double seconds) {
        double add = seconds / 2;
        while (i_ < s_.size() && s_[i_] == '.') {
            seconds += add;
            add /= 2;
            ++i_;
        }
        return seconds;
    }

    void rest(int length) {
        double t = dotted(240.0 / (music().tempo * length));
        sound(0, t, music().foreground);
    }

    void note(int octave, int n, int length) {
        const MusicState& ms = music();
        double t = dotted(240.0 / (ms.tempo * length));
        double on = ms.articulation == MusicState::Articulation::legato     ? t
                    : ms.articulation == MusicState::Articulation::staccato ? t * 3 / 4
                                                                            : t * 7 / 8;
        sound(noteFrequency(octave, n), on, ms.foreground);
        if (t > on) sound(0, t - on, ms.foreground);
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

void playMusic(std::string_view music) {
    MusicParser(music).run();
    serviceTraps();
}

}  // namespace zarvoni
