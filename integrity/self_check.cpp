#include "integrity/self_check.h"

#include <sys/stat.h>

#include <array>

#include "dos/dos_files.h"
#include "dos/host.h"
#include "formats/crc32.h"
#include "platform/errors.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

[[noreturn]] void notFound(const std::string& programPath) {
    printText(text(Text::theFile), false);
    printText(programPath, false);
    printText(text(Text::fileNotFound), true);
    printText(text(Text::maybeInfected), true);
    throw ProgramExit{2};
}

// The language's yes and no keys; any other key asks again.
enum class Answer : std::uint8_t { none, yes, no };

// kept on purpose: NOT-BUGS.md, «The questions take their language's keys: N is yes in Greek and no in English»
Answer answerOf(const std::string& key) {
    if (isYesKey(key)) return Answer::yes;
    if (isNoKey(key)) return Answer::no;
    return Answer::none;
}

std::uint32_t littleEndian32(std::string_view b) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return v;
}

std::string littleEndianBytes(std::uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

// Linux will not open a running program for writing; the file is replaced instead, by a copy
// with the new sum renamed over it, so the running program and the old file stay whole.
// kept on purpose: NOT-BUGS.md, «The self-check writes a copy and renames it over the program»
void storeSum(const std::string& programPath, std::uint32_t sum) {
    ByteFile file(programPath);
    std::string bytes = file.read(static_cast<std::size_t>(file.length()));
    if (static_cast<std::int64_t>(bytes.size()) < kUnsummedBytes) throw RuntimeError(errorCode::inputPastEnd, "short");
    bytes.replace(static_cast<std::size_t>(kStoredSumOffset), 4, littleEndianBytes(sum));
    replaceFileAtomically(programPath, bytes);
}

}  // namespace

std::uint32_t programFileSum(std::string_view fileBytes) {
    if (fileBytes.size() <= static_cast<std::size_t>(kUnsummedBytes)) return 0;
    return crc32Of(fileBytes.substr(static_cast<std::size_t>(kUnsummedBytes)));
}

void checkProgramFile() {
    const std::string programPath = runningProgramPath();
    struct stat st {};
    if (programPath.empty() || stat(programPath.c_str(), &st) != 0) notFound(programPath);
    removeStaleTemporaries(programPath);
    // May it be written? If not, the system's error goes to the error trap.
    // kept on purpose: NOT-BUGS.md, «The self-check writes a copy and renames it over the program»
    requireReplaceable(programPath);

    std::uint32_t sum = 0, stored = 0;
    bool readable = true;
    try {
        ByteFile file(programPath);
        printText(text(Text::selfCheckStart), false);
        Crc32 crc;
        const std::int64_t length = file.length();
        if (length < kUnsummedBytes || file.read(kUnsummedBytes).size() != kUnsummedBytes) {
            readable = false;
        } else {
            const auto summed = static_cast<std::uint64_t>(length - kUnsummedBytes);
            const std::uint64_t blocks = summed / kSelfCheckBlockBytes;
            for (std::uint64_t k = 0; k <= blocks && readable; ++k) {
                const std::size_t want = k < blocks ? kSelfCheckBlockBytes : summed % kSelfCheckBlockBytes;
                const std::string block = file.read(want);
                readable = block.size() == want;
                crc.update(block);
            }
            sum = crc.value();
            // kept on purpose: NOT-BUGS.md, «The self-check's sum sits where Linux never reads»
            const std::string storedBytes = file.readAt(kStoredSumOffset + 1, 4);
            readable = readable && storedBytes.size() == 4;
            if (readable) stored = littleEndian32(storedBytes);
        }
    } catch (const RuntimeError&) {
        readable = false;
    }
    if (!readable) notFound(programPath);

    printText(text(Text::selfCheckEnd), false);
    if (stored == sum) {
        printText(" Ok.", true);
        return;
    }

    printText(text(Text::selfCheckProblem), true);
    printText(text(Text::theFile), false);
    printText(programPath, false);
    printText(text(Text::fileChanged), true);
    printText(text(Text::ifYouAreSure), true);
    printText(text(Text::useItAsItIs), true);
    printText(text(Text::ifYouBelieve), false);
    printText(programPath, false);
    printText(text(Text::fileInfected), true);
    printText(text(Text::virusInMemory), true);
    printText(text(Text::updateSumQuestion), true);

    Answer answer = Answer::none;
    // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
    InputContextScope keys(InputContext::yesNo, answerKeys());
    while (answer == Answer::none) answer = answerOf(pollKey());
    if (answer == Answer::no) {
        // Refused: start-up goes no further and nothing is written; the warning stays shown.
        // kept on purpose: NOT-BUGS.md, «A no to the self-check ends the start with exit code 2»
        throw ProgramExit{2};
    }
    try {
        storeSum(programPath, sum);
    } catch (const RuntimeError&) {
        notFound(programPath);
    }
}

}  // namespace zarvoni
