#include "tests/support/headless_pc.h"

#include "platform/cp737.h"

namespace zarvoni::testing {

std::string HeadlessPc::textRow(int row) const {
    std::string s;
    const std::uint8_t* t = const_cast<Pc&>(machine).textMemory();
    for (int c = 0; c < 80; ++c) s += static_cast<char>(t[((row - 1) * 80 + c) * 2]);
    return s;
}

std::string HeadlessPc::textRowUtf8(int row) const { return cp737ToUtf8(textRow(row)); }

std::uint8_t HeadlessPc::attributeAt(int row, int column) const {
    return const_cast<Pc&>(machine).textMemory()[((row - 1) * 80 + (column - 1)) * 2 + 1];
}

}  // namespace zarvoni::testing
