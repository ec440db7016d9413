#include "psd/creation.hpp"
#include "psd/creation_rules.hpp"
#include "psd/lookup.hpp"

namespace qxeva {

using namespace creation;

namespace {

Status link_network(PsdNetwork const*& link, std::string_view name, Psd const& psd) {
    if (name.empty()) return kPsdNetworkNameMissing;
    return link_if_named(link, name, psd, PsdFindNetworkByName) ? kOk : kPsdNetworkNotFound;
}

Status check_network(Psd const& psd, std::string_view name) {
    PsdNetwork const* network = nullptr;
    return link_network(network, name, psd);
}

/// Links the station, bay and line of a node or a branch. Bay names repeat from station to station, so the record's own
/// station is searched first.
template <typename Record, typename Definition>
Status link_places(Record& record, Definition const& definition, Psd const& psd) {
    if (!link_if_named(record.station, definition.station_name, psd, PsdFindStationByName)) return kPsdStationNotFound;
    if (!link_within(record.bay, definition.bay_name, record.station, psd, PsdFindBayByStationAndName,
                     PsdFindBayByName) &&
        !link_if_named(record.bay, definition.bay_name, psd, PsdFindBayByName)) {
        return kPsdBayNotFound;
    }
    return link_if_named(record.line, definition.line_name, psd, PsdFindLineByName) ? kOk : kPsdLineNotFound;
}

bool takes_busbars(PsdBayType type) { return type == PsdBayType::kBusbar || type == PsdBayType::kUndefined; }

bool takes_feeders_and_switches(PsdBayType type) {
    return type == PsdBayType::kFeeder || type == PsdBayType::kBusbarCoupling || type == PsdBayType::kUndefined;
}

/// A bay that an element names must lie in its station and be of a type that `takes` it.
template <typename Definition>
Status check_bay(Psd const& psd, Definition const& definition, bool (*takes)(PsdBayType), Status when_unfit) {
    if (definition.bay_name.empty()) return kOk;
    auto const* bay = PsdFindBayByStationAndName(psd, definition.station_name, definition.bay_name);
    if (!bay) return kPsdBayNotFound;
    return takes(bay->bay_type) ? kOk : when_unfit;
}

template <typename Definition>
Status check_network_and_station(Psd const& psd, Definition const& definition) {
    if (Status const status = check_network(psd, definition.network_name)) return status;
    PsdStation const* station = nullptr;
    return link_station(station, definition.station_name, psd);
}

/// Creates the node of a busbar or feeder.
template <typename Definition, typename Subtype>
Status create_own_node(Psd& psd, PsdNodeElement& element, Definition const& definition, PsdNodeKind kind,
                       Subtype subtype) {
    Status const status = PsdCreateNode(psd, {.name = definition.name,
                                              .label = definition.label,
                                              .node_kind = kind,
                                              .node_subtype = static_cast<std::uint16_t>(subtype),
                                              .network_name = definition.network_name,
                                              .station_name = definition.station_name,
                                              .bay_name = definition.bay_name,
                                              .bookkeeping = definition.bookkeeping});
    if (status == kOk) element = {psd.nodes.back().id, &psd.nodes.back()};
    return status;
}

/// The part of a branch's definition that switches, loads and line sections fill alike.
template <typename Definition, typename Subtype>
PsdBranchDefinition branch_for(Definition const& definition, PsdBranchKind kind, Subtype subtype) {
    return {.name = definition.name,
            .label = definition.label,
            .branch_kind = kind,
            .branch_subtype = static_cast<std::uint16_t>(subtype),
            .network_name = definition.network_name,
            .bookkeeping = definition.bookkeeping};
}

Status create_own_branch(Psd& psd, PsdBranchElement& element, PsdBranchDefinition const& definition) {
    Status const status = PsdCreateBranch(psd, definition);
    if (status == kOk) element = {psd.branches.back().id, &psd.branches.back()};
    return status;
}

bool has_own_mode_2(PsdModalTransformation transformation) {
    return transformation >= PsdModalTransformation::kClarkeA && transformation <= PsdModalTransformation::kClarkeC;
}

}  // namespace

Status PsdCreateNode(Psd& psd, PsdNodeDefinition const& definition, std::size_t* position) {
    bool const needs_label = definition.node_kind != PsdNodeKind::kNode;
    if (Status const status = check_room_and_head(psd.nodes, kPsdTooManyNodes, definition, needs_label)) return status;
    auto node = named<PsdNode>(definition);
    if (Status const status = link_network(node.network, definition.network_name, psd)) return status;
    if (psd.node_names_global ? PsdFindNodeByName(psd, node.name)
                              : PsdFindNodeByNetworkAndName(psd, definition.network_name, node.name)) {
        return kPsdDuplicateNode;
    }
    if (Status const status = link_places(node, definition, psd)) return status;

    node.id = ++psd.last_node_id;
    node.node_kind = definition.node_kind;
    node.node_subtype = definition.node_subtype;
    node.located = definition.located;
    node.x = definition.x;
    node.y = definition.y;
    set_bookkeeping(node, psd, definition.bookkeeping);
    return append(psd, psd.nodes, node, position);
}

Status PsdCreateBranch(Psd& psd, PsdBranchDefinition const& definition, std::size_t* position) {
    bool const needs_label = !definition.station_name.empty();
    if (Status const status = check_room_and_head(psd.branches, kPsdTooManyBranches, definition, needs_label))
        return status;
    auto branch = named<PsdBranch>(definition);
    if (Status const status = link_network(branch.network, definition.network_name, psd)) return status;
    if (psd.branch_names_global ? PsdFindBranchByName(psd, branch.name)
                                : PsdFindBranchByNetworkAndName(psd, definition.network_name, branch.name)) {
        return kPsdDuplicateBranch;
    }
    auto const link_end = [&](PsdNode const*& end, std::string const& name) {
        return link_within(end, name, branch.network, psd, PsdFindNodeByNetworkAndName, PsdFindNodeByName);
    };
    if (!link_end(branch.node1, definition.node1_name) || !link_end(branch.node2, definition.node2_name))
        return kPsdNodeNotFound;
    if (Status const status = link_places(branch, definition, psd)) return status;

    branch.id = ++psd.last_branch_id;
    branch.branch_kind = definition.branch_kind;
    branch.branch_subtype = definition.branch_subtype;
    branch.node1_id = id_of(branch.node1);
    branch.node2_id = id_of(branch.node2);
    set_bookkeeping(branch, psd, definition.bookkeeping);
    return append(psd, psd.branches, branch, position);
}

Status PsdCreateBusbar(Psd& psd, PsdBusbarDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.busbars, kPsdTooManyBusbars, definition)) return status;
    if (Status const status = check_network_and_station(psd, definition)) return status;
    if (Status const status = check_bay(psd, definition, takes_busbars, kPsdBayUnfitForBusbar)) return status;

    PsdBusbar busbar;
    if (Status const status = create_own_node(psd, busbar, definition, PsdNodeKind::kBusbar, definition.busbar_type))
        return status;
    return append(psd, psd.busbars, busbar, position);
}

