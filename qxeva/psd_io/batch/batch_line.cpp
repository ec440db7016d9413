#include "psd_io/batch/batch_line.hpp"

#include "psd_io/import_values.hpp"

namespace qxeva {

BatchLine parse_batch_line(std::string_view line) {
    constexpr std::string_view kBetweenWords = " \t";
    constexpr std::string_view kAroundFile = "\"\t";
    auto const take = [&line](std::string_view separators) { return std::string{take_word(line, separators)}; };
    return {take(kBetweenWords), take(kBetweenWords), take(kAroundFile), take(kBetweenWords)};
}

}  // namespace qxeva
