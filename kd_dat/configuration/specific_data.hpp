// The device-specific data of quality recorders and DAUs: one blob in a row that is otherwise loaded without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kd_dat.h"
#include "kd_dat/frame/statements.hpp"

namespace kd_dat {

struct SpecificData {
    KdHandle handle = 0;
    std::int32_t size = 0;
};

/// New memory for the caller. Nothing when there is no such row or its blob is NULL.
std::optional<SpecificData> load_specific_data(std::string_view table, std::string_view column, Where const& row);

/// No memory, or no bytes, is NULL.
void store_specific_data(std::string_view table, std::string_view column, Where const& row, SpecificData data);

}  // namespace kd_dat
