#include "machine/sound_effects.h"

#include <array>

#include "machine/machine_state.h"
#include "runtime/screen.h"
#include "runtime/sound.h"

namespace zarvoni {

namespace {

// By effect number; 0 and 4 have none.
constexpr std::array<std::string_view, 16> kEffectMelodies = {
    "",
    "MFT255L16O4CDEGO6C",             // 1 cris cross
    "MBT170O1L8CO2CO1CDCA-A-FGFA-F",  // 2 game lost
    "MBT255L16O6CO4GEDC",             // 3 a win arrives
    "",
    "MFT255L16O6CO4GEDCCDEFGO6CEG",                         // 5 paid into the coins
    "MBT220O0D20",                                          // 6 reel 1 stops
    "MBT220O0E20",                                          // 7 reel 2 stops
    "MBT220O0F20",                                          // 8 reel 3 stops
    "MfO2F31G31A31B21A31B31",                               // 9 the gamble doubles
    "MBO0T120D30E20",                                       // 10 reel 1 held
    "MBO0T120D30F20",                                       // 11 reel 2 held
    "MBO0T120D30G20",                                       // 12 reel 3 held, automatic holds
    "MBT175O0B30A30G30F30E30D30C30",                        // 13 holds cancelled
    "MBT220O0C20",                                          // 14 a spin starts
    "MBT181F50E50D50<A50F50E50D50<F50E50D50<A50F50E50D50",  // 15 the gamble loses
};

}  // namespace

std::string_view effectMelody(int n) {
    if (n < 0 || n >= static_cast<int>(kEffectMelodies.size())) return {};
    return kEffectMelodies[static_cast<std::size_t>(n)];
}

void playEffect(int n) {
    if (machineState().soundOn != 1) return;
    std::string_view melody = effectMelody(n);
    if (!melody.empty()) playMusic(melody);
}

void playMachineTone(double frequency_hz, double duration_ticks) {
    if (machineState().soundOn) playTone(frequency_hz, duration_ticks);
}

}  // namespace zarvoni
