// An element of the description with the names of its surroundings, as the results keep it.
#pragma once

#include "elements/eva_results.hpp"
#include "psd/records.hpp"

namespace qxeva {

LocatedElement located_station(PsdStation const& station);
LocatedElement located_bay(PsdBay const& bay);
LocatedElement located_busbar(PsdBusbar const& busbar);
LocatedElement located_feeder(PsdFeeder const& feeder);

}  // namespace qxeva
