#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "frame/strings.hpp"

// How the description orders and files its texts: A to Z count as a to z, every other byte as itself.

namespace qxeva {

constexpr unsigned char fold_case(char character) {
    return static_cast<unsigned char>(character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character);
}

/// An underscore sorts before every letter.
constexpr bool less_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::lexicographical_compare(a, b, {}, fold_case, fold_case);
}

/// FNV-1a. Passing the hash of another text as `hash` joins the two into one key.
constexpr std::size_t hash_ignoring_case(std::string_view text, std::size_t hash = 0xCBF29CE484222325) {
    for (char const character : text) hash = (hash ^ fold_case(character)) * 0x100000001B3;
    return hash;
}

/// Writers of fixed-width fields pad the names by which records give their keys; the blanks are no part of a key.
inline std::string_view key_text(std::string_view key) { return trim(key); }

}  // namespace qxeva
