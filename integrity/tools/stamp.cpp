// zarvoni-stamp: stores the self-check sum in a freshly linked program, so that the program
// passes its own check with " Ok." from the first start.
//
//     zarvoni-stamp PROGRAM [--check]
//
// The sum (CRC-32 of the file from offset 128 on) goes little-endian to offset 88. In an ELF
// program that is the low four bytes of the first program header's physical-address field,
// which Linux never reads. A WebAssembly module gets a custom section of its own placed
// first, filling bytes 8 to 127, which the browser ignores; the sum sits inside it. --check
// only reports whether the stored sum is right (exit code 1 if not).
// kept on purpose: NOT-BUGS.md, «The self-check's sum sits where Linux never reads»
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/whole_file.h"
#include "formats/crc32.h"
#include "integrity/self_check.h"

namespace {

constexpr std::size_t kElfHeaderBytes = 64;
constexpr std::size_t kPhoffOffset = 32;  // e_phoff in a 64-bit ELF header
constexpr std::size_t kPhnumOffset = 56;  // e_phnum

std::uint64_t little(const std::string& b, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// The WebAssembly module's leading custom section: id 0, its size, its name, then zeros up
// to offset 128 with the sum among them.
// kept on purpose: NOT-BUGS.md, «In the browser the program file is the WebAssembly module»
constexpr std::string_view kWasmHeader{"\0asm\x01\0\0\0", 8};
constexpr std::string_view kSumSectionName = "zarvoni-self-check";
constexpr std::size_t kSumSectionBytes = static_cast<std::size_t>(zarvoni::kUnsummedBytes) - kWasmHeader.size();
static_assert(kSumSectionBytes - 2 < 128, "the section's size fits one LEB128 byte");
static_assert(static_cast<std::size_t>(zarvoni::kStoredSumOffset) >= kWasmHeader.size() + 3 + kSumSectionName.size(),
              "the sum lies in the section's contents");

std::string sumSection() {
    std::string s(kSumSectionBytes, '\0');
    s[1] = static_cast<char>(kSumSectionBytes - 2);
    s[2] = static_cast<char>(kSumSectionName.size());
    s.replace(3, kSumSectionName.size(), kSumSectionName);
    return s;
}

// Gives the module its leading sum section unless it has it already; false if the bytes
// are no WebAssembly module.
bool placeWasmSumSection(std::string& bytes) {
    if (bytes.size() < kWasmHeader.size() || bytes.compare(0, kWasmHeader.size(), kWasmHeader) != 0) return false;
    const std::string section = sumSection();
    const std::size_t nameEnd = 3 + kSumSectionName.size();
    if (bytes.size() < kWasmHeader.size() + section.size() ||
        bytes.compare(kWasmHeader.size(), nameEnd, section, 0, nameEnd) != 0)
        bytes.insert(kWasmHeader.size(), section);
    return true;
}

int fail(const char* program, const std::string& why) {
    std::fprintf(stderr, "zarvoni-stamp: %s: %s\n", program, why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--check")) {
        std::fprintf(stderr, "usage: zarvoni-stamp PROGRAM [--check]\n");
        return 64;
    }
    const char* path = argv[1];
    const bool checkOnly = argc == 3;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(path, "cannot read");
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t original = bytes.size();
    const bool wasm = placeWasmSumSection(bytes);
    if (wasm && checkOnly && bytes.size() != original) return fail(path, "the module has no self-check section");
    // In an ELF program the field must be where the self-check looks: a 64-bit little-endian
    // file whose program headers follow the ELF header directly.
    if (!wasm) {
        if (bytes.size() < static_cast<std::size_t>(zarvoni::kUnsummedBytes) || bytes.compare(0, 4,
                                                                                              "\x7F"
                                                                                              "ELF") != 0)
            return fail(path, "neither an ELF file nor a WebAssembly module");
        if (bytes[4] != 2 || bytes[5] != 1) return fail(path, "not a 64-bit little-endian ELF file");
        if (little(bytes, kPhoffOffset, 8) != kElfHeaderBytes || little(bytes, kPhnumOffset, 2) == 0)
            return fail(path, "program headers do not start at offset 64");
    }
    static_assert(zarvoni::kStoredSumOffset == kElfHeaderBytes + 24, "p_paddr of the first program header");

    const auto at = static_cast<std::size_t>(zarvoni::kStoredSumOffset);
    const std::uint32_t sum =
        zarvoni::crc32Of(std::string_view(bytes).substr(static_cast<std::size_t>(zarvoni::kUnsummedBytes)));
    const auto stored = static_cast<std::uint32_t>(little(bytes, at, 4));
    if (checkOnly) {
        std::printf("%s: stored %08X, sum %08X: %s\n", path, stored, sum, stored == sum ? "ok" : "differs");
        return stored == sum ? 0 : 1;
    }
    if (stored == sum && bytes.size() == original) return 0;
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((sum >> (8 * i)) & 0xFF);
    if (bytes.size() == original) {
        // Only the four bytes change: written in place, so a failed write cannot cut the program.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(at));
        out.write(bytes.data() + at, 4);
        out.flush();
        if (!out) return fail(path, "cannot write");
        return 0;
    }
    // A section was inserted: the whole module is new, written beside it and renamed over,
    // with the module's own mode.
    const std::string error = zarvoni::writeWholeFile(path, bytes, zarvoni::WholeFileMode::asCreated(0755).orKept());
    if (!error.empty()) return fail(path, "cannot replace it (" + error + ")");
    return 0;
}
