#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kd_dat/stand_ins/sql_session.hpp"

namespace kd_dat {

/// The blobs on their way into a statement or out of a cursor.
class StagedBlobs {
public:
    struct Blob {
        std::string written;       ///< of a created blob
        std::string_view fetched;  ///< of a fetched one: SQLite's own copy of the column
        std::size_t read_position = 0;
        PreparedStatement const* owner = nullptr;  ///< the statement that it is bound to or came from

        [[nodiscard]] std::string_view bytes() const { return written.empty() ? fetched : written; }
    };

    BlobReference add(Blob blob);
    Blob& at(BlobReference const& reference);
    void drop_those_of(PreparedStatement const& statement);

private:
    std::unordered_map<std::uint64_t, Blob> blobs_;
    std::uint64_t last_id_ = 0;
};

/// Whether the values outlast the statement's run, or must be copied because a cursor will run it later.
enum class Values { kStay, kGoAway };

/// Binds every parameter of the statement to the input of its name.
void bind_inputs(PreparedStatement& statement, InputList inputs, StagedBlobs& blobs, Values values);
/// Copies the current row into the outputs.
void fetch_outputs(PreparedStatement& statement, OutputList outputs, StagedBlobs& blobs);

}  // namespace kd_dat
