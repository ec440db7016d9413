// The properties of the configuration tool's objects. A value begins with its type, such as "[FLOAT]", unless it is a
// text. Binary values are big-endian and travel in base64. Lines of the PsdXmlWrite... forms end with "/>, those of the
// xml_write_... forms with " />.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "psd/records.hpp"
#include "psd_io/xml/xml_file.hpp"

namespace qxeva {

void PsdXmlWriteTextProp(PsdXmlFile& file, char const* name, std::string_view value);
void PsdXmlWriteFloatProp(PsdXmlFile& file, char const* name, float value);
void PsdXmlWriteBoolProp(PsdXmlFile& file, char const* name, bool value);
/// `seconds` since 1970.
void PsdXmlWriteTimeProp(PsdXmlFile& file, char const* name, std::uint32_t seconds);
/// Nothing for a source that the tool does not know.
void PsdXmlWriteSourceTypeProp(PsdXmlFile& file, char const* name, std::string_view source_type);
/// Nothing when all bits are set. A comment names those that are clear.
void PsdXmlWriteFlagsProp(PsdXmlFile& file, char const* name, std::int32_t flags);
/// "CV" and "UV", each when there is such a version.
void PsdXmlWriteVersionProps(PsdXmlFile& file, PsdConfigurationVersion const* creation,
                             PsdConfigurationVersion const* update);
/// "Comm" and "ConfInProg", each when set.
void PsdXmlWriteCommentProps(PsdXmlFile& file, std::string_view comment, bool conf_in_progress);

/// The text and flag properties that are left out when empty or clear.
void write_text_if_any(PsdXmlFile& file, char const* name, std::string_view value);
void write_flag_if_set(PsdXmlFile& file, char const* name, bool value);

/// A value that has its type prefix already, with an optional comment behind it.
void xml_write_value(PsdXmlFile& file, char const* name, std::string_view value,
                     std::optional<std::string_view> comment = {});
void xml_write_bool(PsdXmlFile& file, char const* name, bool value);

/// A small number or a code, with its keyword as the comment.
template <class Code>
void xml_write_byte(PsdXmlFile& file, char const* name, Code code, std::optional<std::string_view> keyword = {}) {
    xml_write_value(file, name, "[BYTE]" + std::to_string(static_cast<int>(code)), keyword);
}

/// The same, unless the code is 0.
template <class Code>
void xml_write_byte_if_set(PsdXmlFile& file, char const* name, Code code, char const* (*keyword)(Code) = nullptr) {
    if (code == Code{}) return;
    xml_write_byte(file, name, code, keyword ? std::optional<std::string_view>{keyword(code)} : std::nullopt);
}

/// What a channel measures, in base64. `meaning` is a quantity or a binary signal.
std::string PsdXmlSemanticCodeBlob(PsdPhase phase, std::uint32_t meaning, PsdValueType value_type);

/// A list of texts, in base64. Nothing when there are more than 255, or one has more than 255 bytes.
std::optional<std::string> PsdXmlTextListBlob(std::span<std::string const> texts);

/// The whole object of a channel.
void PsdXmlWriteAnalogChannel(PsdXmlFile& file, PsdAnalogChannel const& channel);
void PsdXmlWriteBinaryChannel(PsdXmlFile& file, PsdBinaryChannel const& channel);

}  // namespace qxeva
