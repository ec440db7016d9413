#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/flag_set.hpp"

namespace qxeva {

template <FlagSet Set>
struct FlagName {
    Set flag;
    char const* name;
};

/// The names of the flags in `set`, in the order of the table.
template <FlagSet Set, std::size_t N>
std::string join_flag_names(Set set, FlagName<Set> const (&names)[N], std::string_view separator) {
    std::string text;
    for (auto const& [flag, name] : names) {
        if (!has_any(set, flag)) continue;
        if (!text.empty()) text += separator;
        text += name;
    }
    return text;
}

}  // namespace qxeva
