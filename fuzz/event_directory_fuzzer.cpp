/*
 * Reads the input, written to a file, as directory entries and ignores the outcome, so only a
 * crash fails.
 */
#include "reports/xml/record_file.hpp"
#include "support/files.hpp"

using namespace qxeva;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static test::TempDirectory const directory;
    std::string const path = directory.write("input", test::as_text(data, size));
    std::vector<ZwydDirEntry> entries;
    recfile_read_all(path, entries);
    return 0;
}
