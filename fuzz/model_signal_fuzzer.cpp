/*
 * Reads the input as a model signal file and, only when that gives kOk, matches its samples
 * against 100 constant ones.
 */
#include "preproc/estimation/model_signal.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;

    ModelSignal model;
    if (pst_read_model_signal(directory.write("DiaSign.txt", test::as_text(data, size)), "Model", 150, model) == kOk) {
        pst_best_match(model.samples, std::vector<float>(100, 1.0F));
    }
    return 0;
}
