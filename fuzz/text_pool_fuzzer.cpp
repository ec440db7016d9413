// The text pool, and its translations as parts of a format.
#include "frame/messages.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;
    textpool_load(directory.write("pool.txt", test::as_text(data, size)));
    transl_start("DE", true);
    // The arguments follow the conversions across marked and plain parts alike: the text for %s,
    // 1.0 for %4.2f and 1 for %d. The text is itself a marked part.
    transl_sprintf("{|from %s|} {|%4.2f km|} {|Off|}%d", "{|Off|}", 1.0, 1);
    msg_number(1);
    textpool_get_code_text("F", 1, "FR");
    transl_stop();
    textpool_free();
    return 0;
}
