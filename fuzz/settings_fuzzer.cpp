// "Diagnose.ini" through the check of its identity and the reading of its keys, and its patterns for directory names.
#include "frame/option_loaders.hpp"
#include "session/output_names.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;
    Configuration configuration{directory.write("Diagnose.ini", test::as_text(data, size))};
    Options options;
    LoadConfiguration(configuration, options);
    with_session_number(options.session.OutputRootDirectory, -1);
    sub_directory_name(options.session.OutputSubDirectory, 1, {});
    configuration.WriteIniInt(LookedUpKey{"Monitoring", "LastGroupOfTalvenFacts"}, 1);
    return 0;
}
