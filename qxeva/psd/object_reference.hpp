#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "psd/psd.hpp"

namespace qxeva {

/// The names of the object types, indexed by `PsdObjectType`.
inline constexpr std::array<char const*, 27> PsdObjectTypeNames = {"Unspecified",
                                                                   "Region",
                                                                   "Spot",
                                                                   "Family",
                                                                   "Relationship",
                                                                   "Station",
                                                                   "Bay",
                                                                   "Cubicle",
                                                                   "Line",
                                                                   "Network",
                                                                   "Node",
                                                                   "Branch",
                                                                   "Busbar",
                                                                   "Feeder",
                                                                   "Switch",
                                                                   "Load",
                                                                   "Generator",
                                                                   "Source",
                                                                   "Transformer",
                                                                   "Line_section",
                                                                   "Section_coupling",
                                                                   "Tower",
                                                                   "Conductor",
                                                                   "Device",
                                                                   "Analog_channel",
                                                                   "Binary_channel",
                                                                   "Configuration_version"};

/// Refers to the family, station, bay, line or device of this name. When there is none, "*" stands for all objects of
/// the type and a name that begins with "No" for none.
PsdObjectReference PsdResolveObjectReference(Psd const& psd, std::string_view name, PsdObjectType object_type);

/// Whether the reference was meant to name an object that does not exist.
inline bool is_dangling(PsdObjectReference const& reference) {
    return !reference.resolved && reference.scope == PsdReferenceScope::kNamed;
}

/// The text that stands for a reference in files: the object's name, "*", "NoStation" and its like, or an empty text
/// for a dangling one. "UNDEFINED" stands for no family and for a type that cannot be referred to.
char const* PsdPlaceholderName(PsdObjectReference const& reference);

inline constexpr std::uint32_t kPsdNoReferenceId = 0xFFFFFFFF;

/// The id of the object referred to, or `kPsdNoReferenceId`.
std::uint32_t PsdReferenceId(PsdObjectReference const& reference);

/// How an object is shown to the user: the type word, marked for translation, then the name or label ("?" for an
/// unknown id). Only stations, bays, networks, nodes, branches, busbars, feeders and switches are named.
std::string PsdObjectTypeDisplayName(Psd const& psd, PsdObjectType object_type, std::uint32_t id, bool with_type_word,
                                     bool use_name);

}  // namespace qxeva
