// Only the parsing: running the commands would write wherever the input says. Their readers have targets of their own.
#include <cstdlib>

#include "platform/text_file.hpp"
#include "psd_io/batch/batch_line.hpp"
#include "support/files.hpp"

using namespace qxeva;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    platform::TextReader reader{std::string{test::as_text(data, size)}};
    while (auto const line = reader.next_line()) {
        if (parse_batch_line(*line).file.find_first_of("\"\t") != std::string::npos) std::abort();
    }
    return 0;
}
