#pragma once

#include <type_traits>

namespace qxeva {

/// Specialise as true to let an `enum class` whose values are bits combine into sets:
/// `template <> inline constexpr bool kIsFlagSet<StateFlags> = true;`
template <class Enum>
inline constexpr bool kIsFlagSet = false;

template <class Enum>
concept FlagSet = kIsFlagSet<Enum>;

/// The number behind an enumerator or a flag set, for files, traces and table indexes.
template <class Enum>
requires std::is_enum_v<Enum>
constexpr std::underlying_type_t<Enum> to_underlying(Enum value) {
    return static_cast<std::underlying_type_t<Enum>>(value);
}

template <FlagSet Set>
constexpr Set operator|(Set a, Set b) {
    return static_cast<Set>(to_underlying(a) | to_underlying(b));
}

template <FlagSet Set>
constexpr Set operator&(Set a, Set b) {
    return static_cast<Set>(to_underlying(a) & to_underlying(b));
}

template <FlagSet Set>
constexpr Set operator~(Set a) {
    return static_cast<Set>(~to_underlying(a));
}

template <FlagSet Set>
constexpr Set& operator|=(Set& a, Set b) {
    return a = a | b;
}

template <FlagSet Set>
constexpr Set& operator&=(Set& a, Set b) {
    return a = a & b;
}

/// True when `set` holds at least one of `wanted`.
template <FlagSet Set>
constexpr bool has_any(Set set, Set wanted) {
    return (set & wanted) != Set{};
}

/// True when `set` holds every one of `wanted`.
template <FlagSet Set>
constexpr bool has_all(Set set, Set wanted) {
    return (set & wanted) == wanted;
}

}  // namespace qxeva
