/*
 * Lists the keys of the shipped settings file that take a number or a message level, and makes
 * altered copies of its text. A key is found again by its line number alone, so the text handed to
 * `with_value` or `without_key` has to have the same lines as the file that `shipped_number_keys`
 * read.
 */
#include "support/settings.hpp"

#include <algorithm>
#include <array>

#include "platform/ini_profile.hpp"
#include "platform/text_file.hpp"
#include "support/files.hpp"

namespace qxeva::test {
namespace {

struct TextKey {
    std::string_view section;
    std::string_view name;  ///< empty for every key of the section
};

/// Values that any text is.
constexpr TextKey kTextKeys[] = {
    {"General", ""},
    {"Psd", ""},
    {"Session", "OutputRootDirectory"},
    {"Session", "OutputSubDirectory"},
    {"Zep", "MinimizationMethod"},
};

// An empty name in the table matches the whole section; otherwise section and name both have to
// match exactly.
bool is_text(std::string_view section, std::string_view name) {
    return std::ranges::any_of(kTextKeys, [&](TextKey const& key) {
        return key.section == section && (key.name.empty() || key.name == name);
    });
}

}  // namespace

std::vector<ShippedKey> shipped_number_keys() {
    platform::IniProfile const file{support_path("Diagnose.ini")};
    std::vector<ShippedKey> keys;
    for (auto const& section : file.sections()) {
        for (auto const& key : section.keys) {
            if (!is_text(section.name, key.name)) keys.push_back({section.name, key.name, key.line});
        }
    }
    return keys;
}

namespace {

// Copies line by line and swaps or, for null, drops line `replaced`. A number beyond the last line
// changes nothing. Each line kept ends in "\n", whatever ended it before.
std::string with_line(std::string_view settings, std::size_t replaced, std::optional<std::string> const& line) {
    platform::TextReader reader{std::string{settings}};
    std::string text;
    for (std::size_t number = 1; auto const original = reader.next_line(); ++number) {
        if (number != replaced) {
            text.append(*original).append("\n");
        } else if (line) {
            text.append(*line).append("\n");
        }
    }
    return text;
}

}  // namespace

std::string with_value(std::string_view settings, ShippedKey const& key, std::string_view value) {
    return with_line(settings, key.line, key.name + '=' + std::string{value});
}

std::string without_key(std::string_view settings, ShippedKey const& key) {
    return with_line(settings, key.line, std::nullopt);
}

std::string bad_value_for(ShippedKey const& key) {
    // A unit, a tail, a decimal comma, a hexadecimal number, a level's name, a small letter, two values and none.
    constexpr std::array<std::string_view, 8> kBad = {"15ms", "100abc", "0,5", "0x10", "Warning", "w", "1 2", ""};
    return std::string{kBad[key.line % kBad.size()]};
}

}  // namespace qxeva::test
