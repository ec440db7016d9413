/*
 * Keeps zero-filled byte vectors in one table for the process and hands out numbers for them.
 * Addresses come from looking up the handle, so a block may move while its handle stays. Running
 * out of memory is caught and becomes 0 or false, as the functions are noexcept. The table has no
 * lock.
 */
#include "platform/global_memory.hpp"

#include <exception>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

using Block = std::vector<std::byte>;

struct HandleTable {
    std::unordered_map<GlobalHandle, Block> blocks;
    GlobalHandle last = 0;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

Block* find_block(GlobalHandle handle) {
    auto const found = table().blocks.find(handle);
    return found == table().blocks.end() ? nullptr : &found->second;
}

}  // namespace

GlobalHandle global_alloc(std::size_t size) noexcept {
    auto& [blocks, last] = table();
    try {
        Block block(size == 0 ? 1 : size);  // an empty block has an address too
        // Shrinking to 0 keeps the vector's capacity, and the move into the map hands over the
        // same buffer, so data() is not null.
        block.resize(size);
        // Passes over 0, which stands for failure, and, once the counter has wrapped, over numbers
        // whose blocks still live.
        do {
            ++last;
        } while (last == 0 || blocks.contains(last));
        blocks.emplace(last, std::move(block));
        return last;
    } catch (std::exception const&) {
        return 0;
    }
}

bool global_resize(GlobalHandle handle, std::size_t size) noexcept {
    Block* const block = find_block(handle);
    if (block == nullptr) return false;
    try {
        block->resize(size);
        return true;
    } catch (std::exception const&) {
        return false;
    }
}

void* global_address(GlobalHandle handle) noexcept {
    Block* const block = find_block(handle);
    return block != nullptr ? block->data() : nullptr;
}

std::size_t global_size(GlobalHandle handle) noexcept {
    Block const* const block = find_block(handle);
    return block != nullptr ? block->size() : 0;
}

bool global_free(GlobalHandle handle) noexcept { return table().blocks.erase(handle) != 0; }

std::size_t global_block_count() noexcept { return table().blocks.size(); }

}  // namespace platform
