#pragma once

#include "psd/creation.hpp"

namespace qxeva::test {

/// What the imports that complete a description start from: the 20 kV network "N20" and the station "A" ("North"), with
/// the feeder "F1" ("Feeder 1") in the bay "B1".
inline Psd small_station() {
    Psd psd;
    PsdAllocate(psd);
    PsdCreateNetwork(psd,
                     {.name = "N20", .label = "20 kV", .data = {.nominal_voltage = 20e3F, .nominal_frequency = 50}});
    PsdCreateStation(psd, {.name = "A", .label = "North"});
    PsdCreateBay(psd, {.name = "B1", .label = "Bay 1", .station_name = "A"});
    PsdCreateFeeder(psd, {.name = "F1",
                          .label = "Feeder 1",
                          .network_name = "N20",
                          .station_name = "A",
                          .bay_name = "B1",
                          .data = {.nominal_current = 400}});
    return psd;
}

}  // namespace qxeva::test
