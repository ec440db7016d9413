// The shipped "Diagnose.ini", key by key, for tests that change its values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxeva::test {

/// A key of the shipped file whose value is a number or a message level.
struct ShippedKey {
    std::string section;
    std::string name;
    std::size_t line = 0;  ///< from 1
};

/// In the order of the file.
std::vector<ShippedKey> shipped_number_keys();

/// The text of the file with the value of the key on its line replaced, or with that line left out.
std::string with_value(std::string_view settings, ShippedKey const& key, std::string_view value);
std::string without_key(std::string_view settings, ShippedKey const& key);

/// A value that no number or message level is, different for each line, so that a reader that takes some forms of
/// them and not others is found out.
std::string bad_value_for(ShippedKey const& key);

}  // namespace qxeva::test
