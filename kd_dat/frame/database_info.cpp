/*
 * Reports the client version, the schema directory, the room on a drive and how full the database
 * is. GetQbV4DatabaseInfo and GetQbV3DatabaseInfo work in place on a record in which the caller
 * has already put the size limit and the free disk space. They derive the capacity first, then
 * what is available of it, then the share in permille, and each step reads the one before. The
 * segment and folder sizes are constants of 0 here, so the results rest on the caller's values.
 * The yes-or-no exports ask getDatabaseInfo instead, which hands back a cleared record.
 */
#include <algorithm>

#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/texts.hpp"
#include "kd_dat/frame/trace.hpp"
#include "platform/installation.hpp"
#include "platform/paths.hpp"

using namespace kd_dat;

namespace {

constexpr std::int32_t kFixedAllocation = 1;
constexpr std::int32_t kGrowingAllocation = 2;
/// Left on the disk for everything else.
constexpr std::int64_t kDiskReserveKb = 102400;
constexpr std::int64_t kNearlyFullKb = 10240;
/// A server of version 3 needs this much room for each kB that it holds.
constexpr double kVersion3Overhead = 2.5;

/// The sizes of the schema's segments. Only the task collector gathers them, and this module is none.
constexpr std::int32_t kAllocatedKb = 0;
constexpr std::int32_t kFreeKb = 0;

// Rounds down to whole kB, so 1536 bytes give 1. Larger amounts stop at kMaxLongId instead of
// being cut off by the cast.
std::int32_t capped_kb(std::uint64_t bytes) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes / 1024, kMaxLongId));
}

// With a limit of 500000 kB, nothing allocated and 300000 kB free on the disk, 197600 kB remain
// beyond the reserve and become the capacity. A disk with less than the reserve adds nothing
// rather than a negative amount.
std::int32_t growing_capacity(DatabaseInfo const& info) {
    std::int64_t const room = std::max<std::int64_t>(info.freeDiskKb - kDiskReserveKb, 0);
    return static_cast<std::int32_t>(std::min(std::int64_t{info.maxSizeKb}, info.allocatedKb + room));
}

// Adding 0.5 rounds to the nearest: 2 of 3 kB give 667.17 and so 667. A capacity of 0 must be
// answered before the division.
std::int16_t available_permille(DatabaseInfo const& info) {
    if (info.capacityKb <= 0) return 0;
    return static_cast<std::int16_t>(std::min(1000.0 * info.availableKb / info.capacityKb + 0.5, 1000.0));
}

DatabaseInfo database_info() {
    DatabaseInfo info;
    check(getDatabaseInfo(&info));
    return info;
}

/// The version of a client library that the installation has brought along, if there is one.
std::optional<int> installed_client_version() {
    std::string const directory =
        installation_file(platform::system_ini_path(), "the version of the installed client library is not known")
            .get_string("QUADBASE", "QUADBASE");
    if (directory.empty()) return std::nullopt;
    auto const major = platform::major_product_version(platform::join_path(directory, "BIN\\WQBSQL.DLL"));
    if (!major) return std::nullopt;
    // Every major version other than 3 is treated as 4.
    return *major == 3 ? 3 : 4;
}

}  // namespace

int16_t isTaskCollector() { return 0; }

int16_t GetQBVersion() {
    return guarded_or_zero({}, [] {
        // Only a version that was found is kept. Without one the lookup runs again at the next
        // call, and the answer is kSqlClientMajorVersion.
        if (!module_state.server_version) module_state.server_version = installed_client_version();
        return module_state.server_version.value_or(kSqlClientMajorVersion);
    });
}

void GetSchemaPath(char* buffer, int16_t size) {
    guarded({buffer}, [&] {
        // Tested before the span is made, because its length is unsigned and a negative size would
        // become a huge one.
        if (size > 0) platform::copy_to_field(std::span(buffer, size), schema_directory());
    });
}

int32_t GetSchemaFolderSize() { return 0; }

void getDriveInfo(char const* path, int32_t* total_kb, int32_t* free_kb) {
    guarded({total_kb, free_kb}, [&] {
        trace_line("Funktion getDriveInfo.");
        *total_kb = *free_kb = 0;
        // Both results are 0 by now, and an empty path leaves them so.
        if (bounded_text(path, 1).empty()) return;
        platform::DiskSpace const space = platform::disk_space(path).value_or(platform::DiskSpace{});
        *total_kb = capped_kb(space.total);
        *free_kb = capped_kb(space.available);
        trace_line("Disk availabe : %d kByte", *free_kb);
    });
}

KdStatus checkFreeDiskSpace() { return KD_OK; }

KdStatus getDatabaseInfo(DatabaseInfo* info) {
    return guarded({info}, [&] {
        trace_line("Funktion getDatabaseInfo.");
        *info = {};
    });
}

int16_t isEnoughDiskSpace() {
    return guarded_or_zero({}, [] {
        DatabaseInfo const info = database_info();
        // In the cleared record both sizes are 0, and 0 <= 0 counts as enough.
        return info.maxSizeKb <= info.capacityKb;
    });
}

int16_t isDatabaseBlocked() {
    return guarded_or_zero({}, [] { return database_info().blocked; });
}

KdStatus GetQbV4DatabaseInfo(DatabaseInfo* info) {
    // A null record is accepted here, while GetQbV3DatabaseInfo lets the guard refuse it with
    // KD_WRONG_PARAMETER.
    if (info == nullptr) return KD_OK;
    return guarded({}, [&] {
        info->allocatedKb = kAllocatedKb;
        info->freeKb = kFreeKb;
        trace_line("GetQbV4DatabaseInfo successfull, AllocSize=%d kByte, FreeSize=%d kByte", info->allocatedKb,
                   info->freeKb);
        info->usedKb = info->allocatedKb - info->freeKb;
        bool const fixed = info->sizeMode == kFixedAllocation;
        info->capacityKb = fixed ? std::max(kAllocatedKb, 1) : growing_capacity(*info);
        info->availableKb = fixed ? kFreeKb : std::max(info->capacityKb - info->usedKb, 0);
        info->availablePermille = available_permille(*info);
        // A limit of 10000 kB with nothing used leaves 10000, which is below 10240, so the flag is
        // set.
        info->nearlyFull = std::int64_t{info->maxSizeKb} - info->usedKb < kNearlyFullKb ? 1 : 0;
        // Reads nearlyFull and so must follow it. A record with warningsOff set is not blocked,
        // whatever the other two flags say.
        info->blocked = info->warningsOff == 0 && (info->nearlyFull != 0 || info->blockRequested != 0) ? 1 : 0;
        info->serverBlocked = 0;
    });
}

KdStatus GetQbV3DatabaseInfo(DatabaseInfo* info) {
    return guarded({info}, [&] {
        trace_line("Funktion GetQbV3DatabaseInfo.");
        info->usedKb = GetSchemaFolderSize();
        info->freeKb = 0;
        info->sizeMode = kGrowingAllocation;
        info->allocatedKb = info->usedKb;
        info->capacityKb = growing_capacity(*info);
        info->availableKb =
            static_cast<std::int32_t>(std::max(info->capacityKb - kVersion3Overhead * info->usedKb, 0.0));
        info->availablePermille = available_permille(*info);
        info->blocked = 0;
        info->nearlyFull = 0;
        info->serverBlocked = 0;
    });
}
