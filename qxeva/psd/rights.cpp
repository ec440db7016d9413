/*
 * Works out whether a family may operate an object by scanning the relationships anew on every
 * query, with no stored result. The four public tests differ only in the coverings they hand to
 * `has_rights`: the object itself and the records that hold it. `PsdTraceRights` runs three of
 * these tests over whole tables.
 */
#include "psd/rights.hpp"

#include <initializer_list>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

// A resolved reference matches by address, so the family and the object must be records of `psd`
// itself, not copies. An unresolved one matches only with the scope `kAll`.
bool stands_for(PsdObjectReference const& reference, PsdObjectHead const* object) {
    return reference.resolved ? reference.object == object : reference.scope == PsdReferenceScope::kAll;
}

/// The object in question, or one that holds it.
struct Covering {
    PsdObjectType type;
    PsdObjectHead const* object;
};

bool has_rights(Psd const& psd, PsdFamily const& family, std::initializer_list<Covering> coverings) {
    bool included = false;
    for (auto const& relationship : psd.relationships) {
        if (relationship.operation != PsdOperationType::kOperates || !stands_for(relationship.object1, &family))
            continue;
        bool const designated = std::ranges::any_of(coverings, [&](Covering const& covering) {
            return relationship.object2.object_type == covering.type &&
                   stands_for(relationship.object2, covering.object);
        });
        if (!designated) continue;
        // An exclusion ends the search, while an inclusion only sets a flag, so the order of the
        // relationships has no effect. With station S included and its bay B excluded, B is
        // refused whichever comes first. Without a matching relationship the result is false.
        if (relationship.relationship_type == PsdRelationshipType::kExclude) return false;
        if (relationship.relationship_type == PsdRelationshipType::kInclude) included = true;
    }
    return included;
}

template <typename Record, typename Test>
void trace_rights_on(PsdTable<Record> const& table, char const* kind, Psd const& psd, PsdFamily const& family,
                     Test has_right) {
    for (auto const& record : table) {
        if (has_right(psd, family, record)) {
            QX_TRACE(4, "Family %s has the rights on the %s %s\n", family.name.c_str(), kind, record.name.c_str());
        } else {
            trace_printf(true, "Family %s has NOT the rights on the %s %s\n", family.name.c_str(), kind,
                         record.name.c_str());
        }
    }
}

}  // namespace

bool PsdFamilyHasRightsOnStation(Psd const& psd, PsdFamily const& family, PsdStation const& station) {
    return has_rights(psd, family, {{PsdObjectType::kStation, &station}});
}

bool PsdFamilyHasRightsOnBay(Psd const& psd, PsdFamily const& family, PsdBay const& bay) {
    // Both coverings count alike, so including the bay does not lift an exclusion of its station.
    return has_rights(psd, family, {{PsdObjectType::kStation, bay.station}, {PsdObjectType::kBay, &bay}});
}

bool PsdFamilyHasRightsOnDevice(Psd const& psd, PsdFamily const& family, PsdDevice const& device) {
    return has_rights(psd, family,
                      {{PsdObjectType::kStation, device.station},
                       {PsdObjectType::kBay, device.bay},
                       {PsdObjectType::kDevice, &device}});
}

bool PsdFamilyHasRightsOnLine(Psd const& psd, PsdFamily const& family, PsdLine const& line) {
    return has_rights(psd, family, {{PsdObjectType::kLine, &line}});
}

void PsdTraceRights(Psd const& psd) {
    for (auto const& family : psd.families) {
        if (family.obsolete) continue;
        trace_rights_on(psd.devices, "device", psd, family, PsdFamilyHasRightsOnDevice);
        trace_rights_on(psd.stations, "station", psd, family, PsdFamilyHasRightsOnStation);
        trace_rights_on(psd.bays, "bay", psd, family, PsdFamilyHasRightsOnBay);
    }
}

}  // namespace qxeva
