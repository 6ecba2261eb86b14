#include "file_output.h"

#include "asset_error.h"
#include "platform/whole_file.h"

namespace assets {

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (std::string error = zarvoni::writeWholeFile(path, text, zarvoni::WholeFileMode::asCreated(0644));
        !error.empty())
        throw AssetError(path + ": " + error);
}

}  // namespace assets
