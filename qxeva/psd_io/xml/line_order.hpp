#pragma once

#include <vector>

#include "psd/records.hpp"
#include "psd_io/xml/xml_file.hpp"

namespace qxeva {

/// What belongs to one line, each list in table order.
struct LineParts {
    std::vector<PsdNode const*> feeders;
    std::vector<PsdNode const*> nodes;  ///< all that are no feeders
    std::vector<PsdLineSection const*> sections;
};

/// Writes the property "RelQEN": the line's feeders, sections and nodes as one chain, from the feeder whose station
/// comes first in the alphabet. What cannot be chained is posted and left out.
void write_line_order(PsdXmlFile& file, PsdLine const& line, LineParts parts);

}  // namespace qxeva
