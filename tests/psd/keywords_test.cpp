/*
 * Checks that the words for the description's codes can be written and read back, and pins the
 * spellings that the parsers take. One template drives the round trip for each kind of code from
 * its pair of functions; the other tests try single words, phases and labels.
 */
#include "psd/keywords.hpp"

#include <gtest/gtest.h>

#include "psd/channel_vocabulary.hpp"

namespace qxeva::test {
namespace {

// Tries the numbers 1 to 499 as codes and counts those whose keyword parses to the same code.
// Numbers without a code are expected to drop out, so the total changes when a code is added or
// its two directions disagree.
template <typename Code, typename Parse>
int count_codes_that_read_back(char const* (*write)(Code), Parse parse) {
    int count = 0;
    for (std::uint16_t number = 1; number < 500; ++number) {
        auto const code = static_cast<Code>(number);
        // The conditional binds more loosely than && and ==, so 1 is added only if both tests
        // hold. A code written as "UNDEFINED" is left out even where that word parses to a real
        // code.
        count += parse(write(code)) == code && std::string_view{write(code)} != "UNDEFINED" ? 1 : 0;
    }
    return count;
}

TEST(Keywords, EveryCodeThatIsWrittenReadsBack) {
    EXPECT_EQ(count_codes_that_read_back(PsdObjectTypeKeyword, PsdParseObjectType), 7);
    EXPECT_EQ(count_codes_that_read_back(PsdGroundingModeKeyword, PsdParseGroundingMode), 7);
    EXPECT_EQ(count_codes_that_read_back(PsdFeederTypeKeyword, PsdParseFeederType), 12);
    EXPECT_EQ(count_codes_that_read_back(PsdAutoReclosingKeyword, PsdParseAutoReclosing), 4);
    EXPECT_EQ(count_codes_that_read_back(PsdSwitchTypeKeyword, PsdParseSwitchType), 4);
    EXPECT_EQ(count_codes_that_read_back(PsdLineTechnologyKeyword, PsdParseLineTechnology), 4);
    EXPECT_EQ(count_codes_that_read_back(PsdDeviceKeyTypeKeyword, PsdParseDeviceKeyType), 13);
    EXPECT_EQ(count_codes_that_read_back(PsdDeviceTypeKeyword, PsdParseDeviceType), 7);
    EXPECT_EQ(count_codes_that_read_back(PsdChannelKeyTypeKeyword, PsdParseChannelKeyType), 14);
    EXPECT_EQ(count_codes_that_read_back(PsdImportTableKeyword, PsdParseImportTable), 19);
    // Adapts a parser that answers through references. The signal starts at zero, a number the
    // loop does not try, so a name that leaves it untouched is not counted.
    auto const parse_signal = [](std::string_view name) {
        PsdPhase phase{};
        PsdBinarySignal signal{};
        PsdParseBinarySignal("", name, PsdValueType::kSampleValue, phase, signal);
        return signal;
    };
    EXPECT_EQ(count_codes_that_read_back(PsdBinarySignalKeyword, parse_signal), 74);
}

TEST(Keywords, AreReadInThreeLanguagesAndAnyCaseButNotTrimmed) {
    for (char const* word : {"Circuit Breaker", "ls", "Disjoncteur"}) {
        EXPECT_EQ(PsdParseSwitchType(word), PsdSwitchType::kCircuitBreaker);
    }
    EXPECT_EQ(PsdParseSwitchType("BREAKER "), PsdSwitchType::kUndefined);
    EXPECT_EQ(PsdParseObjectType("ger\304t"), PsdObjectType::kDevice);
    // For this kind the word is read as a code of its own, not as kUndefined.
    EXPECT_EQ(PsdParseAutoReclosing("UNDEFINED"), PsdAutoReclosing::kYes);
    EXPECT_TRUE(PsdParseBool("Vrai"));
}

TEST(ChannelVocabulary, IsExactAndAnEmptyNameChangesNothing) {
    // Starts at a phase other than the default, so the label "uL2" below shows that the empty
    // phase name left it alone.
    PsdPhase phase = PsdPhase::kL2;
    PsdQuantity quantity{};
    EXPECT_TRUE(PsdParsePhaseAndQuantity("", "VOLTAGE", PsdValueType::kSampleValue, phase, quantity));
    EXPECT_STREQ(PsdChannelLabel(phase, quantity), "uL2");
    EXPECT_FALSE(PsdParsePhaseAndQuantity("ground", "VOLTAGE", PsdValueType::kSingleValue, phase, quantity));
    EXPECT_EQ(phase, PsdPhase::kUndefined);
    EXPECT_EQ(PsdParseChannelLabel("-3i0").value_or(PsdPhaseAndQuantity{}).phase, PsdPhase::kMinusSum);
    EXPECT_FALSE(PsdParseChannelLabel("UL1"));
}

}  // namespace
}  // namespace qxeva::test
