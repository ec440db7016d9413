#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "numerics/angles.hpp"
#include "psd/creation.hpp"
#include "psd/findings.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/tables/handlers.hpp"
#include "psd_io/tables/ratings.hpp"

namespace qxeva::tables {
namespace {

/// How a line names the node at one end of a branch, or one of two coupled branches.
struct End {
    int number;
    std::string name{};
    std::string label{};
};

PsdNode const* find_end_node(TableRow const& row, End const& end) {
    return PsdFindNode(row.psd, "", row.network->name, end.name, end.label);
}

/// A plain node with the parents that the line has: those of a station for a switch, the line for a line section.
PsdNode const* create_end_node(TableRow& row, End const& end, char const* branch_kind, Names const& branch) {
    PsdNodeDefinition const node{.name = end.name,
                                 .label = end.label,
                                 .node_kind = PsdNodeKind::kNode,
                                 .network_name = row.network->name,
                                 .station_name = name_of(row.station),
                                 .bay_name = name_of(row.bay),
                                 .line_name = name_of(row.line),
                                 .bookkeeping = row.default_bookkeeping()};
    return row.refused(PsdCreateNode(row.psd, node), "Creating node %d \"%s\" for %s \"%s\"", end.number,
                       end.name.c_str(), branch_kind, branch.label.c_str())
               ? nullptr
               : &row.psd.nodes.back();
}

// Switches

CellReader end_node_or_earth(std::string& name) {
    return [&name](std::string_view cell) {
        constexpr Keyword<char const*> kEarth[] = {
            {"EARTH", kPsdGroundNodeName}, {"ERDE", kPsdGroundNodeName}, {"TERRE", kPsdGroundNodeName}};
        auto const earth = find_keyword(kEarth, cell);
        whole_text(name)(earth ? *earth : cell);
    };
}

struct SwitchFlag {
    char const* property;
    bool PsdSwitchData::*flag;
    bool PsdSwitchData::*excluded;  ///< What cannot hold at the same time; may be null.
    bool when_undefined;
    char const* warning;
};

constexpr SwitchFlag kSwitchFlags[] = {
    {"NormallyOpen", &PsdSwitchData::normally_open, &PsdSwitchData::normally_closed, false,
     "Undefined normally open condition"},
    {"NormallyClosed", &PsdSwitchData::normally_closed, &PsdSwitchData::normally_open, false,
     "Undefined normally closed condition"},
    {"Telecontrol", &PsdSwitchData::telecontrol, nullptr, false, "Undefined telecontrol flag, NO is assumed"},
    {"ThreePolesCoupled", &PsdSwitchData::three_poles_coupled, nullptr, false,
     "Undefined three poles coupled flag, NO (uncoupled units) is assumed"},
    {"CanOperateSinglePole", &PsdSwitchData::can_operate_single_pole, nullptr, true,
     "Undefined single-pole operation flag, YES (can operate single pole) is assumed"},
};

bool read_switch_flag(TableRow const& row, std::string_view property, std::string_view cell, PsdSwitchData& data) {
    bool known = false;
    for (SwitchFlag const& column : kSwitchFlags) {
        if (!equals_ignoring_case(column.property, property)) continue;
        known = true;
        auto const value = parse_flag_word(cell);
        if (!value && tracing(2)) row.remark(kPsdSwitchFlagUndefined, MsgLevel::kWarning, "%s", column.warning);
        data.*column.flag = value.value_or(column.when_undefined);
        if (data.*column.flag && column.excluded) data.*column.excluded = false;
    }
    return known;
}

bool read_switch(TableRow const& row, PsdSwitchDefinition& definition, End& from, End& to) {
    PsdSwitchData& data = definition.data;
    return row.read_named(
        PsdObjectType::kSwitch, definition,
        {{"Node1Name", end_node_or_earth(from.name)},
         {"Node1Label", whole_text(from.label, kPsdLabelLength)},
         {"Node2Name", end_node_or_earth(to.name)},
         {"Node2Label", whole_text(to.label, kPsdLabelLength)},
         {"Type", keyword(definition.switch_type, PsdParseSwitchType)},
         {"NominalCurrent", nominal_current(row, data.nominal_current)},
         {"Technology", whole_text(data.technology)},
         {"Manufacturer", whole_text(data.manufacturer)},
         {"Model", whole_text(data.model)},
         {"MaximumMakeTime", number(data.maximum_make_time)},
         {"MinimumAuxClosingTime", number(data.minimum_aux_closing_time)},
         {"MaximumAuxClosingTime", number(data.maximum_aux_closing_time)},
         {"MaximumBreakTime", number(data.maximum_break_time)},
         {"MinimumAuxOpeningTime", number(data.minimum_aux_opening_time)},
         {"MaximumAuxOpeningTime", number(data.maximum_aux_opening_time)},
         {"MaximumPoleDiscrepancy", number(data.maximum_pole_discrepancy)},
         {"MaximumBreakingCurrent", number(data.maximum_breaking_current)},
         {"MaximumMakingCurrent", number(data.maximum_making_current)}},
        [&](std::string_view property, std::string_view cell) { return read_switch_flag(row, property, cell, data); });
}

PsdNode const* provide_switch_end(TableRow& row, End& end, Names const& branch) {
    if (row.fatal_status != kOk) return nullptr;
    if (auto const* const known = find_end_node(row, end)) return known;
    if (names_of(end).complete()) {
        row.warn_default_name("node %d \"%s\" for switch: %s", end.number, end.name.c_str(), branch.text().c_str());
    }
    if (end.name.empty()) {
        row.trace(2, "Void node %d for switch \"%s\"", end.number, branch.label.c_str());
        return nullptr;
    }
    auto const* const node = create_end_node(row, end, "switch", branch);
    if (node) row.trace(3, "Node %d created for switch: %s", end.number, names_of(end).text().c_str());
    return node;
}

// Line sections

using ModalValue = std::array<float PsdLineSectionData::*, 3>;
constexpr ModalValue kResistance{&PsdLineSectionData::r0, &PsdLineSectionData::r1, &PsdLineSectionData::r2};
constexpr ModalValue kInductance{&PsdLineSectionData::l0, &PsdLineSectionData::l1, &PsdLineSectionData::l2};
constexpr ModalValue kConductance{&PsdLineSectionData::g0, &PsdLineSectionData::g1, &PsdLineSectionData::g2};
constexpr ModalValue kCapacitance{&PsdLineSectionData::c0, &PsdLineSectionData::c1, &PsdLineSectionData::c2};

/// A column named by a letter, the digit of its mode and a unit. A capital states the total of the section, a small
/// letter the value per km.
struct SequenceColumn {
    char letter;
    bool times_omega;  ///< A reactance or a susceptance.
    std::string_view unit;
    ModalValue value;
    double factor = 1.0;

