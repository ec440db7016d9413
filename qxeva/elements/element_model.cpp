/*
 * Sorts feeder types into a connection role and a kind, and finds out whether any state of a
 * feeder rests on a given record.
 */
#include "elements/element_model.hpp"

#include <algorithm>

namespace qxeva {

// Role and kind vary independently: supply and transformer feeders share a kind, but only the
// supply feeder is feeding, so `is_feeding` tells them apart.
FeederClass classify_feeder(PsdFeederType type) {
    using Role = FeederRole;
    using Kind = FeederKind;
    switch (type) {
        case PsdFeederType::kUndefined: return {Role::kMeshed, Kind::kNone, "  Undefined feeder type.\n"};
        case PsdFeederType::kTransmission: return {Role::kMeshed, Kind::kTransmission, "  Transmission feeder.\n"};
        case PsdFeederType::kSupply: return {Role::kFeeding, Kind::kSupplyOrTransformer, "  Supply feeder.\n"};
        case PsdFeederType::kDistribution: return {Role::kRadial, Kind::kDistribution, "  Distribution feeder.\n"};
        case PsdFeederType::kLoad: return {Role::kRadial, Kind::kLoad, "  Load feeder.\n"};
        case PsdFeederType::kTransformer: return {Role::kMeshed, Kind::kSupplyOrTransformer, "  Transformer feeder.\n"};
        case PsdFeederType::kGenerator: return {Role::kFeeding, Kind::kGenerator, "  Generator feeder.\n"};
        case PsdFeederType::kCapacitor: return {Role::kRadial, Kind::kCapacitor, "  Capacitor feeder.\n"};
        case PsdFeederType::kInductor: return {Role::kRadial, Kind::kInductor, "  Inductor feeder.\n"};
        case PsdFeederType::kCoupling: return {Role::kMeshed, Kind::kNone, "  Coupling feeder.\n"};
        case PsdFeederType::kGrounding: return {Role::kRadial, Kind::kNone, "  Grounding feeder.\n"};
        case PsdFeederType::kShunt: return {Role::kRadial, Kind::kNone, "  Shunt feeder.\n"};
        case PsdFeederType::kSpare: return {Role::kMeshed, Kind::kNone, "  Spare feeder.\n"};
        // A type without a case above gets the defaults of `FeederClass`: meshed and of no kind,
        // like an undefined feeder, but with an empty trace line.
        default: return {};
    }
}

bool draws_on(EvaFeeder const& feeder, QueuedFile const& record) {
    // The overload for component lists judges one state at a time, and the first match ends the
    // search. A feeder without states gives false.
    return std::ranges::any_of(feeder.states,
                               [&record](FeederState const& state) { return draws_on(state.components, record); });
}

}  // namespace qxeva
