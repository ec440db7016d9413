/*
 * Turns the described path of a feeder into line sections and fills in the phasors measured at
 * both ends. Each branch of the path becomes one section, in path order, with its propagation data
 * computed for the angular frequency during the fault. Sections with like data are then chained,
 * the measurements of both periods are read, and the parallel lines are added last. A period or an
 * end without a full set of phasors is left marked as not available.
 */
#include "fault_location/line_model_builder.hpp"

#include <algorithm>

#include "fault_location/phasor_trace.hpp"
#include "fault_location/status_codes.hpp"
#include "frame/messages.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

SectionType section_type_of(PsdLineTechnology technology) {
    switch (technology) {
        case PsdLineTechnology::kThreePhaseCable: return SectionType::kThreePhaseCable;
        case PsdLineTechnology::kSinglePhaseCable: return SectionType::kSinglePhaseCable;
        // Any other technology is computed as an overhead line.
        default: return SectionType::kOverheadLine;
    }
}

TransformMode transform_mode_of(PsdModalTransformation transformation) {
    switch (transformation) {
        case PsdModalTransformation::kClarkeA: return TransformMode::kClarkeA;
        case PsdModalTransformation::kClarkeB: return TransformMode::kClarkeB;
        case PsdModalTransformation::kClarkeC: return TransformMode::kClarkeC;
        default: return TransformMode::kFortescue;
    }
}

FlengSection section_of(PsdLineSection const& data, double omega) {
    FlengSection section;
    section.type = section_type_of(data.branch->line_technology());
    section.transform_mode = transform_mode_of(data.modal_transformation);
    // Impedance and admittance per length for each mode, r + j omega l and g + j omega c, with
    // mode 0 first. They hold for this omega only, so another frequency needs new sections.
    section.z_modal =
        CMat3Diagonal({Complex{data.r0, omega * data.l0}, {data.r1, omega * data.l1}, {data.r2, omega * data.l2}});
    section.y_modal =
        CMat3Diagonal({Complex{data.g0, omega * data.c0}, {data.g1, omega * data.c1}, {data.g2, omega * data.c2}});
    section.length = data.length;
    // Has to come last, since it reads the transformation, both matrices and the length set above.
    derive_propagation(section);
    return section;
}

void trace_section(std::size_t number, FlengSection const& section) {
    for (std::size_t k = 0; k < 3; ++k) {
        Complex const gamma_l = section.gamma[k] * section.length;
        trace_printf(true, "Section #%zu, mode %zu: Zc=%lg | %lg\260, Gamma*L=%lg | %lg\260\n", number, k + 1,
                     section.zc[k].abs(), degrees_of(section.zc[k]), gamma_l.abs(), degrees_of(gamma_l));
    }
}

Status add_sections(LocatedLine const& located, std::vector<FlengSection>& sections) {
    for (std::uint32_t const position : located.local.path_branches) {
        PsdBranch const& branch = located.psd.branches[position];
        bool const is_section = branch.branch_kind == PsdBranchKind::kLineSection;
        PsdLineSection const* const data = is_section ? PsdFindLineSectionById(located.psd, branch.id) : nullptr;
        // One branch that is no line section, or has no data, fails the whole line; the sections
        // added before it stay in the vector.
        if (data == nullptr) return kBranchIsNoLineSection;
        sections.push_back(section_of(*data, located.omega));
        if (tracing(3)) trace_section(sections.size(), sections.back());
    }
    return kOk;
}

void chain_similar_sections(std::span<FlengSection> sections) {
    for (std::size_t s = 1; s < sections.size(); ++s) {
        // Looks backwards for the nearest similar section that has no successor yet, which is the
        // end of its chain. For the types A B A A this links 0 to 2 and then 2 to 3, so each
        // section has at most one predecessor and links point forward.
        for (std::size_t t = s; t-- > 0;) {
            if (sections[t].similar_next || !fleng_sections_similar(sections[t], sections[s])) continue;
            sections[t].similar_next = s;
            QX_TRACE(3, "Sections #%zu and #%zu have been found to be similar.\n", t + 1, s + 1);
            break;
        }
    }
}

EndMeasurement measurement_of(ComponentList const* list) {
    // All or nothing: unless the three-phase set and both groups of phasors are there, the end
    // counts as not available in this period.
    if (list == nullptr || !has_all(list->mask, ChannelMask::kThreePhaseSet)) return {};
    auto const voltages = component_get_phasors(*list, ComponentKind::kVoltage);
    auto const currents = component_get_phasors(*list, ComponentKind::kCurrent);
    if (!voltages || !currents) return {};
    return {.available = true, .phasors = {*voltages, *currents}};
}

}  // namespace

ComponentList const* LocatedLine::components(EvaFeeder const& feeder, Period period) const {
    StateIndex const state = states[period];
    // The same state index applies to the local and the remote feeder, so their lists of states
    // must run in parallel.
    return state < 0 ? nullptr : &feeder.states[static_cast<std::size_t>(state)].components;
}

EvaFeeder const* LocatedLine::measured(PsdFeeder const* described) const {
    EvaFeeder const* const feeder = find_measured_feeder(feeders, described);
    if (feeder == nullptr || left_out == nullptr) return feeder;
    return draws_on(*feeder, *left_out) ? nullptr : feeder;
}

EvaFeeder const* find_measured_feeder(std::span<EvaFeeder const> feeders, PsdFeeder const* described) {
    auto const found = std::ranges::find(feeders, described, &EvaFeeder::psd_feeder);
    // Without the null test, a measured feeder that has no description would match a null
    // `described`.
    return described != nullptr && found != feeders.end() ? &*found : nullptr;
}

Status build_line_model(LocatedLine const& located, LineModel& line) {
    line.nominal_voltage = located.local.nominal_voltage;
    line.nominal_current = located.local.nominal_current;
    line.max_load_current = located.local.max_load_current;

    // Sections are appended, so `line` must come in without any. They must exist before similar
    // ones can be chained and couplings assigned.
    if (Status const status = add_sections(located, line.sections); status != kOk) return status;
    chain_similar_sections(line.sections);

    for (Period const period : kPeriods) {
        line.measurements[kSendingEnd][period] = measurement_of(located.components(located.local, period));
        // The receiving end keeps its default, not available, which leaves the line with local
        // data alone.
        if (located.remote == nullptr) continue;
        line.measurements[kReceivingEnd][period] = measurement_of(located.components(*located.remote, period));
    }
    return add_parallel_lines(located, line);
}

}  // namespace qxeva
