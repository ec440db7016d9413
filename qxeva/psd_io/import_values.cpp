#include "psd_io/import_values.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "psd/records.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {

std::string fitted_text(std::string_view text, std::size_t limit, FilePlace place, std::string_view key) {
    // Where the field ends at the NUL, as every reader of a stored name does.
    if (limit != std::string_view::npos && before_nul(text).size() < text.size()) {
        return taken_before_nul(text, limit, place, key);
    }
    if (text.size() <= limit) return std::string{text};
    std::string fitted{text.substr(0, limit)};
    msg_number_printf(kPsdTextNotRead, MsgLevel::kWarning, "%s: %s is longer than %zu characters: \"%s\" is taken",
                      place.text().c_str(), std::string{key}.c_str(), limit, fitted.c_str());
    return fitted;
}

void post_value_not_read(FilePlace place, std::string_view key, std::string_view value) {
    std::string const where = place.text();
    std::string const what = "values of " + std::string{key} + " that are not read";
    if (!RepeatedCauses::first_time(kPsdValueNotRead, MsgLevel::kWarning, key, what, where)) return;
    msg_number_printf(kPsdValueNotRead, MsgLevel::kWarning, "%s: %s=%s", where.c_str(), std::string{key}.c_str(),
                      std::string{value}.c_str());
}

std::optional<float> read_float(std::string_view text, FilePlace place, std::string_view key) {
    auto const read = scan_float(text);
    if (!read && !text.empty()) post_value_not_read(place, key, text);
    return read;
}

std::optional<std::int32_t> read_int(std::string_view text, FilePlace place, std::string_view key) {
    auto const read = scan_int(text);
    if (!read && !text.empty()) post_value_not_read(place, key, text);
    return read;
}

void post_key_not_read(FilePlace place, std::string_view key, std::string_view spelled) {
    std::string const where = place.text();
    std::string const what = "keys written " + std::string{key} + " that are not read";
    if (!RepeatedCauses::first_time(kPsdValueNotRead, MsgLevel::kWarning, "key " + std::string{key}, what, where)) {
        return;
    }
    msg_number_printf(kPsdValueNotRead, MsgLevel::kWarning, "%s: the key %s is read only when written %s",
                      where.c_str(), std::string{key}.c_str(), std::string{spelled}.c_str());
}

void post_if_cut_short(platform::TextReader const& file, std::string_view path) {
    if (file.ends_with_line_end()) return;
    msg_number_printf(kPsdFileCutShort, MsgLevel::kWarning, "%s ends inside its line %d, which has no line end",
                      std::string{path}.c_str(), file.line_count());
}

Status post_unreadable(PostedNumber code, char const* format_name, std::string_view path, MsgLevel level) {
    return post_not_read(code, format_name, path, platform::why_unreadable(path), level);
}

Status post_not_read(PostedNumber code, char const* format_name, std::string_view path, std::string_view why,
                     MsgLevel level) {
    msg_number_printf(code, level, "Opening %s file %s: %.*s", format_name, std::string{path}.c_str(),
                      static_cast<int>(why.size()), why.data());
    return code.number;
}

std::string why_binary_not_opened(Status status, std::string_view path) {
    return status == kPsdCannotOpenBinaryFile ? std::string{": "} + platform::why_unreadable(path) : "";
}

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
