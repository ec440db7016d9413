#pragma once

#include <cstdint>

#include "frame/flag_set.hpp"

namespace qxeva {

/// Waveform detections. As a mask the bits enable detectors, as a result they report findings.
enum class DetectorFlags : std::uint32_t {
    kNone = 0,
    kAdcSaturation = 0x1,  ///< A sample lies at the range limit.
    kAdcBadValue = 0x2,    ///< A sample lies beyond the range limit.
    kMissingSample = 0x4,  ///< Never detected, like the next six; the state texts can name them.
    kFerroresonance = 0x10,
    kInrush = 0x20,
    kCtSaturation = 0x40,
    kPrimaryFaultArc = 0x80,
    kSecondaryFaultArc = 0x100,
    kPowerSystemCarrier = 0x200,
    kSelfExtinguishingFault = 0x400,
    kHighResistanceFault = 0x800,  ///< The inception of a low-current arcing fault.
    kModulationDecrease = 0x1000,
    kModulationSwing = 0x2000,

    kAdcRange = kAdcSaturation | kAdcBadValue,
    kModulation = kModulationDecrease | kModulationSwing,
};

template <>
inline constexpr bool kIsFlagSet<DetectorFlags> = true;

}  // namespace qxeva
