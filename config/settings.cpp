#include "config/settings.h"

namespace zarvoni {

Settings& settings() {
    static Settings s;
    return s;
}

}  // namespace zarvoni
