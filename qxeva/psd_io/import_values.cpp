#include "psd_io/import_values.hpp"

#include <algorithm>
#include <cmath>

#include "frame/strings.hpp"
#include "psd/records.hpp"

namespace qxeva {

std::string_view take_word(std::string_view& rest, std::string_view separators) {
    rest.remove_prefix(std::min(rest.find_first_not_of(separators), rest.size()));
    auto const word = rest.substr(0, rest.find_first_of(separators));
    rest.remove_prefix(std::min(word.size() + 1, rest.size()));
    return word;
}

bool complete_name_and_label(std::string& name, std::string& label) {
    bool const from_label = name.empty() && !label.empty() && label.size() <= kPsdNameLength;
    if (from_label) name = label;
    if (label.empty()) label = name;
    return from_label;
}

std::optional<bool> parse_flag_word(std::string_view word) {
    constexpr Keyword<bool> kWords[] = {{"0", false}, {"NO", false}, {"NEIN", false}, {"NON", false},
                                        {"1", true},  {"YES", true}, {"JA", true},    {"OUI", true}};
    return find_keyword(kWords, word);
}

float usable_scale_factor(float factor) {
    constexpr float kLeastFactor = 1e-7F;
    return std::abs(factor) >= kLeastFactor && std::isfinite(factor) ? factor : 1.0F;
}

}  // namespace qxeva
