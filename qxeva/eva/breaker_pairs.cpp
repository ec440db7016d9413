/*
 * Decides which breaker and which feeder belong to each other alone, first by a common node and
 * then by a common bay. A match counts only if it is unique, so an ambiguous layout gives null
 * rather than a choice. The public methods remember each answer under the address of the record
 * asked for, hence the description must neither move nor change while a BreakerPairs is in use.
 */
#include "eva/breaker_pairs.hpp"

#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// The record that matches, or null when none or several do.
template <typename Record, typename Predicate>
Record const* the_only(PsdTable<Record> const& table, Predicate matches) {
    // The second match ends the scan with null, so callers cannot tell "several" from "none". The
    // pointer returned refers into the table.
    Record const* found = nullptr;
    for (Record const& record : table) {
        if (!matches(record)) continue;
        if (found) return nullptr;
        found = &record;
    }
    return found;
}

bool is_circuit_breaker(PsdSwitch const& candidate) {
    return candidate.branch->switch_type() == PsdSwitchType::kCircuitBreaker;
}

PsdSwitch const* only_breaker_at(Psd const& psd, std::uint32_t node_id) {
    return the_only(psd.switches,
                    [&](PsdSwitch const& s) { return is_circuit_breaker(s) && touches(*s.branch, node_id); });
}

PsdSwitch const* only_breaker_in(Psd const& psd, PsdBay const* bay) {
    // Without this test, all breakers that have no bay would count as sharing one.
    if (!bay) return nullptr;
    return the_only(psd.switches, [&](PsdSwitch const& s) { return is_circuit_breaker(s) && s.branch->bay == bay; });
}

// The bay is tried not only when no breaker touches the feeder's node but also when several do.
PsdSwitch const* find_breaker(Psd const& psd, PsdFeeder const& feeder) {
    char const* const label = feeder.node->label.c_str();
    if (PsdSwitch const* breaker = only_breaker_at(psd, feeder.node_id)) {
        QX_TRACE(4, "Circuit breaker \"%s\" is found to be the only CB directly connected to feeder \"%s\"\n",
                 breaker->branch->label.c_str(), label);
        return breaker;
    }
    PsdSwitch const* const breaker = only_breaker_in(psd, feeder.node->bay);
    if (breaker) {
        QX_TRACE(4, "Circuit breaker \"%s\" is found to be the only CB in the same bay as feeder \"%s\"\n",
                 breaker->branch->label.c_str(), label);
    }
    return breaker;
}

PsdFeeder const* find_feeder(Psd const& psd, PsdSwitch const& breaker) {
    PsdBranch const& branch = *breaker.branch;
    PsdFeeder const* feeder = the_only(psd.feeders, [&](PsdFeeder const& f) { return touches(branch, f.node_id); });
    // Uniqueness is needed in both directions: the breaker touches one feeder only, and that
    // feeder's node has no other breaker.
    if (feeder && only_breaker_at(psd, feeder->node_id) == &breaker) {
        QX_TRACE(4, "Feeder \"%s\" is found to be connected to \"%s\" CB only\n", feeder->node->label.c_str(),
                 branch.label.c_str());
        return feeder;
    }
    // Also stops a breaker without a bay, for which the search gives null; the comparison of bays
    // below therefore never matches null with null.
    if (only_breaker_in(psd, branch.bay) != &breaker) return nullptr;
    feeder = the_only(psd.feeders, [&](PsdFeeder const& f) { return f.node->bay == branch.bay; });
    if (feeder) {
        QX_TRACE(4, "Feeder \"%s\" is found to belong to the same bay as CB \"%s\"\n", feeder->node->label.c_str(),
                 branch.label.c_str());
    }
    return feeder;
}

}  // namespace

PsdSwitch const* BreakerPairs::only_breaker_of_feeder(PsdFeeder const& feeder) {
    // A new entry starts as null and is then filled. An answer of null is remembered as well, so a
    // fruitless scan is not repeated.
    auto const [entry, is_new] = breakers_.try_emplace(&feeder);
    if (is_new) entry->second = find_breaker(psd_, feeder);
    return entry->second;
}

// Has its own map because the two directions may differ: a breaker that touches two feeder nodes
// can be the only breaker of both, and yet have no single feeder.
PsdFeeder const* BreakerPairs::only_feeder_of_breaker(PsdSwitch const& breaker) {
    auto const [entry, is_new] = feeders_.try_emplace(&breaker);
    if (is_new) entry->second = find_feeder(psd_, breaker);
    return entry->second;
}

}  // namespace qxeva
