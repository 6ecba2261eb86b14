// The self-check of the program file: the CRC-32 of the file from offset 128 to its end
// against the sum stored inside the first 128 bytes. A changed file is reported as a likely
// virus, and the user may accept it, which stores the current sum.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvoni {

// The first 128 bytes are never summed, so a sum stored among them does not change the sum.
inline constexpr std::int64_t kUnsummedBytes = 128;
// Where the 4-byte sum (little-endian) lives. In a 64-bit ELF program: the physical-address
// field (p_paddr) of the first program header, which starts at 64; Linux's loader, ld.so,
// ldd and gdb do not read that field of the program-header entry, so the program runs the
// same with any value there. In the page's WebAssembly module: the same offset, inside a
// custom section of its own that the build puts first (integrity/tools/stamp.cpp) and the
// browser passes over.
inline constexpr std::int64_t kStoredSumOffset = 88;
// The summed range is read in blocks of this many bytes.
inline constexpr std::size_t kSelfCheckBlockBytes = 30'000;

// Prints the self-check's part of the start-up log. Returns when the sums match or the user
// accepts the current sum (which is then stored); otherwise the program ends (ProgramExit,
// exit code 2). A program file that may not be written throws RuntimeError.
void checkProgramFile();

// The sum as the check computes it, of a whole program file's bytes (0 for a file of 128
// bytes or fewer); used by the stamping tool of the build as well.
std::uint32_t programFileSum(std::string_view fileBytes);

}  // namespace zarvoni