Status PsdCreateFeeder(Psd& psd, PsdFeederDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.feeders, kPsdTooManyFeeders, definition)) return status;
    if (Status const status = check_network_and_station(psd, definition)) return status;
    if (Status const status = check_bay(psd, definition, takes_feeders_and_switches, kPsdBayUnfitForFeeder))
        return status;
    if (definition.data.nominal_current < 1.0F) return kPsdNominalCurrentTooLow;

    PsdFeeder feeder;
    if (Status const status = create_own_node(psd, feeder, definition, PsdNodeKind::kFeeder, definition.feeder_type))
        return status;
    set_data(feeder, definition.data);
    if (feeder.described_at.empty()) feeder.described_at = PsdCreationSource::where();
    return append(psd, psd.feeders, feeder, position);
}

Status PsdCreateSwitch(Psd& psd, PsdSwitchDefinition const& definition, std::size_t* position) {
    bool const needs_label = !definition.station_name.empty();
    if (Status const status = check_room_and_head(psd.switches, kPsdTooManySwitches, definition, needs_label))
        return status;
    if (Status const status = check_network(psd, definition.network_name)) return status;
    if (Status const status = check_bay(psd, definition, takes_feeders_and_switches, kPsdBayUnfitForSwitch))
        return status;

    auto branch = branch_for(definition, PsdBranchKind::kSwitch, definition.switch_type);
    branch.node1_name = definition.node1_name;
    branch.node2_name = definition.node2_name;
    branch.station_name = definition.station_name;
    branch.bay_name = definition.bay_name;
    branch.line_name = definition.line_name;
    PsdSwitch record;
    if (Status const status = create_own_branch(psd, record, branch)) return status;
    set_data(record, definition.data);
    for (auto* text : {&record.technology, &record.manufacturer, &record.model}) limit(*text);
    return append(psd, psd.switches, record, position);
}

