#pragma once

#include <stdexcept>
#include <string>

namespace assets {

// Bad source art or an output that cannot be written; the message names the
// file (and line) so the artist can fix it.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace assets
