// The state of the machine: one record for the whole run, partly reset at every new game.
// Money boxes are doubles that always hold whole numbers.
#pragma once

#include <array>
#include <cstdint>

namespace zarvoni {

struct MachineState {
    // The four money boxes.
    double coins = 0;
    double win = 0;
    double upperCredit = 0;
    double spinWin = 0;

    std::array<std::int16_t, 3> lowerPos{1, 1, 1};  // 1, 1, 1 at every new game
    std::array<std::int16_t, 3> upperPos{5, 0, 0};  // kept from game to game
    bool holdsOffered = false;
    std::array<bool, 3> held{false, false, false};
    bool crisCross = false;
    std::int16_t stakeLevel = 1;  // the stake is 4 × stakeLevel
    std::int16_t maxStakeLevel = 1;
    std::int16_t chooserResult = 0;  // 0 spin, 1 credit moved down, 2 credit taken
    std::int16_t lampPos = 4;
    std::int16_t winningPair = 2;
    std::int16_t soundOn = 1;
    // kept on purpose: NOT-BUGS.md, «`lastAnswer` is shared and never reset»
    std::int16_t lastAnswer = 0;
    std::int16_t upAnswer = 0;
    std::int16_t pairDraw10 = 0;
};

// The one machine of the run.
MachineState& machineState();

}  // namespace zarvoni
