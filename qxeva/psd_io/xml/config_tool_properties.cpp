/*
 * Turns channel records and single values into the property lines of the tool's document. Simple
 * values become a type prefix plus text, while times, flags, semantic codes and text lists are
 * first packed as tagged bytes and then encoded in base64. A channel writer picks the object type,
 * lets begin_channel open the object, adds the properties that differ from their defaults, and
 * lets end_channel close it. The functions keep no state of their own, so the document's order is
 * simply the order of the calls on the file.
 */
#include "psd_io/xml/config_tool_properties.hpp"

#include <array>
#include <cmath>

#include "frame/base64.hpp"
#include "frame/flag_set.hpp"
#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/keywords.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/xml/config_tool_ids.hpp"

namespace qxeva {
namespace {

using namespace std::string_view_literals;

// What the tool's binary values begin with.
constexpr auto kSemanticCodeTag = "\x2E\x88"sv;
constexpr auto kTimeTag = "\x43"sv;
// The sv suffix keeps the final zero byte as part of the tag; read as a plain C string, the tag
// would end before it.
constexpr auto kFlagsTag = "\x2E\x80\x00"sv;
constexpr auto kListTag = "\x29\x1B"sv;
constexpr auto kBoolTag = "\x05"sv;
constexpr auto kTextTag = "\x2E\xD8"sv;

/// A tag and the big-endian number of `size` bytes behind it.
std::string tagged(std::string_view tag, std::uint64_t number, int size) {
    // The size is lowered before the shift, so the highest byte comes first: 1000 in 4 bytes gives
    // 00 00 03 E8. Bits beyond the given size are dropped.
    std::string bytes{tag};
    while (size-- > 0) bytes += static_cast<char>((number >> (8 * size)) & 0xFFU);
    return bytes;
}

std::string in_base64(std::string_view bytes) {
    std::string text;
    base64_encode(bytes, text);
    return text;
}

/// From the channel's opening line to its semantic code.
template <class Channel>
void begin_channel(PsdXmlFile& file, Channel const& channel, char const* type, std::uint32_t meaning,
                   char const* short_label) {
    // The key type's number is part of the id, so equal key ids of different types stay apart:
    // type 3 with key "A.1" gives 3_A{46}1.
    std::string const id = PsdXmlEscapeId(std::to_string(to_underlying(channel.key_type)) + '_' + channel.key_id);
    file.printf("<obj id=\"%s\" type.id=\"QELConfig%sChannel.xml\">\n<props>\n", id.c_str(), type);
    PsdXmlWriteTextProp(file, "Label", channel.label);
    write_text_if_any(file, "OriLab", channel.original_label);
    xml_write_byte_if_set(file, "KeyTyp", channel.key_type, PsdChannelKeyTypeKeyword);
    write_text_if_any(file, "KeyId", channel.key_id);
    // The readable comment lists phase, meaning and value type, whereas the blob stores the
    // meaning first.
    xml_write_value(file, "SemCod", "[B64]" + PsdXmlSemanticCodeBlob(channel.phase, meaning, channel.value_type),
                    str_printf("{%u,%u,%u} %s", to_underlying(channel.phase), meaning,
                               to_underlying(channel.value_type), short_label));
}

// Closes both elements that begin_channel opened, so a channel's other properties must be written
// between the two calls.
void end_channel(PsdXmlFile& file, PsdChannel const& channel) {
    PsdXmlWriteCommentProps(file, channel.comment, channel.conf_in_progress);
    PsdXmlWriteVersionProps(file, channel.creation_version, channel.update_version);
    file.write("</props>\n</obj>\n");
}

void write_monitored(PsdXmlFile& file, PsdObjectType type, std::string const& path) {
    xml_write_byte(file, "MonObjTyp", type);
    xml_write_value(file, "MonObj", path);
}

// A monitored node takes precedence over a branch, and with neither nothing is written. Kinds not
// tested here keep the unspecified type but still get their path.
void write_monitored_element(PsdXmlFile& file, PsdChannel const& channel) {
    auto type = PsdObjectType::kUnspecified;
    if (auto const* node = channel.monitored_node) {
        if (node->node_kind == PsdNodeKind::kBusbar) type = PsdObjectType::kBusbar;
        if (node->node_kind == PsdNodeKind::kFeeder) type = PsdObjectType::kFeeder;
        write_monitored(file, type, PsdXmlNodePath(node));
    } else if (auto const* branch = channel.monitored_branch) {
        if (branch->branch_kind == PsdBranchKind::kSwitch) type = PsdObjectType::kSwitch;
        write_monitored(file, type, PsdXmlBranchPath(branch));
    }
}

}  // namespace

// The value is escaped here, so callers pass it raw, but the name goes out as it is. Unlike
// xml_write_value, this form does not turn bytes from 128 on into numeric references.
void PsdXmlWriteTextProp(PsdXmlFile& file, char const* name, std::string_view value) {
    file.printf("<prop name=\"%s\" val=\"%s\"/>\n", name, xml_escape(value).c_str());
}

// %g keeps up to six significant digits and drops trailing zeros: 0.50 becomes [FLOAT]0.5, and
// 1234567 becomes [FLOAT]1.23457e+06.
void PsdXmlWriteFloatProp(PsdXmlFile& file, char const* name, float value) {
    PsdXmlWriteTextProp(file, name, str_printf("[FLOAT]%g", value));
}

void PsdXmlWriteBoolProp(PsdXmlFile& file, char const* name, bool value) {
    PsdXmlWriteTextProp(file, name, std::string{"[BOOL]"} + PsdBoolKeyword(value));
}

void PsdXmlWriteTimeProp(PsdXmlFile& file, char const* name, std::uint32_t seconds) {
    // The value is stored in milliseconds. The product needs 64 bits, since from 4294968 seconds
    // on it no longer fits into 32.
    PsdXmlWriteTextProp(file, name, "[B64]" + in_base64(tagged(kTimeTag, seconds * std::uint64_t{1000}, 8)));
}

void PsdXmlWriteSourceTypeProp(PsdXmlFile& file, char const* name, std::string_view source_type) {
    constexpr Keyword<char const*> kSources[] = {{"KADEL", "[BYTE]2"}, {"EXCEL", "[BYTE]3"}};
    if (auto const value = find_keyword(kSources, source_type)) PsdXmlWriteTextProp(file, name, *value);
}

// The list holds one tagged boolean per name, starting with the lowest bit, so the order of the
// names is part of the format. For flags 0x2D, bits 1 and 4 are clear and the comment reads "REN
// EDIT ". The blob then has 18 bytes: 3 for the flags tag, 2 for the list tag, 1 for the count and
// 12 for the six booleans.
void PsdXmlWriteFlagsProp(PsdXmlFile& file, char const* name, std::int32_t flags) {
    if (flags == kAllFlags) return;
    constexpr std::array kBitNames{"DEL ", "REN ", "REL ", "HV_CHILD ", "EDIT ", "HW_CH "};
    std::string bytes = std::string{kFlagsTag} + tagged(kListTag, kBitNames.size(), 1);
    std::string clear_bits;
    for (std::size_t bit = 0; bit < kBitNames.size(); ++bit) {
        std::uint32_t const is_set = (static_cast<std::uint32_t>(flags) >> bit) & 1U;
        bytes += tagged(kBoolTag, is_set, 1);
        if (is_set == 0) clear_bits += kBitNames[bit];
    }
    file.printf("<prop name=\"%s\" val=\"[B64]%s\"/><!-- %s -->\n", name, in_base64(bytes).c_str(), clear_bits.c_str());
}

void PsdXmlWriteVersionProps(PsdXmlFile& file, PsdConfigurationVersion const* creation,
                             PsdConfigurationVersion const* update) {
    if (creation != nullptr) PsdXmlWriteTextProp(file, "CV", "[INT]" + std::to_string(creation->id));
    if (update != nullptr) PsdXmlWriteTextProp(file, "UV", "[INT]" + std::to_string(update->id));
}

void PsdXmlWriteCommentProps(PsdXmlFile& file, std::string_view comment, bool conf_in_progress) {
    write_text_if_any(file, "Comm", comment);
    write_flag_if_set(file, "ConfInProg", conf_in_progress);
}

void write_text_if_any(PsdXmlFile& file, char const* name, std::string_view value) {
    if (!value.empty()) PsdXmlWriteTextProp(file, name, value);
}

// A clear flag leaves no line at all; use PsdXmlWriteBoolProp or xml_write_bool where false must
// appear.
void write_flag_if_set(PsdXmlFile& file, char const* name, bool value) {
    if (value) PsdXmlWriteBoolProp(file, name, true);
}

void xml_write_value(PsdXmlFile& file, char const* name, std::string_view value,
                     std::optional<std::string_view> comment) {
    // Only the value is escaped. The comment goes out unchanged, so the caller must keep "--" out
    // of it, which XML does not allow inside a comment.
    file.printf("<prop name=\"%s\" val=\"%s\" />", name, xml_escape_to_ascii(value).c_str());
    file.write(comment ? "<!-- " + std::string{*comment} + " -->\n" : "\n");
}

void xml_write_bool(PsdXmlFile& file, char const* name, bool value) {
    xml_write_value(file, name, std::string{"[BOOL]"} + PsdBoolKeyword(value));
}

std::string PsdXmlSemanticCodeBlob(PsdPhase phase, std::uint32_t meaning, PsdValueType value_type) {
    // Each number takes 4 bytes but keeps only its low 16 bits, so 0x10005 is stored as 00 00 00
    // 05.
    auto const code = [](std::uint32_t number) { return tagged("", number & 0xFFFFU, 4); };
    return in_base64(std::string{kSemanticCodeTag} + code(meaning) + code(to_underlying(phase)) +
                     code(to_underlying(value_type)));
}

// An empty list still gives a blob, with count 0; only a broken limit gives no value. For "A" and
// "BC" the bytes before encoding number 18: 3 for list tag and count, then 7 and 8 for the texts
// with their tags and lengths.
std::optional<std::string> PsdXmlTextListBlob(std::span<std::string const> texts) {
    // The count of texts is stored in a single byte, which cannot hold more. The same limit
    // applies to each text, although its length is stored in 4 bytes.
    constexpr std::size_t kLargestCount = 255;
    if (texts.size() > kLargestCount) return std::nullopt;
    std::string bytes = tagged(kListTag, texts.size(), 1);
    for (auto const& text : texts) {
        if (text.size() > kLargestCount) return std::nullopt;
        bytes += tagged(kTextTag, text.size(), 4) + text;
    }
    return in_base64(bytes);
}

void PsdXmlWriteAnalogChannel(PsdXmlFile& file, PsdAnalogChannel const& channel) {
    constexpr double kSameScaleFactor = 1e-7;
    constexpr double kNoTimeSkew = 1e-9;
    bool const is_average = channel.value_type == PsdValueType::kAverageValue;
    // Averages and single values share one object type, samples get their own on the next line,
    // and other value types stay "Analog".
    char const* type = is_average || channel.value_type == PsdValueType::kSingleValue ? "OnlineAnalog" : "Analog";
    if (channel.value_type == PsdValueType::kSampleValue) type = "TransientsAnalog";

    begin_channel(file, channel, type, to_underlying(channel.quantity),
                  PsdChannelLabel(channel.phase, channel.quantity));
    // A factor within 1e-7 of 1 counts as the default and is left out, so rounding noise adds no
    // property. The time skew is treated likewise around 0.
    if (std::abs(channel.scale_factor - 1.0) > kSameScaleFactor) {
        xml_write_value(file, "ScalFact", str_printf("[FLOAT]%g", channel.scale_factor));
    }
    if (std::abs(channel.time_skew) > kNoTimeSkew) {
        xml_write_value(file, "TimeSkew", str_printf("[FLOAT]%g", channel.time_skew));
    }
    write_monitored_element(file, channel);
    write_text_if_any(file, "Unit", channel.unit);
    // The period is written only for averages, even if a channel of another value type carries
    // one.
    if (is_average && channel.nominal_data_period > 0)
        PsdXmlWriteFloatProp(file, "NomiPer", channel.nominal_data_period);
    xml_write_byte_if_set(file, "DecSte", channel.decimal_steps);
    write_flag_if_set(file, "Disc", channel.discard);
    write_flag_if_set(file, "Hide", channel.hide_to_normal_user);
    write_flag_if_set(file, "Synch", channel.for_record_synchronisation);
    end_channel(file, channel);
}

void PsdXmlWriteBinaryChannel(PsdXmlFile& file, PsdBinaryChannel const& channel) {
    // Unlike for analog channels, an average value does not select the online type here.
    char const* type = channel.value_type == PsdValueType::kSingleValue ? "OnlineBinary" : "Binary";
    if (channel.value_type == PsdValueType::kSampleValue) type = "TransientsBinary";

    // Binary channels pass an empty label, so the comment behind the semantic code shows just the
    // three numbers.
    begin_channel(file, channel, type, to_underlying(channel.binary_signal), "");
    write_monitored_element(file, channel);
    if (auto const* device = channel.monitored_device) {
        write_monitored(file, PsdObjectType::kDevice, PsdXmlDevicePath(*device));
    }
    write_flag_if_set(file, "Disc", channel.discard);
    write_flag_if_set(file, "Hide", channel.hide_to_normal_user);
    write_flag_if_set(file, "Inv", channel.invert);
    end_channel(file, channel);
}

}  // namespace qxeva
