/*
 * Moves values between the caller's untyped variables and SQLite's parameters and columns. Before
 * a run, bind_inputs matches parameters to inputs by name; after a step that gave a row,
 * fetch_outputs copies the columns by position. An indicator in either list speaks for the
 * variable just before it. Blobs travel as references into StagedBlobs, where each entry remembers
 * the statement it belongs to, so that it can be dropped with that statement's run or row.
 */
#include "kd_dat/stand_ins/host_variables.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sqlite3.h>

namespace kd_dat {
namespace {

template <class T>
T value_of(InputVariable const& input) {
    T value;
    // The copy asks nothing of the address, which may be unaligned for T.
    std::memcpy(&value, input.value, sizeof value);
    return value;
}

template <class T>
void assign(OutputVariable const& output, T value) {
    std::memcpy(output.value, &value, sizeof value);
}

/// The search starts at `from` and wraps, because inputs mostly come in the statement's order.
std::size_t find_input(InputList inputs, std::string_view name, std::size_t from) {
    for (std::size_t tried = 0, i = from; tried < inputs.size(); ++tried, ++i) {
        // The wrap comes before the access, so `from` may equal the size. With three inputs and
        // `from` 2 the order is 2, 0, 1; an empty list goes straight to the throw.
        if (i == inputs.size()) i = 0;
        if (inputs[i].name == name) return i;
    }
    throw SqlFailure{kSqlMisuse, "no value for :" + std::string{name}};
}

bool is_null(InputList inputs, std::size_t index) {
    // A negative indicator right after an input makes it NULL, and the input's own value is then
    // not read.
    return index + 1 < inputs.size() && inputs[index + 1].type == HostType::kIndicator &&
           value_of<std::int16_t>(inputs[index + 1]) < 0;
}

int bind_value(PreparedStatement& statement, int position, InputVariable const& input, StagedBlobs& blobs,
               sqlite3_destructor_type keeping) {
    sqlite3_stmt* const handle = statement.handle.get();
    switch (input.type) {
        case HostType::kText: {
            // SQLite binds a null pointer as NULL, so a text of length 0 gets a real empty string.
            auto const* const text = input.length > 0 ? static_cast<char const*>(input.value) : "";
            // The text ends at its first zero byte or at its full length: "ab" in an array of 4
            // binds 2 bytes.
            auto const length = std::find(text, text + input.length, '\0') - text;
            return sqlite3_bind_text(handle, position, text, static_cast<int>(length), keeping);
        }
        case HostType::kInt8: return sqlite3_bind_int(handle, position, value_of<std::int8_t>(input));
        case HostType::kInt16: return sqlite3_bind_int(handle, position, value_of<std::int16_t>(input));
        case HostType::kInt32: return sqlite3_bind_int(handle, position, value_of<std::int32_t>(input));
        case HostType::kFloat: return sqlite3_bind_double(handle, position, value_of<float>(input));
        case HostType::kDouble: return sqlite3_bind_double(handle, position, value_of<double>(input));
        case HostType::kBytes: return sqlite3_bind_blob(handle, position, input.value, input.length, keeping);
        case HostType::kBlob: {
            StagedBlobs::Blob& blob = blobs.at(value_of<BlobReference>(input));
            // Marks the blob for drop_those_of, which removes it once this statement is done with
            // it.
            blob.owner = &statement;
            return sqlite3_bind_blob64(handle, position, blob.written.data(), blob.written.size(), keeping);
        }
        case HostType::kIndicator: break;
    }
    // Reached when a parameter's name matches an indicator, which has no value of its own to bind;
    // bind_inputs turns it into a failure.
    return SQLITE_MISUSE;
}

std::string_view bytes_of(sqlite3_value* value) {
    // The blob call must come before the size call, because it may convert the value and so change
    // its size. The view points into SQLite's memory and lasts only until the statement moves on.
    auto const* const data = static_cast<char const*>(sqlite3_value_blob(value));
    return {data, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void fill_array(OutputVariable const& output, std::string_view bytes) {
    auto* const array = static_cast<char*>(output.value);
    // Copies what fits and fills the rest with zeros, so nothing of an earlier row remains: "abc"
    // in 5 bytes gives "abc" and two zeros.
    std::fill(array + bytes.copy(array, output.length), array + output.length, '\0');
}

/// A real is truncated, and a value that does not fit becomes the nearest that does.
std::int32_t int32_of(sqlite3_value* value) {
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(
        std::clamp<sqlite3_int64>(sqlite3_value_int64(value), Limits::min(), Limits::max()));
}

void fetch_value(PreparedStatement const& statement, sqlite3_value* value, OutputVariable const& output,
                 StagedBlobs& blobs) {
    switch (output.type) {
        // One byte is held back for the terminating zero: "abcdef" in an array of 4 arrives as
        // "abc".
        case HostType::kText: return fill_array(output, bytes_of(value).substr(0, output.length - 1U));
        case HostType::kBytes: return fill_array(output, bytes_of(value));
        case HostType::kInt8: return assign(output, static_cast<std::int8_t>(sqlite3_value_int(value)));
        case HostType::kInt16: return assign(output, static_cast<std::int16_t>(sqlite3_value_int(value)));
        case HostType::kInt32: return assign(output, int32_of(value));
        case HostType::kFloat: return assign(output, static_cast<float>(sqlite3_value_double(value)));
        case HostType::kDouble: return assign(output, sqlite3_value_double(value));
        case HostType::kBlob:
            // NULL stages nothing and gives a default reference, while an empty blob gets an entry
            // of its own.
            if (sqlite3_value_type(value) == SQLITE_NULL) return assign(output, BlobReference{});
            return assign(output, blobs.add({.written = {}, .fetched = bytes_of(value), .owner = &statement}));
        case HostType::kIndicator:
            return assign<std::int16_t>(output, sqlite3_value_type(value) == SQLITE_NULL ? -1 : 0);
    }
}

}  // namespace

BlobReference StagedBlobs::add(Blob blob) {
    // Numbers start at 1 and are not reused, so a reference to a dropped blob fails in at()
    // instead of finding a newer one.
    blobs_.emplace(++last_id_, std::move(blob));
    return {.id = last_id_};
}

StagedBlobs::Blob& StagedBlobs::at(BlobReference const& reference) {
    auto const found = blobs_.find(reference.id);
    if (found == blobs_.end()) throw SqlFailure{kSqlMisuse, "the blob reference names no blob"};
    return found->second;
}

void StagedBlobs::drop_those_of(PreparedStatement const& statement) {
    // Blobs that were created but not yet bound have no owner and stay.
    std::erase_if(blobs_, [&](auto const& entry) { return entry.second.owner == &statement; });
}

void bind_inputs(PreparedStatement& statement, InputList inputs, StagedBlobs& blobs, Values values) {
    // SQLITE_STATIC makes SQLite read the caller's memory during the run; SQLITE_TRANSIENT makes
    // it take a copy now.
    sqlite3_destructor_type const keeping = values == Values::kStay ? SQLITE_STATIC : SQLITE_TRANSIENT;
    std::size_t next = 0;
    int position = 0;
    for (std::string const& name : statement.parameter_names) {
        std::size_t const index = find_input(inputs, name, next);
        next = index + 1;
        // SQLite counts parameters from 1, in the order of parameter_names.
        ++position;
        int const result = is_null(inputs, index) ? sqlite3_bind_null(statement.handle.get(), position)
                                                  : bind_value(statement, position, inputs[index], blobs, keeping);
        if (result != SQLITE_OK) throw SqlFailure{kSqlMisuse, "cannot bind :" + name + ": " + sqlite3_errstr(result)};
    }
}

void fetch_outputs(PreparedStatement& statement, OutputList outputs, StagedBlobs& blobs) {
    int column = -1;
    for (OutputVariable const& output : outputs) {
        // An indicator stays on the column of the output before it: text, indicator, int32 read
        // columns 0, 0 and 1. It must therefore follow its value in the list.
        if (output.type != HostType::kIndicator) ++column;
        // Safe on the column's own value, because a connection without a mutex has nothing to protect it from.
        fetch_value(statement, sqlite3_column_value(statement.handle.get(), column), output, blobs);
    }
}

}  // namespace kd_dat
