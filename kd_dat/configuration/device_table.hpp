// The table _device_, the four tables that add to it by a device's kind, and the buffer that holds them joined.
#pragma once

#include "kd_dat/frame/table_buffer.hpp"

namespace kd_dat {

/// In the order of the devices' names.
extern TableBuffer<DeviceRecord> deviceBuffer;

/// Replaces the record by the device of its id or, with KD_LOOK_UP, of its name. Fails with KD_NOT_FOUND.
void selectFromDeviceDir(DeviceRecord& device);

/// Writes the device's row and the row of its kind, and deletes the row of any kind that it had before.
void store_device_rows(DeviceRecord const& device);

}  // namespace kd_dat
