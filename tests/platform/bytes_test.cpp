/*
 * Writes a small record and reads it back past its end.
 */
#include "platform/bytes.hpp"

#include <string>

#include <gmock/gmock.h>

namespace platform {
namespace {

TEST(Bytes, FieldsAreLittleEndianAndACutRecordShows) {
    ByteWriter writer;
    writer.write<std::uint16_t>(0x0102);
    writer.text("too long", 4);
    EXPECT_EQ(writer.bytes(), std::string("\2\1too\0", 6));

    ByteReader reader{writer.bytes()};
    EXPECT_EQ(reader.read<std::uint16_t>(), 0x0102);
    // Four of the six bytes are left, too few for a double, so the read gives zero and ok() turns
    // false.
    EXPECT_EQ(reader.read<double>(), 0);
    EXPECT_FALSE(reader.ok());
}

}  // namespace
}  // namespace platform
