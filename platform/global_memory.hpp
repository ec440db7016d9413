// Movable blocks of memory behind 32-bit handles, which fit into packed records whatever the width of a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

/// 0 is no block. A freed block's handle is not given out again until the numbers wrap around.
using GlobalHandle = std::uint32_t;

/// A zero-filled block, which may be empty; 0 when memory runs out.
GlobalHandle global_alloc(std::size_t size) noexcept;

/// Changes the block's size, keeping its content and zero-filling the growth. The handle stays, the address may not.
/// False, with the block unchanged, for an unknown handle or when memory runs out.
bool global_resize(GlobalHandle handle, std::size_t size) noexcept;

/// The block's address, good until it is resized or freed; null for an unknown handle.
void* global_address(GlobalHandle handle) noexcept;

/// 0 for an unknown handle.
std::size_t global_size(GlobalHandle handle) noexcept;

/// False for an unknown handle.
bool global_free(GlobalHandle handle) noexcept;

/// The number of blocks not yet freed.
std::size_t global_block_count() noexcept;

}  // namespace platform