Status PsdCreateLoad(Psd& psd, PsdLoadDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.loads, kPsdTooManyLoads, definition, false)) return status;
    if (definition.network_name.empty()) return kPsdNetworkNameMissing;
    auto const* node = PsdFindNodeByNetworkAndName(psd, definition.network_name, definition.node_name);
    if (!node) return kPsdNodeNotFound;

    auto branch = branch_for(definition, PsdBranchKind::kLoad, definition.load_type);
    branch.node1_name = node->name;
    branch.station_name = name_of(node->station);
    branch.bay_name = name_of(node->bay);
    branch.line_name = name_of(node->line);
    PsdLoad load;
    if (Status const status = create_own_branch(psd, load, branch))
        return status == kPsdDuplicateBranch ? kPsdDuplicateLoad : status;
    set_data(load, definition.data);
    limit(load.load_category);
    return append(psd, psd.loads, load, position);
}

Status PsdCreateLineSection(Psd& psd, PsdLineSectionDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.line_sections, kPsdTooManyLineSections, definition, false))
        return status;
    if (definition.network_name.empty()) return kPsdNetworkNameMissing;

    auto branch = branch_for(definition, PsdBranchKind::kLineSection, definition.line_technology);
    branch.node1_name = definition.node1_name;
    branch.node2_name = definition.node2_name;
    branch.line_name = definition.line_name;
    PsdLineSection section;
    if (Status const status = create_own_branch(psd, section, branch)) return status;
    set_data(section, definition.data);
    limit(section.technology_text);
    limit(section.geometry);
    if (!has_own_mode_2(section.modal_transformation)) {
        section.r2 = section.r1;
        section.l2 = section.l1;
        section.g2 = section.g1;
        section.c2 = section.c1;
    }
    return append(psd, psd.line_sections, section, position);
}

Status PsdCreateSectionCoupling(Psd& psd, PsdSectionCouplingDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.section_couplings, kPsdTooManySectionCouplings, definition))
        return status;
    if (definition.branch1_name.empty()) return kPsdBranch1NameMissing;
    if (definition.branch2_name.empty()) return kPsdBranch2NameMissing;
    auto coupling = named<PsdSectionCoupling>(definition);
    if (PsdFindSectionCouplingByName(psd, coupling.name) || PsdFindSectionCouplingByLabel(psd, coupling.label)) {
        return kPsdDuplicateSectionCoupling;
    }
    coupling.branch1 = PsdFindBranchByName(psd, definition.branch1_name);
    coupling.branch2 = PsdFindBranchByName(psd, definition.branch2_name);
    if (!coupling.branch1 || !coupling.branch2) return kPsdBranchNotFound;

    coupling.id = ++psd.last_coupling_id;
    coupling.reverse = definition.reverse;
    coupling.r0m = definition.r0m;
    coupling.l0m = definition.l0m;
    set_bookkeeping(coupling, psd, definition.bookkeeping);
    return append(psd, psd.section_couplings, coupling, position);
}

}  // namespace qxeva
