/*
 * Flattens the surroundings of a station, bay, busbar or feeder into one LocatedElement. The work
 * is layered: located_in sets the type, the id and the names around the station, located_node adds
 * what a node refers to, and the public functions add what only their own kind of element has.
 */
#include "eva/located_element.hpp"

namespace qxeva {
namespace {

NameAndLabel names_of(PsdObjectHead const* record) { return {name_of(record), label_of(record)}; }

LocatedElement located_in(PsdStation const* station, PsdObjectType type, std::uint32_t id) {
    LocatedElement element;
    element.object_type = type;
    element.object_id = id;
    element.station = names_of(station);
    // A null station ends the work here: region and spot then stay as a new LocatedElement has
    // them.
    if (station) {
        element.region = names_of(station->region);
        element.spot = names_of(station->spot);
    }
    return element;
}

// The id is the node's, so a busbar or feeder is identified by its node. The node must have a
// network, as the voltage level is read through it unchecked.
LocatedElement located_node(PsdNode const& node, PsdObjectType type) {
    LocatedElement element = located_in(node.station, type, node.id);
    element.bay = names_of(node.bay);
    element.network = names_of(node.network);
    element.voltage_level = node.network->voltage_level;
    element.element_name = node.name;
    element.element_label = node.label;
    return element;
}

}  // namespace

LocatedElement located_station(PsdStation const& station) {
    return located_in(&station, PsdObjectType::kStation, station.id);
}

LocatedElement located_bay(PsdBay const& bay) {
    LocatedElement element = located_in(bay.station, PsdObjectType::kBay, bay.id);
    element.bay = names_of(&bay);
    element.element_name = bay.name;
    element.element_label = bay.label;
    return element;
}

LocatedElement located_busbar(PsdBusbar const& busbar) { return located_node(*busbar.node, PsdObjectType::kBusbar); }

LocatedElement located_feeder(PsdFeeder const& feeder) {
    LocatedElement element = located_node(*feeder.node, PsdObjectType::kFeeder);
    element.line = names_of(feeder.node->line);
    return element;
}

}  // namespace qxeva
