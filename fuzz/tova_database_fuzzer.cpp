/*
 * Imports the input into a small station built anew each time, then exports that station whatever
 * the import did to it, since its result is not tested.
 */
#include "psd_io/tova/tova_import.hpp"
#include "psd_io/xml/config_tool_export.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"
#include "support/small_station.hpp"

using namespace qxeva;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static test::TempDirectory const directory;
    std::string const path = directory.write("input", test::as_text(data, size));
    static test::MessageLog log{4};
    log.clear();
    Psd psd = test::small_station();
    import_tova(psd, path);
    PsdExportXmlTalvenConfig(psd, directory.path("output"));
    return 0;
}
