#pragma once

#include "frame/configuration.hpp"
#include "frame/options.hpp"
#include "preproc/preprocessed.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// What the session lends to registration, algorithms, locators, monitors and the driver for one analysis.
struct AnalysisContext {
    Psd& psd;  ///< registration notes the nominal 3I0 that it computes there
    Options const& options;
    Configuration const& configuration;
    Preprocessed& preprocessed;  ///< registration completes the records' channels

    StateIndex state_count() const { return preprocessed.nb_system_states(); }
    SystemState const& system_state(StateIndex state) const { return preprocessed.system_states[state]; }
};

}  // namespace qxeva
