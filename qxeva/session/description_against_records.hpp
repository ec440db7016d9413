// The session's description held against what the records show, before the analysis rests on it: a network's nominal
// frequency and its nominal voltage. Where the records tell plainly what the description meant, the session's copy
// takes that; any other contradiction is only reported.
#pragma once

#include <vector>

#include "preproc/preprocessed.hpp"
#include "psd/psd.hpp"

namespace qxeva {

enum class RecordsShow {
    kFrequencyTaken,      ///< another nominal frequency, which the analysis took
    kPhaseValueTaken,     ///< a nominal voltage that is a phase's: the value between phases was taken
    kOtherNetworksLevel,  ///< a nominal voltage that does not fit, left as described
};

/// A network that a record contradicts. Frequencies are in Hz, voltages in kV.
struct RecordsAgainstNetwork {
    RecordsShow kind{};
    PsdNetwork const* network = nullptr;  ///< the session's own, which knows the file and line that described it
    QueuedFile const* record = nullptr;   ///< that shows it
    double described = 0;                 ///< the network's nominal value as described
    double given = 0;     ///< the frequency that the description gave, where it was none and was replaced; else 0
    double measured = 0;  ///< the frequency over the system states, or the voltage on a phase before the fault
    double fitting = 0;  ///< the nominal value that the record fits: analysed with where taken, only reported where not
};

/// Each network that the records contradict, those of the frequency first, each once.
///
/// A network described at another nominal frequency than a record on it runs at takes the record's, the one its
/// signals have; the inductances and capacitances read from its reactances and susceptances become those of the same
/// reactances and susceptances at it.
///
/// A network whose nominal voltage the voltages of its phases contradict, more than 30 % above it or below two thirds
/// of it where a sound network runs within 10 %: one given as the value of a phase, which the record shows sqrt 3 times
/// over before the fault, takes the value between phases; any other, such as another network's or one in kV where
/// volts belong, is kept.
std::vector<RecordsAgainstNetwork> hold_description_against_records(Psd& psd, Preprocessed const& preprocessed);

}  // namespace qxeva
