/*
 * Turns a name and an object type into a reference, turns a reference back into text or an id, and
 * builds the text that shows an object to the user. References work for five types only, and
 * find_referable and name_for_none must agree on them. The display text goes its own way: it
 * starts from an id and uses find_displayed, which covers a different set of types.
 */
#include "psd/object_reference.hpp"

#include <optional>

#include "frame/strings.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

using enum PsdObjectType;

// A type added here but not to name_for_none would resolve, yet be written as "UNDEFINED" and give
// no id.
PsdObjectHead const* find_referable(Psd const& psd, std::string_view name, PsdObjectType type) {
    switch (type) {
        case kFamily: return PsdFindFamilyByName(psd, name);
        case kStation: return PsdFindStationByName(psd, name);
        case kBay: return PsdFindBayByName(psd, name);
        case kLine: return PsdFindLineByName(psd, name);
        case kDevice: return PsdFindDeviceByName(psd, name);
        default: return nullptr;
    }
}

/// The name that stands for no object of the type; null for a type that cannot be referred to.
char const* name_for_none(PsdObjectType type) {
    // Null also serves the callers as the test for a type that cannot be referred to.
    switch (type) {
        case kFamily: return "UNDEFINED";
        case kStation: return "NoStation";
        case kBay: return "NoBay";
        case kLine: return "NoLine";
        case kDevice: return "NoDevice";
        default: return nullptr;
    }
}

/// Indexed by `PsdObjectType`.
constexpr std::array kTypeWords = {"",
                                   "{|Region|} ",
                                   "{|Spot|} ",
                                   "",
                                   "",
                                   "{|Station|} ",
                                   "{|Bay|} ",
                                   "{|Cubicle|} ",
                                   "{|Line|} ",
                                   "{|Network|} ",
                                   "{|Node|} ",
                                   "{|Branch|} ",
                                   "{|Busbar|} ",
                                   "{|Feeder|} ",
                                   "{|Switch|} ",
                                   "{|Load|} ",
                                   "{|Generator|} ",
                                   "{|Source|} ",
                                   "{|Transformer|} ",
                                   "{|Line section|} ",
                                   "{|Line coupling|} ",
                                   "{|Tower|} ",
                                   "{|Conductor|} "};

// Busbars and feeders take their name and label from their node. A null element stays null, so an
// unknown id reaches the caller as such.
PsdObjectHead const* head_of(PsdNodeElement const* element) { return element ? element->node : nullptr; }
PsdObjectHead const* head_of(PsdBranchElement const* element) { return element ? element->branch : nullptr; }

/// Nothing for a type that is shown without a name; null for an unknown id.
std::optional<PsdObjectHead const*> find_displayed(Psd const& psd, PsdObjectType type, std::uint32_t id) {
    switch (type) {
        case kStation: return PsdFindStationById(psd, id);
        case kBay: return PsdFindBayById(psd, id);
        case kNetwork: return PsdFindNetworkById(psd, id);
        case kNode: return PsdFindNodeById(psd, id);
        case kBranch: return PsdFindBranchById(psd, id);
        // The id is a node id for busbars and feeders and a branch id for switches.
        case kBusbar: return head_of(PsdFindBusbarById(psd, id));
        case kFeeder: return head_of(PsdFindFeederById(psd, id));
        case kSwitch: return head_of(PsdFindSwitchById(psd, id));
        default: return std::nullopt;
    }
}

}  // namespace

PsdObjectReference PsdResolveObjectReference(Psd const& psd, std::string_view name, PsdObjectType object_type) {
    PsdObjectReference reference{.object_type = object_type};
    // An empty name skips the search, so it never resolves, not even to a record whose name is
    // empty.
    if (!name.empty()) reference.object = find_referable(psd, name, object_type);
    // An existing object goes first: "North" refers to the station of that name if there is one,
    // and only otherwise counts as "No" for none.
    if (reference.object) {
        reference.resolved = true;
    } else if (name == "*") {
        reference.scope = PsdReferenceScope::kAll;
    } else if (equals_ignoring_case(name.substr(0, 2), "No")) {
        reference.scope = PsdReferenceScope::kNone;
    }
    return reference;
}

char const* PsdPlaceholderName(PsdObjectReference const& reference) {
    // The type is tested before anything else, so the scope does not matter for a type without
    // such a name.
    char const* const none = name_for_none(reference.object_type);
    if (!none) return "UNDEFINED";
    if (reference.resolved) return name_of(reference.object);
    if (reference.scope == PsdReferenceScope::kAll) return "*";
    return reference.scope == PsdReferenceScope::kNone ? none : "";
}

std::uint32_t PsdReferenceId(PsdObjectReference const& reference) {
    return reference.resolved && name_for_none(reference.object_type) ? id_of(reference.object) : kPsdNoReferenceId;
}

std::string PsdObjectTypeDisplayName(Psd const& psd, PsdObjectType object_type, std::uint32_t id, bool with_type_word,
                                     bool use_name) {
    // The words stop at the conductor, code 22. The bound check gives devices and later types,
    // codes 23 to 26, an empty word instead of a read past the end.
    auto const code = static_cast<std::size_t>(object_type);
    std::string text = with_type_word && code < kTypeWords.size() ? kTypeWords[code] : "";
    auto const record = find_displayed(psd, object_type, id);
    // Without a name the id is not checked: any cubicle id gives "{|Cubicle|} ", with the blank at
    // the end.
    if (!record) return text;
    // The outer optional holds a value here, but the record is null: an unknown station id gives
    // "{|Station|} ?".
    if (!*record) return text + "?";
    return text + (use_name ? (*record)->name : (*record)->label);
}

}  // namespace qxeva
