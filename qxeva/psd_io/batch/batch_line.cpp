#include "psd_io/batch/batch_line.hpp"

#include <algorithm>

namespace qxeva {
namespace {

/// Takes the next non-empty run between separators from `rest`, and the one separator that ends it.
std::string take(std::string_view& rest, std::string_view separators) {
    rest.remove_prefix(std::min(rest.find_first_not_of(separators), rest.size()));
    std::string_view const taken = rest.substr(0, rest.find_first_of(separators));
    rest.remove_prefix(std::min(taken.size() + 1, rest.size()));
    return std::string{taken};
}

}  // namespace

BatchLine parse_batch_line(std::string_view line) {
    constexpr std::string_view kBetweenWords = " \t";
    constexpr std::string_view kAroundFile = "\"\t";
    return {take(line, kBetweenWords), take(line, kBetweenWords), take(line, kAroundFile), take(line, kBetweenWords)};
}

}  // namespace qxeva
