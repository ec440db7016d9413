#pragma once

#include <cstdint>

#include "frame/flag_set.hpp"

namespace qxeva {

/// Waveform detections. As a mask the bits enable detectors, as a result they report findings.
enum class DetectorFlags : std::uint32_t {
    None = 0,
    AdcSaturation = 0x1,  ///< A sample lies at the range limit.
    AdcBadValue = 0x2,    ///< A sample lies beyond the range limit.
    Inrush = 0x20,        ///< Can be enabled, is never detected.
    CtSaturation = 0x40,  ///< Can be enabled, is never detected.
    SelfExtinguishingFault = 0x400,
    HighResistanceFault = 0x800,  ///< The inception of a low-current arcing fault.
    ModulationDecrease = 0x1000,
    ModulationSwing = 0x2000,

    AdcRange = AdcSaturation | AdcBadValue,
    Modulation = ModulationDecrease | ModulationSwing,
};

template <>
inline constexpr bool kIsFlagSet<DetectorFlags> = true;

}  // namespace qxeva
