// Finding out whether a client ended without disconnecting, and checking the database if so. The clients count
// themselves in the settings file; a count that no running client accounts for is an irregular end.
#pragma once

namespace kd_dat {

/// Counts this process as a client. KD_OK, KD_REPAIR_FAILED or KD_DATABASE_IN_USE. Without `always_repair` it is left
/// to the configuration program to have the database checked.
int CheckIrregularAbort(bool always_repair);

void decrementConnectCounter();

/// KD_OK or KD_REPAIR_FAILED.
int checkAndRepairDatabase();

}  // namespace kd_dat
