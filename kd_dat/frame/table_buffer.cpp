#include "kd_dat/frame/table_buffer.hpp"

#include <array>
#include <optional>

#include "kd_dat/frame/dir_cache.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/settings.hpp"
#include "platform/clock.hpp"

namespace kd_dat {
namespace {

constexpr std::string_view kStampSection = "BufferVersion";

/// Each buffer lives with its table and enters itself here.
constinit std::array<BufferManager*, static_cast<std::size_t>(Buffer::kGroups) + 1> managers{};

platform::IniProfile stamp_file(std::string_view what_follows) {
    return installation_file(in_schema_directory("Schema.ini"), what_follows);
}

constexpr std::string_view kStampsNotRead =
    "this call reads the tables that other clients change from the database, not from its buffers";
constexpr std::string_view kStampsNotWritten =
    "other clients are not told of this call's changes, and may answer from their buffers as before";

/// A stamp of a table: the time, or above `at_least`, and never below what the file holds, so that a client that
/// filled a buffer at the stamp in the file follows the change. Nothing where the file holds one as high.
std::optional<StampChange> raise_stamp(platform::IniProfile const& now, char const* name, std::int64_t at_least) {
    std::int64_t const stamp = std::max<std::int64_t>(platform::now(), at_least);
    if (stamp <= now.get_int(kStampSection, name, 0)) return std::nullopt;
    return StampChange{name, std::to_string(stamp)};
}

/// Raises stamps, compared with the file under the lock under which they are written: a stamp that another client
/// raised in the meantime is never lowered.
void raise_stamps(std::function<platform::IniProfile::Changes(platform::IniProfile const& now)> const& raise) {
    update_installation_file(in_schema_directory("Schema.ini"), kStampSection, raise, kStampsNotWritten);
}

}  // namespace

void discard(std::initializer_list<Buffer> buffers) {
    for (Buffer const buffer : buffers) managers.at(static_cast<std::size_t>(buffer))->discard();
}

void setBufferState(BufferState /*state*/) {
    for (BufferManager* const manager : managers) manager->discard();
}

void publish_buffer_changes() {
    std::vector<BufferManager*> changed;
    for (BufferManager* const manager : managers) {
        if (manager->take_unpublished_change()) changed.push_back(manager);
    }
    if (changed.empty()) return;
    // One reading of the file for all the tables that the transaction changed.
    raise_stamps([&](platform::IniProfile const& now) {
        platform::IniProfile::Changes changes;
        for (BufferManager const* const manager : changed) {
            if (auto change = manager->publish_change(now)) changes.push_back(std::move(*change));
        }
        return changes;
    });
}

bool isCacheEnabled() {
    if (!module_state.cache_enabled) {
        module_state.cache_enabled = int_setting("EnableCache", 1) != 0;
        write_setting("EnableCache", *module_state.cache_enabled ? 1 : 0);
    }
    return *module_state.cache_enabled;
}

std::int32_t readBufferVersion(char const* name) { return stamp_file(kStampsNotRead).get_int(kStampSection, name, 0); }

void writeBufferVersion(char const* name, std::int32_t at_least) {
    raise_stamps([&](platform::IniProfile const& now) {
        platform::IniProfile::Changes changes;
        if (auto change = raise_stamp(now, name, at_least)) changes.push_back(std::move(*change));
        return changes;
    });
}

BufferManager::BufferManager(Description const& description) : description_{description} {
    managers.at(static_cast<std::size_t>(description.id)) = this;
}

void BufferManager::discard() {
    clear();
    too_large_ = false;
    stamp_read_in_call_ = 0;
}

KdStatus BufferManager::fill() {
    if (!is_in_use()) return KD_OK;
    if (description_.stamped) follow_stamp();
    if (!is_empty()) return KD_OK;
    return guarded({}, [&] {
        too_large_ = description_.growing_table != nullptr && count_rows(description_.growing_table) > kMaxDirCount;
        if (!too_large_) load_all();
    });
}

void BufferManager::follow_stamp() {
    // One directory of recordings looks up thousands of events; the file is read for the first of them.
    if (std::exchange(stamp_read_in_call_, host_call_number()) == host_call_number()) return;
    platform::IniProfile const stamps = stamp_file(kStampsNotRead);
    // Whether another client changed the table is not known then: the buffer is filled afresh for this call, and
    // keeps its older stamp, so that it follows a change that the file told in the meantime.
    if (stamps.busy()) {
        clear();
        return;
    }
    std::int32_t const stored = stamps.get_int(kStampSection, description_.name, 0);
    if (stamp_ < stored) clear();
    if (is_empty()) stamp_ = stored;
}

void BufferManager::announce_change() {
    discard();
    writeBufferVersion(description_.name);
    unpublished_change_ = true;
}

bool BufferManager::take_unpublished_change() { return std::exchange(unpublished_change_, false); }

std::optional<StampChange> BufferManager::publish_change(platform::IniProfile const& now) const {
    std::int32_t const stored = now.get_int(kStampSection, description_.name, 0);
    return raise_stamp(now, description_.name, std::min(stored, kMaxLongId - 1) + 1);
}

void BufferManager::read_cache_file() {
    if (!is_empty() || !isCacheEnabled()) return;
    LocalDir dir;
    copy_to(dir);  // no elements, but their size
    if (readDirCache(dir, in_schema_directory(description_.cache_file))) copy_from(dir);
}

void BufferManager::write_cache_file() {
    if (!isCacheEnabled()) return;
    LocalDir dir;
    copy_to(dir);
    writeDirCache(dir, in_schema_directory(description_.cache_file));
}

}  // namespace kd_dat