    [[nodiscard]] bool is_total() const { return platform::to_upper(letter) == letter; }
};

constexpr SequenceColumn kSequenceColumns[] = {
    {'r', false, "", kResistance},  {'R', false, "", kResistance},
    {'l', false, "", kInductance},  {'x', true, "", kInductance},
    {'X', true, "", kInductance},   {'g', false, "", kConductance},
    {'c', false, "", kCapacitance}, {'c', false, "_nF", kCapacitance, 1e-9},
    {'C', false, "", kCapacitance}, {'C', false, "_uF", kCapacitance, 1e-6},
    {'s', true, "", kCapacitance},  {'s', true, "_uS", kCapacitance, 1e-6},
    {'S', true, "", kCapacitance},  {'S', true, "_uS", kCapacitance, 1e-6},
};

SequenceColumn const* sequence_column(std::string_view property) {
    if (property.size() < 2 || property[1] < '0' || property[1] > '2') return nullptr;
    auto const* const column = std::ranges::find_if(kSequenceColumns, [property](SequenceColumn const& known) {
        return known.letter == property[0] && known.unit == property.substr(2);
    });
    return column == std::end(kSequenceColumns) ? nullptr : column;
}

/// Half a unit of the last digit that a number is written with: 0.05 for "0.4", 0.5 for "40", 5e-5 for "1.2e-3".
/// The value meant may differ from the one written by that much.
double half_last_digit(std::string_view cell) {
    std::size_t const exponent_at = cell.find_first_of("eE");
    std::string_view const mantissa = cell.substr(0, exponent_at);
    // Beyond the range of a double either way, so that no difference below overflows.
    constexpr long kLargestExponent = 400;
    long const exponent = exponent_at == std::string_view::npos
                              ? 0
                              : std::clamp(std::strtol(std::string{cell.substr(exponent_at + 1)}.c_str(), nullptr, 10),
                                           -kLargestExponent, kLargestExponent);
    std::size_t const point = mantissa.find_first_of(".,");
    long const decimals = point == std::string_view::npos
                              ? 0
                              : static_cast<long>(std::ranges::count_if(mantissa.substr(point + 1),
                                                                        [](char c) { return c >= '0' && c <= '9'; }));
    return 0.5 * std::pow(10.0, static_cast<double>(exponent - decimals));
}

/// The position of a column of the line section, from 0; the column count when the row has no such cell.
std::size_t section_column(TableRow const& row, std::string_view property) {
    std::size_t const cells = std::min(row.columns.size(), row.cells.size());
    for (std::size_t i = 0; i < cells; ++i) {
        if (is_column_of(row.columns[i], PsdObjectType::kLineSection, property)) return i;
    }
    return cells;
}

/// A constant of a section as one column gave it.
struct GivenValue {
    float PsdLineSectionData::*value;
    std::string property;
    std::size_t position;  ///< of the column, from 0
    std::string cell;
    double unit;  ///< the stored value of 1 in the column
    float stored;
    double margin;  ///< what the written digits leave open, in the stored unit
};

/// Whether the value of this column is to be stored. A second column of one constant, as `X1` beside `x1`, agrees with
/// the first when they differ by no more than their digits leave open: `x1` 0.4 and `X1` 40 on 100 km do, and so do
/// `x1` 0.4 and `X1` 44, of which the more precise, 0.44 per km, is the better value. Of two as precise the first
/// stays. Where they disagree, which is meant cannot be told, and a location on either could be plainly wrong: that is
/// a defect of the description.
bool is_better_given(TableRow const& row, PsdLineSectionDefinition const& section, GivenValue const& given,
                     std::vector<GivenValue>& earlier) {
    constexpr double kFloatRounding = 1e-6;

    auto const known = std::ranges::find(earlier, given.value, &GivenValue::value);
    if (known == earlier.end()) {
        earlier.push_back(given);
        return true;
    }
    double const apart = std::abs(double{given.stored} - known->stored);
    double const open =
        given.margin + known->margin + kFloatRounding * std::max(std::abs(given.stored), std::abs(known->stored));
    if (apart <= open) {
        if (given.margin >= known->margin) return false;
        *known = given;
        return true;
    }
    store_defect(
        row.psd, kPsdConstantGivenTwice,
        str_printf("%s: Line_section \"%s\": %s %s in column %zu is %s %g, but column %zu gives %s %s; which of them "
                   "is meant cannot be told (%s)",
                   PsdImportTableKeyword(row.table), (section.name.empty() ? section.label : section.name).c_str(),
                   given.property.c_str(), given.cell.c_str(), given.position + 1, known->property.c_str(),
                   given.stored / known->unit, known->position + 1, known->property.c_str(), known->cell.c_str(),
                   row.context.c_str()));
    return false;
}

/// False for a property that names no sequence value.
bool read_sequence_cell(TableRow const& row, std::string_view property, std::string_view cell,
                        PsdLineSectionDefinition& section, std::vector<GivenValue>& given) {
    constexpr float kLeastDivisor = 1e-6F;

    SequenceColumn const* const column = sequence_column(property);
    if (column == nullptr) return false;

    float const frequency = row.network->nominal_frequency;
    float const length = section.data.length;
    if (column->times_omega && !(frequency >= kLeastDivisor)) {
        msg_number_printf(kPsdFrequencyNeeded, MsgLevel::kError,
                          "Reading %.2s for line_section \"%s\" (%s) - check network parameters",
                          std::string{property}.c_str(), section.label.c_str(), row.context.c_str());
        return true;
    }
    if (column->is_total() && length < kLeastDivisor) {
        std::string const quantity = property.starts_with("C2") ? "c2" : cut(property, 2);
        row.error(kPsdLengthNeeded, "Reading %s for line_section \"%s\"", quantity.c_str(), section.label.c_str());
        return true;
    }
    auto const divisor = static_cast<float>((column->times_omega ? angular_frequency(frequency) : 1.0) *
                                            (column->is_total() ? length : 1.0F));
    double const unit = column->factor / divisor;
    auto value = static_cast<float>(PsdParseTextFloat(cell) * unit);
    if (!std::isfinite(value)) value = 0.0F;

    // A value for the whole section is as precise as the length that it is divided by, too.
    double margin = half_last_digit(cell) * unit;
    if (column->is_total()) {
        if (std::size_t const at = section_column(row, "Length"); at < row.cells.size()) {
            margin += std::abs(value) * half_last_digit(row.cells[at]) / length;
        }
    }
    auto const mode = static_cast<std::size_t>(property[1] - '0');
    float PsdLineSectionData::*const stored = column->value[mode];
    GivenValue const this_column{
        stored, std::string{property}, section_column(row, property), std::string{cell}, unit, value, margin};
    if (is_better_given(row, section, this_column, given)) {
        section.data.*stored = value;
        // Constants given as a reactance or susceptance were read at the network's frequency; those given as an
        // inductance or capacitance hold at any.
        if (column->value[0] == kInductance[0]) section.data.l_from_reactance[mode] = column->times_omega;
        if (column->value[0] == kCapacitance[0]) section.data.c_from_susceptance[mode] = column->times_omega;
    }
    return true;
}

bool read_line_section(TableRow const& row, PsdLineSectionDefinition& section, End& from, End& to) {
    PsdLineSectionData& data = section.data;
    std::vector<GivenValue> given;
    return row.read_named(PsdObjectType::kLineSection, section,
                          {{"Node1Name", whole_text(from.name)},
                           {"Node1Label", whole_text(from.label, kPsdLabelLength)},
                           {"Node2Name", whole_text(to.name)},
                           {"Node2Label", whole_text(to.label, kPsdLabelLength)},
                           {"Type", keyword(section.line_technology, PsdParseLineTechnology)},
                           {"Technology", cut_text(data.technology_text)},
                           {"Geometry", cut_text(data.geometry)},
                           {"Length", number(data.length)},
                           {"ModalTransformation", keyword(data.modal_transformation, PsdParseModalTransformation)},
                           {"NominalCurrent", nominal_current(row, data.nominal_current)},
                           {"MaximumLoadCurrent", number(data.maximum_load_current)},
                           {"BackupOverloadFactor", number(data.backup_overload_factor)},
                           {"PermanentFaultRate", number(data.permanent_fault_rate)},
                           {"TransientFaultRate", number(data.transient_fault_rate)}},
                          [&](std::string_view property, std::string_view cell) {
                              return read_sequence_cell(row, property, cell, section, given);
                          });
}

/// Takes from mode 1 what mode 2 lacks, and all of it when there is still no inductance.
void complete_mode_2(TableRow const& row, PsdLineSectionData& data) {
    constexpr float kLeastResistance = 1e-6F;
    constexpr float kLeastInductance = 1e-4F;
    constexpr float kLeastCapacitance = 1e-12F;
    constexpr float kNoInductance = 1e-5F;

    auto const complete = [](float& second, float first, float least) {
        if (second < least && first >= least) second = first;
    };
    complete(data.r2, data.r1, kLeastResistance);
    complete(data.l2, data.l1, kLeastInductance);
    complete(data.c2, data.c1, kLeastCapacitance);
    if (data.l2 >= kNoInductance) return;
    data.r2 = data.r1;
    data.l2 = data.l1;
    data.c2 = data.c1;
    QX_TRACE(4, "%s: Setting mode 2 line parameters to mode 1 parameters\n", row.context.c_str());
}

PsdNode const* provide_section_end(TableRow& row, End& end, Names const& section) {
    if (row.fatal_status != kOk || !names_of(end).given()) return nullptr;
    if (auto const* const known = find_end_node(row, end)) {
        if (!known->line) row.psd.nodes.edit(*known).line = row.line;
        return known;
    }
    if (names_of(end).complete()) {
        row.warn_default_name("node %d \"%s\" of line_section: %s", end.number, end.name.c_str(),
                              section.text().c_str());
    }
    auto const* const node = create_end_node(row, end, "line section", section);
    if (node) {
        row.trace(3, "Node %d created for line section \"%s\": label=\"%s\"", end.number, section.label.c_str(),
                  end.label.c_str());
    }
    return node;
}

// Couplings

bool read_coupling(TableRow const& row, PsdSectionCouplingDefinition& coupling, End& first, End& second) {
    auto const reverse = [&](std::string_view cell) {
        auto const reverse_word = parse_flag_word(cell);
        if (!reverse_word) throw UnknownWord{};
        coupling.reverse = *reverse_word;
    };
    // As for the sections, only the small letters mean values per km.
    auto const mutual_values = [&](std::string_view property, std::string_view cell) {
        if (property == "r0m") coupling.r0m = PsdParseTextFloat(cell);
        if (property == "l0m") coupling.l0m = PsdParseTextFloat(cell);
        return property == "r0m" || property == "l0m";
    };
    return row.read_named(PsdObjectType::kSectionCoupling, coupling,
                          {{"Branch1Name", whole_text(first.name)},
                           {"Branch1Label", whole_text(first.label, kPsdLabelLength)},
                           {"Branch2Name", whole_text(second.name)},
                           {"Branch2Label", whole_text(second.label, kPsdLabelLength)},
                           {"Reverse", reverse}},
                          mutual_values);
}

}  // namespace

void PsdImportTextSwitch(TableRow& row) {
    Psd& psd = row.psd;
    PsdSwitchDefinition added{
        .network_name = row.network->name, .station_name = name_of(row.station), .bay_name = name_of(row.bay)};
    Names const names = names_of(added);
    End from{1};
    End to{2};
    bool const may_create = read_switch(row, added, from, to);
    if (names.find(PsdFindSwitchByNetworkAndName, PsdFindSwitchByNetworkAndLabel, psd, added.network_name)) return;
    if (!row.may_create_element(may_create, kPsdSwitchNotFound, "switch", names)) return;
    if (!names.given() && row.table == PsdImportTable::kStationElements) {
        return row.trace(3, "No switch to create for this entry");
    }

    added.node1_name = name_of(provide_switch_end(row, from, names));
    added.node2_name = name_of(provide_switch_end(row, to, names));
    if (row.fatal_status != kOk) return;
    row.complete_names(names, "switch:");
    settle_nominal_current(row, added.data.nominal_current, added.switch_type == PsdSwitchType::kCircuitBreaker);
    if (row.refused(PsdCreateSwitch(psd, added), "Creating switch \"%s\"", added.label.c_str())) return;
    row.trace(3, "Switch #%zu created: %s, from node1: %s to node 2: %s", psd.switches.size(),
              row.element_text(names).c_str(), names_of(from).text().c_str(), names_of(to).text().c_str());
}

bool is_section_constant(PsdObjectType object, std::string_view property) {
    return object == PsdObjectType::kLineSection && sequence_column(property) != nullptr;
}

bool is_column_of(PsdTextColumn const& column, PsdObjectType object, std::string_view property) {
    if (column.object_type != object) return false;
    return is_section_constant(object, property) ? column.property == property
                                                 : equals_ignoring_case(column.property, property);
}

void PsdImportTextLineSection(TableRow& row) {
    Psd& psd = row.psd;
    PsdLineSectionDefinition section{.network_name = row.network->name, .line_name = row.line->name};
    Names const names = names_of(section);
    End from{1};
    End to{2};
    bool const may_create = read_line_section(row, section, from, to);
    if (names.find(PsdFindLineSectionByNetworkAndName, PsdFindLineSectionByNetworkAndLabel, psd, section.network_name))
        return;
    if (!may_create) {
        return row.error(kPsdLineSectionNotFound, "Searching line section: network=\"%s\", line=\"%s\", %s",
                         name_of(row.network), name_of(row.line), names.text().c_str());
    }

    section.node1_name = name_of(provide_section_end(row, from, names));
    section.node2_name = name_of(provide_section_end(row, to, names));
    if (row.fatal_status != kOk) return;
    row.complete_names(names, "line section:");
    settle_nominal_current(row, section.data.nominal_current, true);
    complete_mode_2(row, section.data);
    drop_outside(kPlausibleCurrents, section.data.maximum_load_current);
    section.data.described_at = row.context;
    if (row.refused(PsdCreateLineSection(psd, section), "Creating line_section \"%s\"", section.label.c_str())) return;
    row.trace(3, "Line section #%zu created: network=\"%s\", line=\"%s\", %s, node1=\"%s\", node2=\"%s\"",
              psd.line_sections.size(), name_of(row.network), name_of(row.line), names.text().c_str(),
              section.node1_name.c_str(), section.node2_name.c_str());
}

void PsdImportTextSectionCoupling(TableRow& row) {
    Psd& psd = row.psd;
    PsdSectionCouplingDefinition coupling;
    Names const names = names_of(coupling);
    End first{1};
    End second{2};
    bool const may_create = read_coupling(row, coupling, first, second);
    if (names.find(PsdFindSectionCouplingByName, PsdFindSectionCouplingByLabel, psd)) return;
    if (!may_create) return row.error(kPsdLineSectionNotFound, "Searching line section: %s", names.text().c_str());

    coupling.branch1_name = name_of(names_of(first).find(PsdFindBranchByName, PsdFindBranchByLabel, psd));
    coupling.branch2_name = name_of(names_of(second).find(PsdFindBranchByName, PsdFindBranchByLabel, psd));
    row.complete_names(names, "section coupling:");
    if (row.refused(PsdCreateSectionCoupling(psd, coupling), "Creating section_coupling \"%s\"",
                    coupling.label.c_str()))
        return;
    row.trace(3, "Section coupling #%zu created: %s, branch1=\"%s\", node2=\"%s\"", psd.section_couplings.size(),
              names.text().c_str(), coupling.branch1_name.c_str(), coupling.branch2_name.c_str());
}

}  // namespace qxeva::tables
