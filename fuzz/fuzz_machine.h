// What every fuzz target needs: one headless emulated PC for the whole run, and a file in a
// directory of its own that each input is written to before the code under test reads it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "runtime/screen.h"

namespace zarvoni::fuzzing {

class FuzzMachine {
public:
    // tag names the temporary directory; fileName the file inside it.
    FuzzMachine(const std::string& tag, const std::string& fileName) : pc(backend), scope(pc) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/zarvoni-" + tag + "-fuzz-XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        dir = templ + "/";
        file = dir + fileName;
    }
    ~FuzzMachine() {
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

    // The input becomes the whole file.
    void writeFile(const std::uint8_t* data, std::size_t size) const {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            ssize_t w = write(fd, data + done, size - done);
            if (w <= 0) std::abort();
            done += static_cast<std::size_t>(w);
        }
        close(fd);
    }

    HeadlessBackend backend;
    Pc pc;
    PcScope scope;
    std::string dir;  // ends in "/"
    std::string file;
};

}  // namespace zarvoni::fuzzing
