// The input is a series of tables, separated by form feeds, that are read into one description.
#include "frame/strings.hpp"
#include "psd/check.hpp"
#include "psd_io/tables/table_reader.hpp"
#include "psd_io/tables/table_writer.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    using enum PsdImportTable;
    static test::TempDirectory const directory;

    Psd psd;
    for (std::string_view const table : split(test::as_text(data, size), '\f')) {
        PsdImportText(psd, directory.write("table.txt", table));
    }
    CheckPsd(psd);
    for (PsdImportTable const table : {kDevices, kFamilies, kRelationships}) {
        PsdSaveText(psd, directory.path("saved.txt"), table);
    }
    return 0;
}
