// Builds the model of a feeder's line from the description and the element model.
#pragma once

#include <span>

#include "elements/element_model.hpp"
#include "fault_location/line_model.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// The line whose fault is located, and the two states that are compared.
struct LocatedLine {
    Psd const& psd;
    std::span<EvaFeeder const> feeders;  ///< All that are measured.
    EvaFeeder const& local;
    EvaFeeder const* remote;       ///< Null when it is not measured.
    PerPeriod<StateIndex> states;  ///< -1 for a period that does not exist.
    double omega;                  ///< During the fault, rad/s.
    /// A record whose feeders count as not measured, since it holds too little of the fault; null for none.
    QueuedFile const* left_out = nullptr;

    /// The measurements of a feeder in a period; null when there is no such period.
    ComponentList const* components(EvaFeeder const& feeder, Period period) const;
    /// The measured feeder that stands for a feeder of the description, unless its fault measurements come from the
    /// record left out; null when there is none.
    EvaFeeder const* measured(PsdFeeder const* described) const;
};

/// The measured feeder that stands for a feeder of the description; null when there is none.
EvaFeeder const* find_measured_feeder(std::span<EvaFeeder const> feeders, PsdFeeder const* described);

Status build_line_model(LocatedLine const& located, LineModel& line);

/// Gives the overhead sections their couplings, and the model the currents of the parallel lines.
Status add_parallel_lines(LocatedLine const& located, LineModel& line);

}  // namespace qxeva
