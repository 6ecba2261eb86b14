// zarvoni-par: the machine's par sheet, exact, or checked by seeded play.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/par/par_sheet.h"
#include "apps/par/par_simulation.h"
#include "platform/whole_file.h"
#include "machine/reels.h"
#include "platform/run_state.h"

namespace {

constexpr const char* kUsage =
    "usage: zarvoni-par                 print the par sheet (Markdown)\n"
    "       zarvoni-par --write FILE    write it to FILE\n"
    "       zarvoni-par --simulate N [--seed S]\n"
    "                                   play N spins of each kind through the game's code and\n"
    "                                   print the measured figures beside the exact ones\n";

bool parseCount(const char* text, unsigned long long max, unsigned long long& out) {
    if (!text || !*text || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zarvoni;
    std::string writePath;
    unsigned long long spins = 0, seed = 1;
    bool simulate = false;
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "zarvoni-par: %s\n%s", why.c_str(), kUsage);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--write") {
            if (!value || !*value) return fail("--write needs a file name");
            writePath = value;
            ++i;
        } else if (a == "--simulate") {
            if (!parseCount(value, 1000000000000ull, spins) || spins == 0)
                return fail("--simulate needs a number of spins from 1 to 10^12");
            simulate = true;
            ++i;
        } else if (a == "--seed") {
            if (!parseCount(value, 0xFFFFFFFFull, seed)) return fail("--seed needs a number from 0 to 4294967295");
            ++i;
        } else {
            return fail("unknown option \"" + std::string(a) + "\"");
        }
    }
    if (simulate && !writePath.empty()) return fail("--write and --simulate do not go together");

    RunScope run;
    fillReelTables();
    par::ParSheet sheet = par::computeParSheet(Settings{});
    if (simulate) {
        std::fputs(par::simulationReport(sheet, static_cast<long>(spins), static_cast<std::uint32_t>(seed)).c_str(),
                   stdout);
        return 0;
    }
    std::string text = par::parSheetMarkdown(sheet);
    if (writePath.empty()) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    // The whole sheet or the old one, with the mode a new file gets.
    if (std::string error = writeWholeFile(writePath, text, WholeFileMode::asCreated(0666)); !error.empty()) {
        std::fprintf(stderr, "zarvoni-par: cannot write %s (%s)\n", writePath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
