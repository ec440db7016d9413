// A debugging aid: blocks of global memory, with a log from which those never released can be found afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/messages.hpp"
#include "platform/files.hpp"
#include "platform/global_memory.hpp"
#include "platform/text_file.hpp"

namespace qxeva {

/// A block is known by its handle, which fits the log's 32 bits and stays the same when the block is resized.
class MemCheck {
public:
    using Block = platform::GlobalHandle;

    static constexpr char const* kDefaultLogName = "MEMCHECK.DBG";
    static constexpr int kFailed = 2;

    enum class Event : std::uint8_t { kResize = 0, kAllocation = 1, kRelease = 255 };

    /// When enabled, creates the binary log and, with ".txt" behind its name, the text log. 0 or kFailed.
    int memcheck_init(bool enabled, std::string log_name = kDefaultLogName);

    /// Zero-filled; no block for the size 0.
    Block memcheck_alloc(std::size_t size, SourceLocation where = SourceLocation::here());
    /// Without a block it allocates, and with the size 0 it frees. When memory runs out the block stays as it was.
    Block memcheck_resize(Block block, std::size_t size, SourceLocation where = SourceLocation::here());
    bool memcheck_free(Block block, SourceLocation where = SourceLocation::here());

    void memcheck_log(Event event, Block block, SourceLocation where, std::size_t size = 0);

    /// Closes the logs, posts the statistics and goes back to the disabled state.
    void memcheck_end();

    /// Posts each block of the binary log that was never released, or handed out twice. 0 or kFailed.
    [[nodiscard]] int memcheck_analyse() const;

private:
    bool enabled_ = false;
    std::string log_name_ = kDefaultLogName;
    platform::File binary_log_;
    platform::TextWriter text_log_;
    int allocations_ = 0;
    int resizes_ = 0;
    int releases_ = 0;
    int most_held_ = 0;
};

}  // namespace qxeva
