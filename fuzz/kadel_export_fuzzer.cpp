/*
 * Imports the same input twice into one small station; both results are ignored, so the second
 * import runs even after a failed first.
 */
#include "psd_io/kadel/kadel_import.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

using namespace qxeva;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static test::TempDirectory const directory;
    std::string const path = directory.write("input", test::as_text(data, size));
    static test::MessageLog log{4};
    // The log is shared by all runs.
    log.clear();
    Psd psd = test::small_station();
    // The second import meets known devices.
    PsdImportKadel(psd, path, "first", true);
    PsdImportKadel(psd, path, "second", false);
    return 0;
}
