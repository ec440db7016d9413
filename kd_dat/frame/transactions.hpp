#pragma once

namespace kd_dat {

/// Drops all that the module keeps of the tables in memory, which after a rollback may show rows that never were.
void forget_buffered_rows();

}  // namespace kd_dat
