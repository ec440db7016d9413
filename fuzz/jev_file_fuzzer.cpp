/*
 * Reads a header, a channel and samples from the input, giving up at the first failure, and then
 * passes what was read to the writers with a default-constructed File.
 */
#include "records/jev_file.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;

    platform::File file{directory.write("x.JEV", test::as_text(data, size)), platform::OpenMode::kRead};
    JevHeader header;
    JevChannel channel;
    if (jev_read_header(file, header) != kOk || jev_read_channel(file, channel) != kOk) return 0;

    // The channel's first two numbers choose the type and the size of a block.
    std::vector<double> samples;
    auto const type = static_cast<JevType>(channel.integers[0]);
    // The cast wraps modulo 65536, so a -1 asks for 65535.
    if (jev_read_samples(file, samples, type, static_cast<std::uint16_t>(channel.integers[1])) != kOk) return 0;
    platform::File nowhere;
    jev_write_header(nowhere, header);
    jev_write_samples(nowhere, samples, type);
    return 0;
}
