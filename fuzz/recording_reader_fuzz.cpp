// Fuzz target for the recording reader: any bytes as a recording from a stranger. It is
// refused with a short, printable "line N: why", or read into values a run could have
// written, which write back as they were read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/recording.h"

using namespace zarvoni;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)isRecording(text);
    Recording r;
    const std::string why = parseRecording(text, r);
    if (!why.empty()) {
        if (why.rfind("line ", 0) != 0 || why.size() > 200) std::abort();
        for (unsigned char c : why)
            if (c < 0x20 || c == 0x7F) std::abort();
        return 0;
    }
    const RecordingStart& s = r.start;
    if (!(s.timeOfDay_s >= 0 && s.timeOfDay_s < 86400)) std::abort();
    if (s.config != "none" && s.config.size() > 2 * Recording::kMostConfigBytes) std::abort();
    if (!s.directory.empty() &&
        (s.directory.size() > 2 * Recording::kMostDirectoryBytes || s.directory.compare(0, 2, "2F") != 0))
        std::abort();
    std::uint64_t lastBoundary = 0;
    double lastTime = 0;
    for (const Recording::Entry& e : r.entries) {
        const double t = std::strtod(e.time.c_str(), nullptr);
        if (e.boundary < lastBoundary || e.boundary > Recording::kLatestBoundary || t < lastTime ||
            !(t < Recording::kLatestTime_s))
            std::abort();
        lastBoundary = e.boundary;
        lastTime = t;
        if (e.kind == Recording::Entry::Kind::input) {
            // What the reader took, the writer writes so that it reads back the same.
            RecordedInput back;
            if (!parseInput(formatInput(e.input), back).empty() || formatInput(back) != formatInput(e.input))
                std::abort();
        }
    }
    return 0;
}
