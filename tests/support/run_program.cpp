#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/headless_pc.h"
#include "tests/support/temp_files.h"

namespace fs = std::filesystem;

namespace zarvoni::testing {

namespace {
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
}  // namespace

ProgramDir::ProgramDir() {
    std::string templ = (fs::temp_directory_path() / "zarvoni-run-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    for (const auto& e : fs::directory_iterator(binDir())) {
        std::string name = e.path().filename().string();
        if (name.rfind("ZARVONI.", 0) == 0 && name != "ZARVONI.CFG") fs::copy_file(e.path(), path_ + "/" + name);
    }
    fs::copy_file(binDir() + "/zarvoni-headless", path_ + "/zarvoni-headless");
}

ProgramDir::~ProgramDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

ProgramRun ProgramDir::run(const std::string& script, const std::vector<std::string>& args) const {
    std::ofstream(path_ + "/.script") << script;
    std::string cmd = quote(path_ + "/zarvoni-headless") + " --script " + quote(path_ + "/.script");
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(path_ + "/.out") + " 2>" + quote(path_ + "/.err");
    int status = std::system(cmd.c_str());
    ProgramRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.screen = readAll(path_ + "/.out");
    r.errors = readAll(path_ + "/.err");
    fs::remove(path_ + "/.script");
    fs::remove(path_ + "/.out");
    fs::remove(path_ + "/.err");
    return r;
}

}  // namespace zarvoni::testing
