// What the tests of the win counting, the gamble and the upper reels share: a game screen
// with the one-second timer bound to the lamps, and the sounds read back from the tone log
// (which effects were heard, the counting tones).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/settings.h"
#include "machine/game_screen.h"
#include "machine/game_text.h"
#include "machine/lamps.h"
#include "machine/machine_state.h"
#include "platform/pc.h"
#include "runtime/traps.h"
#include "tests/machine/machine_fixture.h"

namespace zarvoni::testing {

// The pitch of a note of the music strings (octave 0..6, note 0 = C .. 11 = B) as the
// speaker plays it.
inline double noteHz(int octave, int note) {
    static constexpr double kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
    return Pc::speakerFrequency(std::round(kOctave6[note] / std::pow(2.0, 6 - octave)));
}

enum Pitch { C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11 };

// The notes of the effects these tests listen for, in order (effect 15 from octave o).
inline std::vector<double> effectNotes(int n, int o = 4) {
    auto lower = [](int oct) { return std::max(0, oct); };
    switch (n) {
        case 1: return {noteHz(4, C), noteHz(4, D), noteHz(4, E), noteHz(4, G), noteHz(6, C)};
        case 3: return {noteHz(6, C), noteHz(4, G), noteHz(4, E), noteHz(4, D), noteHz(4, C)};
        case 5:
            return {noteHz(6, C), noteHz(4, G), noteHz(4, E), noteHz(4, D), noteHz(4, C), noteHz(4, C), noteHz(4, D),
                    noteHz(4, E), noteHz(4, F), noteHz(4, G), noteHz(6, C), noteHz(6, E), noteHz(6, G)};
        case 6: return {noteHz(0, D)};
        case 7: return {noteHz(0, E)};
        case 8: return {noteHz(0, F)};
        case 9: return {noteHz(2, F), noteHz(2, G), noteHz(2, A), noteHz(2, B), noteHz(2, A), noteHz(2, B)};
        case 14: return {noteHz(0, C)};
        case 15: {
            int o1 = lower(o - 1), o2 = lower(o - 2), o3 = lower(o - 3);
            return {noteHz(o, F),  noteHz(o, E),  noteHz(o, D),  noteHz(o1, A), noteHz(o1, F),
                    noteHz(o1, E), noteHz(o1, D), noteHz(o2, F), noteHz(o2, E), noteHz(o2, D),
                    noteHz(o3, A), noteHz(o3, F), noteHz(o3, E), noteHz(o3, D)};
        }
        default: ADD_FAILURE() << "no notes for effect " << n; return {};
    }
}

// The sounding tones of a tone log (silences left out), from record `from` on.
inline std::vector<double> soundingTones(const std::vector<ToneRecord>& log, std::size_t from = 0) {
    std::vector<double> out;
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].frequency_hz > 0) out.push_back(log[i].frequency_hz);
    return out;
}

inline bool containsRun(const std::vector<double>& heard, const std::vector<double>& run) {
    return !run.empty() && std::search(heard.begin(), heard.end(), run.begin(), run.end()) != heard.end();
}

// Whether effect n was heard somewhere in the log (effect 15 in whatever octave it began).
inline bool heardEffect(const std::vector<ToneRecord>& log, int n, std::size_t from = 0) {
    auto heard = soundingTones(log, from);
    if (n != 15) return containsRun(heard, effectNotes(n));
    for (int o = 0; o <= 6; ++o)
        if (containsRun(heard, effectNotes(15, o))) return true;
    return false;
}

// The counting tones of a log: the pairs (7t + 337, 7t + 237) Hz of 0.3 and 0.1 ticks.
inline bool isCountTone(const ToneRecord& t) {
    return std::abs(t.length_s - 0.3 / 18.2) < 1e-9 || std::abs(t.length_s - 0.1 / 18.2) < 1e-9;
}
inline int countedUnits(const std::vector<ToneRecord>& log, std::size_t from = 0) {
    int n = 0;
    for (std::size_t i = from; i < log.size(); ++i)
        if (std::abs(log[i].length_s - 0.3 / 18.2) < 1e-9) ++n;
    return n;
}

// The game screen as a game begins, settings at their defaults, the timer bound to the
// lamps (switched off, as at start-up).
class GameTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        machineState().coins = 40;
        drawGameScreen();
        onTrap(Trap::timer, onSecondTick);
        setTrapState(Trap::timer, TrapState::off);
    }

    bool timerOn() const { return trapState(Trap::timer) == TrapState::on; }
    const std::vector<ToneRecord>& tones() const { return backend.toneLog(); }
    // Types a key once the program has been running for `after_s` more seconds.
    void keyAfter(double after_s, std::uint8_t ascii) {
        backend.wait(after_s);
        backend.key(ascii);
    }
};

}  // namespace zarvoni::testing
