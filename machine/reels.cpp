#include "machine/reels.h"

#include "platform/run_state.h"

namespace zarvoni {

namespace {
struct ReelTables {
    std::array<LowerStrip, kReels> lower{};
    std::array<std::array<UpperStrip, kReels>, kStakeLevels + 1> upper{};
};
}  // namespace

std::array<LowerStrip, kReels>& lowerStrip() { return runState<ReelTables>().lower; }
std::array<std::array<UpperStrip, kReels>, kStakeLevels + 1>& upperStrip() { return runState<ReelTables>().upper; }

void fillReelTables() {
    for (int r = 0; r < kReels; ++r)
        for (int i = 0; i <= kLowerCells; ++i) lowerStrip()[r][i] = kLowerStripData[r][i];
    for (int level = 1; level <= kStakeLevels; ++level)
        for (int r = 0; r < kReels; ++r)
            for (int i = 0; i <= kUpperCells; ++i) upperStrip()[level][r][i] = kUpperStripData[level - 1][r][i];
}

Symbol lowerCell(int reel, int p, int offset) {
    return lowerStrip()[static_cast<std::size_t>(reel - 1)]
                       [static_cast<std::size_t>(stripIndex(p, offset, kLowerCells))];
}

Symbol upperCell(int reel, int level, int p, int offset) {
    return upperStrip()[static_cast<std::size_t>(level)][static_cast<std::size_t>(reel - 1)]
                       [static_cast<std::size_t>(stripIndex(p, offset, kUpperCells))];
}

ShownCell upperShownCell(int reel, int level, int p, int offset) {
    Symbol s = upperCell(reel, level, p, offset);
    if (s != 0) return {s, false};
    return {upperCell(reel, kStakeLevels, p, offset), true};
}

}  // namespace zarvoni
