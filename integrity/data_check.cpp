#include "integrity/data_check.h"

#include <string>

#include "dos/dos_files.h"
#include "dos/host.h"
#include "formats/crc32.h"
#include "formats/icon_loader.h"
#include "platform/errors.h"
#include "runtime/screen.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {
constexpr std::size_t kBlockBytes = 64 * 1024;
}

void checkDataFiles() {
    printText(text(Text::dataCheckStart), false);
    Crc32 crc;
    const std::string directory = getProgramDirectory();
    for (std::string_view extension : dataFileExtensions) {
        const bool icon = extension != kTitleExtension;
        try {
            ByteFile file(directory + std::string(kDataFileStem) + std::string(extension));
            if (icon) {
                crc.update(file.read(kIconFileSize));  // bytes beyond an icon's size take no part
            } else {
                // The whole picture, a block at a time, however large the file has become.
                for (std::string block = file.read(kBlockBytes); !block.empty(); block = file.read(kBlockBytes))
                    crc.update(block);
            }
        } catch (const RuntimeError& e) {
            // A missing file adds nothing, and so the sum differs; other errors go to the trap.
            if (e.code() != errorCode::fileNotFound) throw;
        }
    }
    if (crc.value() != dataFilesCrc) {
        printText(text(Text::dataCheckFailed), true);
        throw ProgramExit{3};
    }
    printText("Ok.", true);
    printText("", true);
}

}  // namespace zarvoni
