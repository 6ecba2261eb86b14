#include "startup/program.h"

#include <new>

#include "platform/errors.h"
#include "startup/startup.h"

namespace zarvoni {

int runProgram() {
    try {
        runStartup();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return 0;
}

}  // namespace zarvoni
