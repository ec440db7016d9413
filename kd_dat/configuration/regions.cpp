/*
 * Serves the region table from a copy in memory, so that repeated reads by id or by name need no
 * query. The first read through all_regions fills the copy, sorted by name, and later reads use
 * it. setRegion and delRegion drop it before they write, so the next read fetches the table anew.
 * countRegion doesn't use the copy but asks the database.
 */
#include <algorithm>

#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table.hpp"
#include "kd_dat/frame/table_buffer.hpp"

using namespace kd_dat;

namespace {

/// The capacity with which getAllRegion drops the copy in memory.
constexpr int kForget = -1;

auto const kRegions = KD_TABLE(RegionRecord, "region", KD_KEY(region_id), KD_COLUMN(region_name));

/// The whole table by name, from the first read until this process writes to it or rolls back.
std::optional<std::vector<RegionRecord>> memory_copy;

std::vector<RegionRecord> const& all_regions() {
    trace_line("Funktion getAllRegion.");
    if (memory_copy) return *memory_copy;
    auto const& regions = memory_copy.emplace(kRegions.select({}, "region_name"));
    trace_line("Tabelle region ausgelesen: %d Eintr\344ge ben\366tigen %u kByte", static_cast<int>(regions.size()),
               static_cast<unsigned>(regions.size() * sizeof(RegionRecord) / 1024));
    return regions;
}

}  // namespace

KdStatus countRegion() {
    return guarded({}, [] {
        trace_line("Funktion countRegion.");
        return as_count(kRegions.count());
    });
}

// The capacity also selects the job: -1 drops the copy, and 0 returns the size of the copy without
// filling it, or -1 when there is none. With another capacity and no array, the result is the
// number of records that would fit: of 12 regions, a capacity of 5 gives 5, 20 gives 12 and -3
// gives 0.
KdStatus getAllRegion(RegionRecord* regions, int16_t capacity) {
    return guarded({}, [&] {
        if (capacity == kForget) {
            memory_copy.reset();
            return KD_OK;
        }
        if (capacity == 0) return memory_copy ? as_count(std::ssize(*memory_copy)) : -1;
        auto const& all = all_regions();
        return regions != nullptr ? copy_out(all, regions, capacity)
                                  : std::clamp<int>(capacity, 0, as_count(std::ssize(all)));
    });
}

KdStatus getRegion(RegionRecord* region) {
    return guarded({region}, [&] {
        trace_line("Funktion getRegion. region_id : %d", region->region_id);
        bool const by_name = region->region_id == KD_LOOK_UP;
        auto const& all = all_regions();
        // An empty copy proves nothing about rows that were added since it was read, so the
        // database is asked directly.
        if (all.empty()) {
            trace_line("Eintrag aus Datenbank lesen!");
            return kRegions.get(*region);
        }
        auto const found = std::ranges::find_if(all, [&](RegionRecord const& candidate) {
            return by_name ? field_text(candidate.region_name) == field_text(region->region_name)
                           : candidate.region_id == region->region_id;
        });
        // Traced before the test for a miss, so an index equal to the number of entries, such as
        // 12 of 12, means that nothing matched.
        trace_line("Eintrag mit Index %d von %d Eint\344gen kopieren", static_cast<int>(found - all.begin()),
                   static_cast<int>(all.size()));
        if (found == all.end()) fail(KD_NOT_FOUND);
        *region = *found;
    });
}

KdStatus setRegion(RegionRecord* region) {
    return guarded({region}, [&] {
        trace_line("Funktion setRegion. region_name : %.32s", region->region_name);
        if (region->region_id == KD_LOOK_UP) check(getRegion(region));
        if (region->region_id == 0) region->region_id = new_short_id(KD_ID_REGION);
        check_id(region->region_id, "region_id");
        // Must come after the lookup above, because getRegion fills the copy again.
        memory_copy.reset();
        kRegions.store(*region, "Neue Zeile in Tabelle region einf\374gen.");
    });
}

KdStatus delRegion(int16_t region_id) {
    return guarded({}, [&] {
        trace_line("Funktion delRegion. region_id : %d", region_id);
        check_id(region_id, "region_id");
        memory_copy.reset();
        discard({Buffer::kDevices});
        kRegions.remove({{"region_id", region_id}});
    });
}
