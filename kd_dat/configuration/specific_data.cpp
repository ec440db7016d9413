/*
 * Moves one blob column between a table row and a block of memory known by its handle. Loading
 * fetches the blob reference first and then reads the bytes into new memory, which passes to the
 * caller; storing creates a blob from the caller's memory and puts its reference into the row.
 */
#include "kd_dat/configuration/specific_data.hpp"

#include "kd_dat/frame/global_memory.hpp"

namespace kd_dat {

std::optional<SpecificData> load_specific_data(std::string_view table, std::string_view column, Where const& row) {
    BlobReference reference;
    OutputVariable const output[] = {{HostType::kBlob, sizeof reference, &reference}};
    // Names of tables and columns can't be bound as parameters, so they go into the text; the
    // values of the row condition are bound.
    Cursor const cursor{"SELECT " + std::string{column} + " FROM " + std::string{table} + row.clause(),
                        row.parameters()};
    if (!cursor.fetch(output) || reference.id == 0) return std::nullopt;

    BlobReader blob{reference};
    SpecificData data{.size = blob.size()};
    // A blob of length zero needs no memory: the result is present, with handle 0 and size 0, and
    // so differs from NULL.
    if (data.size > 0) data.handle = allocate(data.size);
    blob.read(bytes_of(data.handle));
    return data;
}

void store_specific_data(std::string_view table, std::string_view column, Where const& row, SpecificData data) {
    bool const has_bytes = data.handle != 0 && data.size >= 1;
    update_rows(table, {{column, has_bytes ? create_blob({required_bytes(data.handle, data.size)}) : BlobReference{}}},
                row);
}

}  // namespace kd_dat
