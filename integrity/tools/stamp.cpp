// zarvoni-stamp: stores the self-check sum in a freshly linked program, so that the program
// passes its own check with " Ok." from the first start.
//
//     zarvoni-stamp PROGRAM [--check]
//
// The sum (CRC-32 of the file from offset 128 on) goes little-endian into the low four bytes
// of the first program header's physical-address field, which Linux never reads. --check
// only reports whether the stored sum is right (exit code 1 if not).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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
    // The field must be where the self-check looks: a 64-bit little-endian ELF file whose
    // program headers follow the ELF header directly.
    if (bytes.size() < static_cast<std::size_t>(zarvoni::kUnsummedBytes) || bytes.compare(0, 4, "\x7F" "ELF") != 0)
        return fail(path, "not an ELF file");
    if (bytes[4] != 2 || bytes[5] != 1) return fail(path, "not a 64-bit little-endian ELF file");
    if (little(bytes, kPhoffOffset, 8) != kElfHeaderBytes || little(bytes, kPhnumOffset, 2) == 0)
        return fail(path, "program headers do not start at offset 64");
    static_assert(zarvoni::kStoredSumOffset == kElfHeaderBytes + 24, "p_paddr of the first program header");

    const auto at = static_cast<std::size_t>(zarvoni::kStoredSumOffset);
    const std::uint32_t sum = zarvoni::crc32Of(std::string_view(bytes).substr(static_cast<std::size_t>(zarvoni::kUnsummedBytes)));
    const auto stored = static_cast<std::uint32_t>(little(bytes, at, 4));
    if (checkOnly) {
        std::printf("%s: stored %08X, sum %08X: %s\n", path, stored, sum, stored == sum ? "ok" : "differs");
        return stored == sum ? 0 : 1;
    }
    if (stored == sum) return 0;
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return fail(path, "cannot write");
    char le[4];
    for (int i = 0; i < 4; ++i) le[i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(le, 4);
    out.flush();
    if (!out) return fail(path, "cannot write");
    return 0;
}
