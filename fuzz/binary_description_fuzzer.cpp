#include <cstdlib>

#include "psd/check.hpp"
#include "psd_io/binary/binary_file.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

/// Whatever loads must pass through the checks, and must load again once it has been saved.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;
    static test::MessageLog log{4};
    log.clear();

    std::string const path = directory.write("psd.bin", test::as_text(data, size));
    Psd psd;
    if (PsdLoadBinary(psd, path, false) != kOk) return 0;
    CheckPsd(psd);
    if (PsdSaveBinary(psd, path) != kOk || PsdLoadBinary(psd, path, true) != kOk) std::abort();
    return 0;
}
