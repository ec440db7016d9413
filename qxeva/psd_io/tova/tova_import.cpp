/*
 * Completes a PSD that already has feeders with the networks a Tova database describes behind
 * them. The database is loaded and indexed once, then its feeder nodes are taken in file order.
 * One that matches a PSD feeder is extracted into a high-level feeder, checked, and turned into
 * PSD records by a FeederImport. Records are tied to the feeder's line and refer to each other by
 * name, so the line comes first, then nodes, branches and loads. Records that already exist are
 * counted, not treated as failures, while another creation failure ends the whole import.
 */
#include "psd_io/tova/tova_import.hpp"

#include <algorithm>
#include <span>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"
#include "psd/creation.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/tova/status_codes.hpp"
#include "psd_io/tova/tova_walk.hpp"

namespace qxeva {
namespace {

// Capacitances arrive in nF/km: 250 nF/km becomes 2.5e-7 F/km.
constexpr double kFaradsPerNanofarad = 1e-9;
constexpr float kMaximumPoleDiscrepancy = 0.025F;  ///< s
/// One segment leads to the busbar, so a feeder with a network behind it has at least two.
constexpr std::size_t kLeastSegmentsAtFeeder = 2;

// A zero in either coordinate counts as no position, which is also what a default TovaPoint holds.
// So (0, 120) is not located, while (35, 120) is.
bool is_located(TovaPoint position) { return position.x != 0 && position.y != 0; }

// Kinds other than busbar and feeder become plain nodes.
PsdNodeKind node_kind_of(TovaHighLevelNodeKind kind) {
    switch (kind) {
        case TovaHighLevelNodeKind::kBusbar: return PsdNodeKind::kBusbar;
        case TovaHighLevelNodeKind::kFeeder: return PsdNodeKind::kFeeder;
        default: return PsdNodeKind::kNode;
    }
}

/// Undefined for a switch.
PsdLineTechnology technology_of(TovaHighLevelSectionKind kind) {
    // create_branch also uses the result to tell line sections from switches. A new line kind
    // therefore needs its own case here, or it falls to the default and is created as a switch.
    switch (kind) {
        case TovaHighLevelSectionKind::kOverhead: return PsdLineTechnology::kOverhead;
        case TovaHighLevelSectionKind::kBuriedCable: return PsdLineTechnology::kThreePhaseCable;
        case TovaHighLevelSectionKind::kTwistedCable: return PsdLineTechnology::kTwistedCable;
        default: return PsdLineTechnology::kUndefined;
    }
}

// Consumers take the default and become transformers.
PsdFeederType load_type_of(TovaLoadType type) {
    switch (type) {
        case TovaLoadType::kProducer: return PsdFeederType::kGenerator;
        case TovaLoadType::kInductor: return PsdFeederType::kInductor;
        case TovaLoadType::kCapacitor: return PsdFeederType::kCapacitor;
        default: return PsdFeederType::kTransformer;
    }
}

/// Mode 2 is left to the creation, which copies mode 1. The inductances come from reactances at the network's nominal
/// frequency; the capacitances are given as such.
PsdLineSectionData line_data_of(TovaHighLevelSection const& section, double omega) {
    // Dividing by omega requires a non-zero network frequency. At 50 Hz omega is about 314.16
    // rad/s, so a reactance of 0.35 Ohm/km gives about 1.11e-3 H/km. The database has a single
    // current rating, which serves as both nominal and maximum load current.
    return {.length = section.length,
            .modal_transformation = PsdModalTransformation::kFortescue,
            .r0 = section.r0,
            .l0 = static_cast<float>(section.x0 / omega),
            .c0 = static_cast<float>(section.c0 * kFaradsPerNanofarad),
            .r1 = section.r,
            .l1 = static_cast<float>(section.x / omega),
            .c1 = static_cast<float>(section.c * kFaradsPerNanofarad),
            .nominal_current = section.current_rating,
            .maximum_load_current = section.current_rating,
            .backup_overload_factor = section.css_factor,
            .permanent_fault_rate = section.txd_rate,
            .transient_fault_rate = section.lambda,
            .described_at = section.described_at,
            .l_from_reactance = {true, true, false}};
}

// Called before the feeder is checked, so that the trace also shows the content of a feeder that
// is then refused.
void trace_collected(PsdNode const& head, TovaHighLevelFeeder const& feeder) {
    if (!tracing(3)) return;
    trace_printf(true, "\nNodes for feeder %s (data base name: \"%s\"):\n", head.label.c_str(), head.name.c_str());
    for (auto const& node : feeder.nodes) trace_printf(true, "  \"%s\"\n", node.name.c_str());
    trace_text(true, "Sections\n");
    for (auto const& section : feeder.sections) {
        trace_printf(true, "  \"%s\": from \"%s\" to \"%s\"\n", section.name.c_str(), section.from_node.c_str(),
                     section.to_node.c_str());
    }
    trace_text(true, "Loads\n");
    for (auto const& load : feeder.loads) trace_printf(true, "  \"%s\"\n", load.node_name.c_str());
}

/// Posts the first defect.
bool is_importable(Psd const& psd, TovaHighLevelFeeder const& feeder) {
    // The checks run before the PSD is changed, so a refused feeder leaves no partial records
    // behind.
    for (auto const& node : feeder.nodes) {
        if (node.name.empty()) {
            msg_number(kTovaNodeWithoutName, MsgLevel::kError, "TOVA node with void name found");
            return false;
        }
        // A node of feeder kind must already be in the PSD, under whatever network. The other
        // kinds may be new.
        if (node.kind == TovaHighLevelNodeKind::kFeeder && PsdFindNodeByName(psd, node.name) == nullptr) {
            msg_number(kTovaUnknownFeederNode, MsgLevel::kError, node.name);
            return false;
        }
    }
    if (std::ranges::any_of(feeder.sections, [](auto const& section) { return section.name.empty(); })) {
        msg_number(kTovaSectionWithoutName, MsgLevel::kError, "");
        return false;
    }
    return true;
}

/// Creates the records of one feeder.
class FeederImport {
public:
    // The head must have a network, which matching_feeder_node has made sure of. The reference to
    // the head is held while nodes are being added, so the node store has to keep it valid as it
    // grows.
    FeederImport(Psd& psd, PsdNode& head) : psd_{psd}, head_{head}, network_{*head.network} {}

