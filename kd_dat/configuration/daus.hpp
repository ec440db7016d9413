#pragma once

#include <cstdint>
#include <vector>

#include "kd_dat.h"

namespace kd_dat {

/// As the group of countDau: count the groups that the device's DAUs are in.
inline constexpr std::int16_t kGroupsInUse = 100;

/// A negative id is any.
std::vector<DauRecord> daus_of(std::int16_t device_id, std::int16_t group_id);

}  // namespace kd_dat
