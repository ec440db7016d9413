#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "psd/records.hpp"
#include "psd/status_codes.hpp"
#include "psd/table.hpp"

namespace qxeva {

/// The records of sixteen tables in the order of the sort mode; see `sort_all`.
struct PsdSortIndexes {
    std::vector<PsdRegion const*> regions;
    std::vector<PsdSpot const*> spots;
    std::vector<PsdFamily const*> families;
    std::vector<PsdStation const*> stations;
    std::vector<PsdBay const*> bays;
    std::vector<PsdCubicle const*> cubicles;
    std::vector<PsdLine const*> lines;
    std::vector<PsdNetwork const*> networks;
    std::vector<PsdNode const*> nodes;
    std::vector<PsdBranch const*> branches;
    std::vector<PsdBusbar const*> busbars;
    std::vector<PsdFeeder const*> feeders;
    std::vector<PsdSwitch const*> switches;
    std::vector<PsdDevice const*> devices;
    std::vector<PsdAnalogChannel const*> analog_channels;
    std::vector<PsdBinaryChannel const*> binary_channels;
};

/// The power-system description: all that the engine knows of the installation.
/// Records enter through psd/creation.hpp and are found through psd/lookup.hpp. Moving keeps all links valid.
struct Psd {
    PsdTable<PsdConfigurationVersion> configuration_versions{2000};
    PsdTable<PsdRegion> regions{100};
    PsdTable<PsdSpot> spots{600};
    PsdTable<PsdFamily> families{50};
    PsdTable<PsdRelationship> relationships{100};
    PsdTable<PsdStation> stations{700};
    PsdTable<PsdBay> bays{4000};
    PsdTable<PsdCubicle> cubicles{3000};
    PsdTable<PsdLine> lines{500};
    PsdTable<PsdNetwork> networks{100};
    PsdTable<PsdNode> nodes{20000};
    PsdTable<PsdBranch> branches{30000};
    PsdTable<PsdBusbar> busbars{1000};
    PsdTable<PsdFeeder> feeders{5000};
    PsdTable<PsdSwitch> switches{8000};
    PsdTable<PsdLoad> loads{6000};
    PsdTable<PsdLineSection> line_sections{20000};
    PsdTable<PsdSectionCoupling> section_couplings{800};
    PsdTable<PsdDevice> devices{4000};
    PsdTable<PsdAnalogChannel> analog_channels{15000};
    PsdTable<PsdBinaryChannel> binary_channels{20000};

    /// The description files that a load refused, whole or from a line on: what they hold is missing.
    std::vector<std::string> files_refused;
    /// What the tables hold that makes the description unfit to analyse on, each said with its file and line: a run
    /// refuses it, as one whose last check found `defects_found`.
    std::vector<std::string> defects;
    std::size_t defects_found = 0;

    bool node_names_global = false;    ///< node names are unique across all networks, not only within each
    bool branch_names_global = false;  ///< likewise for branches

    /// The room that the tables were granted, in bytes of the binary file. It is a limit, not memory in use.
    /// While it is 0, an importer begins with `PsdAllocate`.
    std::uint32_t bytes_allocated = 0;

    std::uint32_t last_node_id = 0;
    std::uint32_t last_branch_id = 0;
    std::uint32_t last_coupling_id = 0;

    PsdSortMode sort_mode = PsdSortMode::kNone;
    bool sorted = false;  ///< `sort_indexes` reflects the tables; whoever adds or erases a record clears it
    PsdSortIndexes sort_indexes;

    /// Call this after changing an id, a name, a label, a key id or a voltage level in place, before the next lookup.
    void keys_changed();
};

/// What the trace and the binary file say of a table.
struct PsdTableFacts {
    char const* name;
    std::uint32_t record_size;  ///< bytes in the binary file
    Status when_full;           ///< the code of a record refused for room
};

/// Calls `visit(table, facts)` for the 21 tables, in the order of the binary file.
template <typename Description, typename Visitor>
void for_each_table(Description& psd, Visitor&& visit) {
    visit(psd.configuration_versions, PsdTableFacts{"configuration_versions", 584, kPsdTooManyConfigurationVersions});
    visit(psd.regions, PsdTableFacts{"regions", 196, kPsdTooManyRegions});
    visit(psd.spots, PsdTableFacts{"spots", 232, kPsdTooManySpots});
    visit(psd.families, PsdTableFacts{"families", 340, kPsdTooManyFamilies});
    visit(psd.relationships, PsdTableFacts{"relationships", 176, kPsdTooManyRelationships});
    visit(psd.stations, PsdTableFacts{"stations", 348, kPsdTooManyStations});
    visit(psd.bays, PsdTableFacts{"bays", 344, kPsdTooManyBays});
    visit(psd.cubicles, PsdTableFacts{"cubicles", 340, kPsdTooManyCubicles});
    visit(psd.lines, PsdTableFacts{"lines", 344, kPsdTooManyLines});
    visit(psd.networks, PsdTableFacts{"networks", 436, kPsdTooManyNetworks});
    visit(psd.nodes, PsdTableFacts{"nodes", 372, kPsdTooManyNodes});
    visit(psd.branches, PsdTableFacts{"branches", 376, kPsdTooManyBranches});
    visit(psd.busbars, PsdTableFacts{"busbars", 8, kPsdTooManyBusbars});
    visit(psd.feeders, PsdTableFacts{"feeders", 40, kPsdTooManyFeeders});
    visit(psd.switches, PsdTableFacts{"switches", 248, kPsdTooManySwitches});
    visit(psd.loads, PsdTableFacts{"loads", 92, kPsdTooManyLoads});
    visit(psd.line_sections, PsdTableFacts{"line sections", 212, kPsdTooManyLineSections});
    visit(psd.section_couplings, PsdTableFacts{"section couplings", 360, kPsdTooManySectionCouplings});
    visit(psd.devices, PsdTableFacts{"devices", 1140, kPsdTooManyDevices});
    visit(psd.analog_channels, PsdTableFacts{"analog channels", 644, kPsdTooManyAnalogChannels});
    visit(psd.binary_channels, PsdTableFacts{"binary channels", 560, kPsdTooManyBinaryChannels});
}

/// Opens an empty description for imports: resets the id counters and creates the initial configuration version
/// (id 1, "USER") when there is none.
Status PsdAllocate(Psd& psd);

/// Empties the description. The sort mode and the two name rules stay.
void PsdFree(Psd& psd);

void PsdFreeSortIndexes(Psd& psd);

/// Writes `bytes_allocated` to the trace.
void trace_allocated_total(Psd const& psd);

/// The current time in the form of a configuration version's `date_and_time`.
std::uint32_t psd_time_now();

}  // namespace qxeva