    // Expects at least one node, the first being the head itself. The first failure ends the run:
    // records created up to then stay in the PSD, and the duplicate counts are not posted.
    Status run(TovaHighLevelFeeder const& feeder) {
        if (Status const status = provide_line(); status != kOk) return status;
        // The head exists already, so only its position is taken over and the creation loop starts
        // at the second node.
        locate_head(feeder.nodes.front().position);
        for (auto const& node : std::span{feeder.nodes}.subspan(1)) {
            if (Status const status = create_node(node); status != kOk) return status;
        }
        for (auto const& section : feeder.sections) {
            if (Status const status = create_branch(section); status != kOk) return status;
        }
        for (auto const& load : feeder.loads) {
            if (Status const status = create_load(load); status != kOk) return status;
        }
        post_duplicates(kPsdDuplicateNode, "nodes", known_nodes_);
        post_duplicates(kPsdDuplicateBranch, "branches", known_branches_);
        post_duplicates(kPsdDuplicateLoad, "loads", known_loads_);
        return kOk;
    }

private:
    // Leaves head_.line set on success. The later steps take the line name from it.
    Status provide_line() {
        if (head_.line != nullptr) {
            QX_TRACE(3, "Feeder node %s is already associated to line %s\n", head_.name.c_str(), name_of(head_.line));
            return kOk;
        }
        if (Status const status = PsdCreateLine(psd_, {.name = head_.name, .label = head_.label}); status != kOk) {
            msg_number_printf(status, MsgLevel::kUnspecified, "Creating PSD line %s", head_.name.c_str());
            return status;
        }
        // Relies on PsdCreateLine appending the new line at the end of the table.
        head_.line = &psd_.lines.back();
        QX_TRACE(3, "Feeder node %s associated to a NEW line %s\n", head_.name.c_str(), name_of(head_.line));
        return kOk;
    }

    // Without a usable position the head keeps the coordinates it had.
    void locate_head(TovaPoint position) {
        if (!is_located(position)) return;
        head_.located = true;
        head_.x = position.x;
        head_.y = position.y;
    }

