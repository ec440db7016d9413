// The tables of the network's topology that more than one family reads, and the ways that all of them load.
#pragma once

#include <algorithm>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/table.hpp"

namespace kd_dat {

inline auto const kNetworks =
    KD_TABLE(NetworkRecord, "network", KD_KEY(network_id), KD_COLUMN(network_name), KD_COLUMN(nominal_voltage),
             KD_COLUMN(operating_voltage), KD_COLUMN(nominal_frequency), KD_COLUMN(grounding_mode));

inline auto const kSubstations =
    KD_TABLE(SubstationRecord, "substation", KD_KEY(substation_id), KD_COLUMN(substation_name), KD_COLUMN(latitude),
             KD_COLUMN(longitude), KD_OPTIONAL(text_id));

/// Loads the row of the record's key. When there is none, the whole record is left zeroed and it fails, unreported.
template <class Record>
void reload(Table<Record> const& table, Record& record) {
    Record loaded = table.as_stored(std::exchange(record, {}));
    if (!table.load(loaded)) fail(KD_NOT_FOUND);
    record = loaded;
}

/// Delivers the rows last first.
template <class Record>
void deliver_reversed(Dir& dir, std::vector<Record> records) {
    std::ranges::reverse(records);
    deliver(dir, records);
}

}  // namespace kd_dat
