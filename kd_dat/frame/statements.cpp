/*
 * Turns bound values and conditions into statement text and host variables, and hands both to the
 * Dq calls. send() and send_receive() return the raw status; the other statements pass theirs
 * through check_sql(), which fails on an error and gives false for "no row". The host variables
 * only point into the Parameters, so a parameter list has to outlive the call that uses it.
 */
#include "kd_dat/frame/statements.hpp"

#include "kd_dat/frame/trace.hpp"

namespace kd_dat {
namespace {

std::vector<InputVariable> input_list(Parameters const& parameters) {
    std::vector<InputVariable> inputs;
    // Room for two entries each, as a NULL value adds an indicator behind it.
    inputs.reserve(2 * parameters.size());
    for (Parameter const& parameter : parameters) parameter.add_to(inputs);
    return inputs;
}

std::string equation(Parameter const& parameter) {
    return std::string{parameter.column()}.append(" = :").append(parameter.name());
}

}  // namespace

void Parameter::add_to(std::vector<InputVariable>& inputs) const {
    inputs.push_back({type_, static_cast<std::uint16_t>(value_.size()), name(), value_.data()});
    // The indicator has no name and directly follows the value that it marks as NULL.
    if (indicator_ < 0) inputs.push_back({HostType::kIndicator, sizeof indicator_, {}, &indicator_});
}

Where::Where(std::initializer_list<Parameter> equalities) {
    parameters_.reserve(equalities.size());
    for (Parameter const& parameter : equalities) equal(parameter);
}

Where& Where::equal(Parameter parameter) {
    // The parameter is moved last, because the clause is spelled from it: a column "e.id" gives
    // "e.id = :id".
    also(parameter.column());
    clause_.append(" = :").append(parameter.name());
    parameters_.push_back(std::move(parameter));
    return *this;
}

Where& Where::also(std::string_view condition, std::initializer_list<Parameter> values) {
    clause_.append(clause_.empty() ? " WHERE " : " AND ").append(condition);
    parameters_.insert(parameters_.end(), values);
    return *this;
}

bool check_sql(SqlStatus status) {
    if (status < 0) report_and_fail(KD_SQL_ERROR);
    return status != kSqlNoRow;
}

SqlStatus send(std::string_view text, Parameters const& parameters) { return DqSend(text, input_list(parameters)); }

SqlStatus send_receive(std::string_view text, Parameters const& parameters, OutputList outputs) {
    return DqSendReceive(text, input_list(parameters), outputs);
}

std::int32_t select_int(std::string_view expression, std::string_view table, Where const& where) {
    // Stays 0 when there is no row, since the result of check_sql() is not looked at.
    std::int32_t value = 0;
    OutputVariable const output[] = {{HostType::kInt32, sizeof value, &value}};
    std::string const text = "SELECT " + std::string{expression} + " FROM " + std::string{table} + where.clause();
    check_sql(send_receive(text, where.parameters(), output));
    return value;
}

bool update_rows(std::string_view table, Parameters values, Where const& where) {
    std::string text = "UPDATE " + std::string{table};
    // Only the first element has the address data(), so two values give " SET a = :a, b = :b".
    for (Parameter const& value : values) text += (&value == values.data() ? " SET " : ", ") + equation(value);
    // Joined after the SET list is spelled, or the conditions would be assigned as well.
    values.insert(values.end(), where.parameters().begin(), where.parameters().end());
    return execute(text + where.clause(), values);
}

void delete_rows(std::string_view table, Where const& where) {
    execute("DELETE FROM " + std::string{table} + where.clause(), where.parameters());
}

Cursor::Cursor(std::string_view text, Parameters const& parameters) {
    check_sql(DqSend(text, input_list(parameters), &handle_));
}

BlobReference create_blob(std::initializer_list<std::span<char const>> pieces) {
    BlobReference blob;
    check_sql(DqCreateBlob(blob));
    for (std::span<char const> const piece : pieces) check_sql(DqWriteBlob(blob, piece));
    check_sql(DqCloseBlob(blob));
    return blob;
}

BlobReader::BlobReader(BlobReference blob) : blob_{blob} {
    // An id of 0 is NULL: no blob is opened, and size() and read() give 0.
    if (blob_.id != 0) check_sql(DqOpenBlobForRead(blob_));
}

BlobReader::~BlobReader() {
    // The status is dropped, because check_sql() would report and fail out of a destructor.
    if (blob_.id != 0) DqCloseBlob(blob_);
}

std::int32_t BlobReader::size() const {
    std::int32_t size = 0;
    if (blob_.id != 0) check_sql(DqReadBlobSize(blob_, size));
    return size;
}

std::size_t BlobReader::read(std::span<char> bytes) {
    std::size_t count = 0;
    if (blob_.id != 0) check_sql(DqReadBlob(blob_, bytes, count));
    return count;
}

}  // namespace kd_dat