    // A duplicate is expected where feeders meet, for example at a node that an earlier feeder has
    // already brought in. It counts as success, and the existing node keeps its data apart from a
    // missing line.
    Status create_node(TovaHighLevelNode const& node) {
        Status const status = PsdCreateNode(psd_, {.name = node.name,
                                                   .label = node.label,
                                                   .node_kind = node_kind_of(node.kind),
                                                   .network_name = network_.name,
                                                   .line_name = name_of(head_.line),
                                                   .located = is_located(node.position),
                                                   .x = node.position.x,
                                                   .y = node.position.y});
        if (status == kPsdDuplicateNode) {
            ++known_nodes_;
            adopt_node(node.name);
            return kOk;
        }
        if (status != kOk) msg_number_printf(status, MsgLevel::kUnspecified, "Creating PSD node %s", node.name.c_str());
        return status;
    }

    /// A known node that is on no line yet joins the feeder's.
    void adopt_node(std::string const& name) {
        auto const* node = PsdFindNodeByNetworkAndName(psd_, network_.name, name);
        // A node that already has a line keeps it, so the feeder imported first holds a shared
        // node.
        if (node == nullptr || node->line != nullptr) return;
        psd_.nodes.edit(*node).line = head_.line;
        QX_TRACE(3, "Node %s associated to line %s\n", node->name.c_str(), name_of(head_.line));
    }

    // An existing branch is counted and left as it is. Unlike a node, it is not attached to this
    // feeder's line.
    Status create_branch(TovaHighLevelSection const& section) {
        bool const is_switch = technology_of(section.kind) == PsdLineTechnology::kUndefined;
        Status const status = is_switch ? create_switch(section) : create_line_section(section);
        if (status == kPsdDuplicateBranch) {
            ++known_branches_;
            return kOk;
        }
        if (status != kOk) {
            msg_number_printf(status, MsgLevel::kUnspecified, "Creating %s definition for PSD branch %s",
                              is_switch ? "switch" : "line section", section.name.c_str());
        }
        return status;
    }

    // Only circuit breakers keep their type. The other kinds, such as a load switch, are passed on
    // as undefined, with their state and remote control retained.
    Status create_switch(TovaHighLevelSection const& section) {
        bool const is_breaker = section.kind == TovaHighLevelSectionKind::kCircuitBreaker;
        return PsdCreateSwitch(psd_,
                               {.name = section.name,
                                .switch_type = is_breaker ? PsdSwitchType::kCircuitBreaker : PsdSwitchType::kUndefined,
                                .network_name = network_.name,
                                .node1_name = section.from_node,
                                .node2_name = section.to_node,
                                .line_name = name_of(head_.line),
                                .data = {.nominal_current = section.current_rating,
                                         .normally_open = section.open,
                                         .normally_closed = section.closed,
                                         .telecontrol = section.remote_controlled,
                                         .three_poles_coupled = true,
                                         .maximum_pole_discrepancy = kMaximumPoleDiscrepancy}});
    }

    Status create_line_section(TovaHighLevelSection const& section) {
        return PsdCreateLineSection(psd_,
                                    {.name = section.name,
                                     .line_technology = technology_of(section.kind),
                                     .network_name = network_.name,
                                     .node1_name = section.from_node,
                                     .node2_name = section.to_node,
                                     .line_name = name_of(head_.line),
                                     .data = line_data_of(section, angular_frequency(network_.nominal_frequency))});
    }

    // Runs after the nodes are created, because the load's node is looked up by name in the head's
    // network. A load whose node is not found there is skipped without a message.
    Status create_load(TovaHighLevelLoad const& load) {
        auto const* node = PsdFindNodeByNetworkAndName(psd_, network_.name, load.node_name);
        if (node == nullptr) return kOk;
        // The number keeps several loads at one node apart: load 0 is named with the suffix ":0",
        // the next with ":1".
        Status const status =
            PsdCreateLoad(psd_, {.name = tova_derived_name(load.node_name, ":" + std::to_string(load.number)),
                                 .label = load.label,
                                 .load_type = load_type_of(load.type),
                                 .network_name = network_.name,
                                 .node_name = load.node_name,
                                 .data = {.nominal_voltage = network_.nominal_voltage,
                                          .active_power = load.p,
                                          .reactive_power = load.q,
                                          .load_category = load.category}});
        if (status == kPsdDuplicateLoad) {
            ++known_loads_;
            return kOk;
        }
        if (status != kOk) {
            msg_number_printf(status, MsgLevel::kUnspecified, "Creating load #%d for PSD node %s", load.number,
                              node->name.c_str());
        }
        return status;
    }

