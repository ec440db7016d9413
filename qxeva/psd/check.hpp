#pragma once

#include "psd/psd.hpp"

// The checks post each finding as a message, whose level the text pool decides.

namespace qxeva {

struct PsdCheckResult {
    int errors = 0;
    int warnings = 0;
};

/// Verifies a loaded description: reports objects that nothing uses, gives undefined nodes a kind, ties transmission
/// feeders to their lines, and runs the coupling and device checks.
PsdCheckResult CheckPsd(Psd& psd);

/// Checks that couplings join overhead sections of like length, are physically possible and form complete groups.
void PsdCheckSectionCouplings(Psd const& psd);

/// Removes the protection devices that came from the recorder system's export, with their channels, then checks the
/// stations, functions and keys of all devices and channels.
void PsdCheckDevices(Psd& psd);

/// Reports every line section whose length is not a positive number. Such a section is not mended: what it
/// connects stays in the model, but no distance is measured along it.
void PsdCheckSectionLengths(Psd const& psd);

/// The longest line section that is taken as described, in km: longer than the longest lines that are built.
inline constexpr float kPsdLongestSection = 2000.0F;

/// Posts as defects of the description the channels given to an element of another station than their recorder's,
/// two channels of one recorder that measure one signal of one element, and line sections longer than
/// `kPsdLongestSection` or with a negative resistance or a reactance that is not positive. Gives their number.
std::size_t PsdCheckCoherence(Psd const& psd);

/// Replaces line parameters outside their usual range by typical values. `CheckPsd` does not run it, because it also
/// overwrites true data: an overhead section of 5 m becomes one of 100 km.
void PsdCheckLineSections(Psd& psd);

}  // namespace qxeva
