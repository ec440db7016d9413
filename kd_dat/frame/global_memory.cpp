/*
 * Gives the module checked views of global memory blocks and exports the Global functions on top
 * of the platform's handles. The inner functions report trouble by failing or with an empty
 * result, the exports with 0 or null.
 */
#include "kd_dat/frame/global_memory.hpp"

#include <unordered_map>

#include "platform/global_memory.hpp"

namespace kd_dat {
namespace {

/// Only for what GlobalUnlock tells: a block stays where it is whether it is locked or not.
std::unordered_map<KdHandle, int> lock_counts;

}  // namespace

KdHandle allocate(std::int64_t size) {
    KdHandle const handle = size >= 0 ? platform::global_alloc(size) : 0;
    if (handle == 0) fail(KD_OUT_OF_MEMORY);
    return handle;
}

KdHandle allocate_copy(std::span<char const> bytes) {
    KdHandle const handle = allocate(std::ssize(bytes));
    std::ranges::copy(bytes, bytes_of(handle).begin());
    return handle;
}

std::span<char> bytes_of(KdHandle handle) {
    return {static_cast<char*>(platform::global_address(handle)), platform::global_size(handle)};
}

std::optional<std::span<char>> leading_bytes(KdHandle handle, std::int64_t length) {
    std::span<char> const bytes = bytes_of(handle);
    // The null test matters for a length of 0, which would otherwise succeed without a block.
    if (bytes.data() == nullptr || length < 0 || length > std::ssize(bytes)) return std::nullopt;
    return bytes.first(length);
}

std::span<char> required_bytes(KdHandle handle, std::int64_t length) {
    // Answered before the handle is looked at, so that an empty Dir with handle 0 passes.
    if (length < 1) return {};
    auto const bytes = leading_bytes(handle, length);
    if (!bytes) fail(KD_WRONG_PARAMETER);
    return *bytes;
}

}  // namespace kd_dat

using namespace kd_dat;

KdHandle GlobalAlloc(uint32_t /*flags*/, uint32_t size) { return platform::global_alloc(size); }

void* GlobalLock(KdHandle handle) {
    void* const address = platform::global_address(handle);
    // The guard refuses a null address, so an unknown handle gets no count. It also catches a
    // failure of the map to grow.
    return guarded({address}, [&] { ++lock_counts[handle]; }) == KD_OK ? address : nullptr;
}

int32_t GlobalUnlock(KdHandle handle) {
    auto const locks = lock_counts.find(handle);
    if (locks == lock_counts.end()) return 0;
    // After two locks the first unlock gives 1, and the second removes the entry and gives 0.
    if (--locks->second > 0) return 1;
    lock_counts.erase(locks);
    return 0;
}

// The handle stays the same on success, so records that hold it need no update.
KdHandle GlobalReAlloc(KdHandle handle, uint32_t size, uint32_t /*flags*/) {
    return platform::global_resize(handle, size) ? handle : 0;
}

uint32_t GlobalSize(KdHandle handle) { return static_cast<uint32_t>(platform::global_size(handle)); }

KdHandle GlobalFree(KdHandle handle) {
    // Drops the locks too, so a locked block can be freed and a later block with the same handle
    // starts without any.
    lock_counts.erase(handle);
    return platform::global_free(handle) ? 0 : handle;
}
