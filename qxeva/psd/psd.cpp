/*
 * Sets up the counters and first configuration version of a Psd, and empties it again. Both walk
 * the tables through for_each_table.
 */
#include "psd/psd.hpp"

#include "frame/messages.hpp"
#include "platform/clock.hpp"
#include "psd/creation.hpp"

namespace qxeva {

// Call this after changing a text or id that lookups search by, since an index kept from before
// would still reflect the old keys.
void Psd::keys_changed() {
    for_each_table(*this, [](auto& table, PsdTableFacts) { table.forget_indexes(); });
}

void trace_allocated_total(Psd const& psd) {
    constexpr double kMegabyte = 1024 * 1024;
    QX_TRACE(2, "Allocated memory for PSD: %3.1lf MB\n", psd.bytes_allocated / kMegabyte);
}

Status PsdAllocate(Psd& psd) {
    psd.bytes_allocated = 0;
    QX_TRACE(3, "Initial memory allocation:\n");
    for_each_table(psd, [&](auto const& table, PsdTableFacts facts) {
        // Capacity counts, not use: room for 100 records of 48 bytes adds 4800 even while the
        // table is empty.
        auto const capacity = static_cast<std::uint32_t>(table.capacity());
        QX_TRACE(3, "  %8u bytes for %u %s\n", capacity * facts.record_size, capacity, facts.name);
        psd.bytes_allocated += capacity * facts.record_size;
    });
    trace_allocated_total(psd);
    psd.last_node_id = psd.last_branch_id = psd.last_coupling_id = 0;
    // An existing version is kept; otherwise the result is that of creating one.
    if (!psd.configuration_versions.empty()) return kOk;

    Status const status = PsdCreateConfigurationVersion(psd, {.source_type = "USER", .date_and_time = psd_time_now()});
    if (status == kOk) QX_TRACE(4, "The initial (default) configuration version has been created.\n");
    return status;
}

void PsdFree(Psd& psd) {
    for_each_table(psd, [](auto& table, PsdTableFacts) { table.clear(); });
    psd.bytes_allocated = 0;
    psd.files_refused.clear();
    psd.defects.clear();
    psd.defects_found = 0;
    // Numbering restarts along with the emptied tables.
    psd.last_node_id = psd.last_branch_id = psd.last_coupling_id = 0;
    PsdFreeSortIndexes(psd);
}

void PsdFreeSortIndexes(Psd& psd) {
    psd.sorted = false;
    psd.sort_indexes = {};
}

std::uint32_t psd_time_now() { return static_cast<std::uint32_t>(platform::now()); }

}  // namespace qxeva
