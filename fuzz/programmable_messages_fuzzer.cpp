/*
 * Parses the input as definitions of programmable messages, into a list that starts empty each
 * time.
 */
#include "monitoring/programmable_messages.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::vector<qxeva::ProgrammableMessage> definitions;
    qxeva::progmess_parse(qxeva::test::as_text(data, size), definitions);
    return 0;
}
