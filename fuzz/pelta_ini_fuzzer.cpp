/*
 * Loads the input as a settings file into an empty Psd, then runs three exports on whatever the
 * load left there, since no result is tested between the steps.
 */
#include "psd/psd.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "psd_io/xml/config_tool_export.hpp"
#include "psd_io/xml/xml_v2_export.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

using namespace qxeva;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static test::TempDirectory const directory;
    std::string const path = directory.write("input", test::as_text(data, size));
    static test::MessageLog log{4};
    // The log outlives each input, so it is emptied first.
    log.clear();
    Psd psd;
    PsdLoadPeltaIni(psd, path);
    PsdExportPeltaIni(psd, directory.path("output"));
    PsdExportXmlV2(psd, directory.path("output"));
    PsdExportXmlTalvenConfig(psd, directory.path("output"));
    return 0;
}
