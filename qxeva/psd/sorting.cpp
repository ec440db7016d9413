/*
 * Builds lists of record pointers in the chosen sort mode and collects the ids of the
 * configuration versions in use. `sort_all` reads `psd.sort_mode`, calls `sort_index` for sixteen
 * tables and marks the result as current. `Order` holds the comparison rules, and overload
 * resolution picks the one that fits the record type.
 */
#include "psd/sorting.hpp"

#include <set>

#include "frame/messages.hpp"
#include "psd/text_key.hpp"

namespace qxeva {
namespace {

/// The order of records in one of the three sort modes.
class Order {
public:
    explicit Order(PsdSortMode mode) : mode_{mode} {}

    // `sort_index` returns before it builds an `Order` for `kNone` or an unknown mode, so the
    // label is the only case left here.
    bool operator()(PsdObjectHead const& a, PsdObjectHead const& b) const {
        if (mode_ == PsdSortMode::kById) return a.id < b.id;
        return mode_ == PsdSortMode::kByName ? less_ignoring_case(a.name, b.name)
                                             : less_ignoring_case(a.label, b.label);
    }

    bool operator()(PsdSpot const& a, PsdSpot const& b) const { return parents_first(a, a.region, b, b.region); }
    bool operator()(PsdBay const& a, PsdBay const& b) const { return parents_first(a, a.station, b, b.station); }
    bool operator()(PsdCubicle const& a, PsdCubicle const& b) const {
        return parents_first(a, a.station, b, b.station);
    }
    bool operator()(PsdNodeElement const& a, PsdNodeElement const& b) const { return (*this)(*a.node, *b.node); }
    bool operator()(PsdBranchElement const& a, PsdBranchElement const& b) const {
        return (*this)(*a.branch, *b.branch);
    }

    bool operator()(PsdChannel const& a, PsdChannel const& b) const {
        if (mode_ == PsdSortMode::kById) return a.id < b.id;
        if (mode_ == PsdSortMode::kByLabel) return less_ignoring_case(a.label, b.label);
        // Channels have no name, so by name they are grouped by device, then ordered by key type
        // and key id.
        if (a.device != b.device) return (*this)(*a.device, *b.device);
        return a.key_type != b.key_type ? a.key_type < b.key_type : less_ignoring_case(a.key_id, b.key_id);
    }

private:
    bool parents_first(PsdObjectHead const& a, PsdObjectHead const* parent_a, PsdObjectHead const& b,
                       PsdObjectHead const* parent_b) const {
        // By name, bay "Z" of station "A" precedes bay "B" of station "M". If a parent is missing,
        // the records' own texts decide, which can form a circle: "C" of station "A" precedes "A"
        // of station "M", that precedes "B" without a station, and "B" precedes "C".
        bool const parents_decide = mode_ != PsdSortMode::kById && parent_a && parent_b && parent_a != parent_b;
        // The arguments have the static type `PsdObjectHead`, so both calls reach the plain
        // comparison and cannot recurse into this method.
        return parents_decide ? (*this)(*parent_a, *parent_b) : (*this)(a, b);
    }

    PsdSortMode mode_;
};

bool is_known(PsdSortMode mode) { return mode <= PsdSortMode::kByLabel; }

template <typename Record>
std::vector<Record const*> sort_index(PsdTable<Record> const& table, PsdSortMode mode) {
    std::vector<Record const*> index;
    index.reserve(table.size());
    // The index points into the table, so it must be rebuilt after records are added or erased.
    for (auto const& record : table) index.push_back(&record);
    if (mode == PsdSortMode::kNone || !is_known(mode)) return index;
    // Records with and without a parent form no strict order together. A merge sort stays within bounds even then.
    std::stable_sort(index.begin(), index.end(),
                     [order = Order{mode}](auto const* a, auto const* b) { return order(*a, *b); });
    return index;
}

}  // namespace

void sort_all(Psd& psd) {
    PsdSortMode const mode = psd.sort_mode;
    // With at most one region, an unknown mode gives table order without a warning.
    if (!is_known(mode) && psd.regions.size() > 1) {
        msg_number_printf(kPsdUnknownSortMode, MsgLevel::kWarning, "Sort mode %d", static_cast<int>(mode));
    }
    // The order must follow the members of `PsdSortIndexes`. The element types differ, so a
    // swapped pair does not compile.
    psd.sort_indexes = {
        sort_index(psd.regions, mode),         sort_index(psd.spots, mode),    sort_index(psd.families, mode),
        sort_index(psd.stations, mode),        sort_index(psd.bays, mode),     sort_index(psd.cubicles, mode),
        sort_index(psd.lines, mode),           sort_index(psd.networks, mode), sort_index(psd.nodes, mode),
        sort_index(psd.branches, mode),        sort_index(psd.busbars, mode),  sort_index(psd.feeders, mode),
        sort_index(psd.switches, mode),        sort_index(psd.devices, mode),  sort_index(psd.analog_channels, mode),
        sort_index(psd.binary_channels, mode),
    };
    psd.sorted = true;
}

std::vector<std::uint32_t> PsdCollectUsedVersionIds(Psd const& psd) {
    constexpr std::uint32_t kInitialVersion = 1;
    std::set<std::uint32_t> ids;
    // The initial version counts even if no record refers to it, but only from the first place in
    // the table.
    if (!psd.configuration_versions.empty() && psd.configuration_versions[0].id == kInitialVersion)
        ids.insert(kInitialVersion);

    auto const collect = [&](auto const& table) {
        for (PsdBookkeeping const& record : table) {
            if (record.creation_version) ids.insert(record.creation_version->id);
            if (record.update_version) ids.insert(record.update_version->id);
        }
    };
    // A further table with bookkeeping must be added here by hand, or its versions are missing
    // from the result.
    [&](auto const&... tables) { (collect(tables), ...); }(psd.stations, psd.bays, psd.cubicles, psd.lines,
                                                           psd.networks, psd.nodes, psd.branches, psd.section_couplings,
                                                           psd.devices, psd.analog_channels, psd.binary_channels);
    return {ids.begin(), ids.end()};
}

}  // namespace qxeva
