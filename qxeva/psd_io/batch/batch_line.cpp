#include "psd_io/batch/batch_line.hpp"

#include "frame/strings.hpp"
#include "psd_io/import_values.hpp"

namespace qxeva {

BatchLine parse_batch_line(std::string_view line) {
    constexpr std::string_view kBetweenWords = " \t";
    constexpr std::string_view kAroundFile = "\"\t";
    auto const take = [&line](std::string_view separators) { return std::string{take_word(line, separators)}; };
    BatchLine parts{.command = take(kBetweenWords), .format = take(kBetweenWords), .file = {}, .extra = {}};
    // However many blanks and tabs stand before the file; blanks behind a name without quotes are no part of it.
    line = trim(line, kBetweenWords);
    parts.file = trim(take_word(line, kAroundFile), " ");
    parts.extra = take(kBetweenWords);
    return parts;
}

}  // namespace qxeva