    // Posts one warning with the total per kind instead of one per record, and nothing when the
    // count is zero.
    static void post_duplicates(Status code, char const* what, int count) {
        if (count == 0) return;
        msg_number_printf(code, MsgLevel::kWarning, "multiple %s (%i) already defined in the PSD by previous feeder",
                          what, count);
    }

    Psd& psd_;
    PsdNode& head_;
    PsdNetwork const& network_;
    // The counts cover one feeder, since import_feeder makes a new FeederImport each time.
    int known_nodes_ = 0;
    int known_branches_ = 0;
    int known_loads_ = 0;
};

/// The node of the description's feeder that a feeder node of the database completes, or null.
PsdNode const* matching_feeder_node(Psd const& psd, TovaIndex const& index, TovaNode const& node) {
    // Null means that the node is passed over, not that the import fails. With one segment the
    // node is discarded; with two or more it goes on to the name lookup.
    QX_TRACE(2, "TOVA data base contains feeder node \"%s\"\n", node.name.c_str());
    std::size_t const segments = index.segments_at(node.name).size();
    if (segments < kLeastSegmentsAtFeeder) {
        QX_TRACE(2, "  %zu segment(s) connected -> discarded.\n", segments);
        return nullptr;
    }
    QX_TRACE(2, "  %zu segments connected -> a network description is available for this feeder\n", segments);

    auto const* feeder = node.name.empty() ? nullptr : PsdFindFeederByName(psd, node.name);
    // A feeder without a network is discarded too, as FeederImport dereferences the network.
    if (feeder == nullptr || feeder->node->network == nullptr) {
        QX_TRACE(2, "  no feeder has this database name -> discarded.\n");
        return nullptr;
    }
    QX_TRACE(2, "  this database feeder is found to correspond to PSD feeder \"%s\" (name=%s).\n",
             label_of(feeder->node), name_of(feeder->node));
    return feeder->node;
}

// A feeder that is discarded, has nothing to add or is refused returns kOk, so the next ones still
// get their turn. Only a failure while creating records is passed on.
Status import_feeder(Psd& psd, TovaIndex const& index, TovaNode const& node) {
    auto const* head = matching_feeder_node(psd, index, node);
    if (head == nullptr) return kOk;

    TovaHighLevelFeeder feeder;
    // A failed extraction is reported but does not stop here: what was extracted is still imported
    // if it passes the checks below.
    if (Status const status = tova_extract_high_level(index, node, feeder); status != kOk) {
        msg_number_printf(status, MsgLevel::kError, "Feeder %s is incomplete", name_of(head));
    }
    trace_collected(*head, feeder);
    // A single node is the head itself, which leaves nothing to create.
    if (feeder.nodes.size() <= 1 || !is_importable(psd, feeder)) return kOk;
    return FeederImport{psd, psd.nodes.edit(*head)}.run(feeder);
}

// A file that cannot be opened returns the status of post_unreadable; other failures are posted
// with the path and returned unchanged.
Status load_database(TovaDatabase& database, std::string const& path) {
    MessageContext const context{"LoadTovaFile"};
    QX_TRACE(1, "File name: %s\n", path.c_str());
    Status const status = tova_load_description(database, path);
    if (status == kTovaCannotOpen) return post_unreadable(status, "TOVA", path);
    if (status != kOk) msg_number(status, MsgLevel::kUnspecified, path);
    return status;
}

}  // namespace

// Needs a PSD whose feeders are already there, because the import extends them and creates none. A
// load failure returns before the PSD is touched, whereas a later failure leaves the feeders
// imported so far in place.
Status import_tova(Psd& psd, std::string const& path) {
    if (psd.feeders.empty()) {
        msg_number(kTovaNoFeederToComplete, MsgLevel::kUnspecified, path);
        return kTovaNoFeederToComplete;
    }
    TovaDatabase database;
    if (Status const status = load_database(database, path); status != kOk) return status;

    MessageContext const context{"LoadFeeders"};
    // Built only once the tables are filled, then shared by all feeders.
    TovaIndex const index{database};
    for (auto const& node : database.nodes) {
        if (node.type != TovaNodeType::kFeeder) continue;
        if (Status const status = import_feeder(psd, index, node); status != kOk) return status;
    }
    return kOk;
}

}  // namespace qxeva
