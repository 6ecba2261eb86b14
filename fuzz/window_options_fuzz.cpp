// Fuzz target for the window's options file (window.conf): any bytes as the file. It is read
// as options within their ranges that write and read back the same, or counted as damaged
// with a short message and the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/window/window_options.h"

using namespace zarvoni;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const WindowOptions o = parseWindowOptions(text, error);
    if (!error.empty()) {
        if (error.size() > 200 || !(o == WindowOptions{})) std::abort();
        return 0;
    }
    if (o.width < 64 || o.width > 16384 || o.height < 64 || o.height > 16384 || o.volume_percent < 0 ||
        o.volume_percent > 100 || o.x.has_value() != o.y.has_value())
        std::abort();
    std::string again;
    if (!(parseWindowOptions(formatWindowOptions(o), again) == o) || !again.empty()) std::abort();
    return 0;
}
