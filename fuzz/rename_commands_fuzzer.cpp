/*
 * Applies the input, as a file of rename commands, to a small station built anew for each input,
 * so no renaming carries over.
 */
#include "psd_io/rename/rename_commands.hpp"
#include "support/files.hpp"
#include "support/small_station.hpp"

using namespace qxeva;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static test::TempDirectory const directory;
    std::string const path = directory.write("input", test::as_text(data, size));
    Psd psd = test::small_station();
    // The channels refer to "D" by name, so the device is created before them.
    PsdCreateDevice(psd, {.name = "D", .label = "Recorder"});
    PsdCreateAnalogChannel(psd, {.device_name = "D", .label = "Old label"});
    PsdCreateBinaryChannel(psd, {.device_name = "D", .label = "Old label"});
    RenamePSDObjects(psd, path);
    return 0;
}
