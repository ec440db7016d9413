/*
 * Fills the engine's Options from an INI configuration that is already in memory. Tables pair each
 * key name with a member pointer and often a range; load_section() walks one table for one
 * section, and KeyReader picks the read that suits each entry. The value a field holds beforehand
 * serves as its default, so SetDefaultOptions() belongs before LoadConfiguration(). That function
 * first checks that the file was read and identifies itself, then warns of lines that nothing
 * reads, loads the blocks and finally tries the keys that other code looks up later. Wrong values
 * and missing sections are told through messages and do not stop the load.
 */
#include "frame/option_loaders.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"

namespace qxeva {
namespace {

// Compared with the file's text character by character, so letter case and inner blanks count
// here, unlike in the names of sections and keys.
constexpr char const* kExpectedContents = "Event diagnostic configuration settings";
// Compared as text, not as a number: "3.10" or "3.2" does not match, whatever its numeric value.
constexpr char const* kExpectedVersion = "3.1";
// The limit itself is still accepted: a name of 8 characters is taken, one of 9 is refused by
// read_sub_directory().
constexpr std::size_t kLongestSubDirectory = 8;
constexpr int kHighestRecordGrouping = 4;
/// The equations of the single-ended locator are numbered from 0.
constexpr int kHighestSeflMethod = 4;
/// A record of one state holds no change; more than a thousand are noise, not the steps of an event.
constexpr int kFewestStates = 2;
constexpr int kMostStates = 1000;
/// The whitening filters: those of the filter file, Fourier filters and comb filters.
constexpr int kFirstMonitoringMode = 1;
constexpr int kLastMonitoringMode = 3;

// One key

/// One key of one section, read through the configuration. The field's value when it is read is its default.
struct Setting {
    // Held by reference, so a Setting must not outlive the configuration. Here it lives no longer
    // than the reading of one key.
    Configuration const& configuration;
    SettingKey key;
};

// The flag travels as an integer: true goes in as default 1, false as 0, and whatever comes back
// counts as true unless it is 0. A key set to 2 or -1 therefore switches the option on.
void read(Setting const& s, bool& field) { field = s.configuration.GetIniInt(s.key, field ? 1 : 0) != 0; }
// The overloads take the field by non-const reference, so its exact type picks the reader and no
// conversion can slip in. A field of a type without an overload does not compile until one is
// added.
void read(Setting const& s, int& field) { field = s.configuration.GetIniInt(s.key, field); }
void read(Setting const& s, std::uint32_t& field) { field = s.configuration.GetIniUnsigned(s.key, field); }
void read(Setting const& s, float& field) { field = s.configuration.GetIniFloat(s.key, field); }
void read(Setting const& s, std::string& field) { field = s.configuration.GetIniString(s.key, field); }
void read(Setting const& s, MsgLevel& field) { field = s.configuration.GetIniLevel(s.key, field); }

// One section

/// A value with a documented range: one outside it is posted as refused, and the field keeps its default.
template <class Block, class Value>
struct Ranged {
    // A member pointer and not an address, so that one constexpr table serves whichever block is
    // passed to load_section().
    Value Block::*field;
    Range<Value> range;
};

/// An importance or bonus.
template <class Block>
constexpr Ranged<Block, float> share(float Block::*field) {
    // The limits 0 and 1 are the same for each such key: an importance of 1.5 is refused and the
    // field stays as it was.
    return {field, {0, 1}};
}

// Value is deduced from the field and from both limits, and the three must agree. Limits of a
// float field therefore need the F suffix: 0.0F and 1.0F compile, plain 0 and 1 do not.
template <class Block, class Value>
constexpr Ranged<Block, Value> within(Value Block::*field, Value minimum, Value maximum) {
    return {field, {minimum, maximum}};
}

/// A count that has no upper limit of its own.
template <class Block>
constexpr Ranged<Block, std::uint32_t> at_least(std::uint32_t Block::*field, std::uint32_t minimum) {
    // UINT32_MAX is the highest value the field can hold, so in effect only the lower limit can
    // refuse a number that fits the type.
    return {field, {minimum, UINT32_MAX}};
}

// One table entry: the key's name and what to do with it. The type of the initializer selects the
// variant's alternative: a bare member pointer is read without a range, a Ranged with one, and a
// function such as read_minimization() becomes a Parser. A new kind of target needs an alternative
// here and a matching call operator in KeyReader.
template <class Block>
struct Key {
    /// For a key with a rule of its own.
    using Parser = void (*)(Setting const& setting, Block& block);

    char const* name;
    std::variant<bool Block::*, int Block::*, std::uint32_t Block::*, float Block::*, std::string Block::*,
                 MsgLevel Block::*, Ranged<Block, float>, Ranged<Block, int>, Ranged<Block, std::uint32_t>, Parser>
        target;
};

// The visitor that load_section() applies to a key's target. std::visit() instantiates it for
// every alternative of the variant, so each must have a matching operator even if no table of that
// Block uses it.
template <class Block>
struct KeyReader {
    Setting setting;
    Block& block;

    // Takes the plain member pointers only. Ranged is a class and Parser a pointer to a function,
    // so neither fits this pattern and both go to the overloads below. The type of the field then
    // selects the read() overload.
    template <class Field>
    void operator()(Field Block::*field) const {
        read(setting, block.*field);
    }

    void operator()(Ranged<Block, float> target) const {
        float& field = block.*target.field;
        // The current field goes in as the default and the result is written back to the same
        // field, which is how a refused value leaves it unchanged.
        field = setting.configuration.GetIniFloatInRange(setting.key, field, target.range, kOptionRefused);
    }

    void operator()(Ranged<Block, int> target) const {
        int& field = block.*target.field;
        field = setting.configuration.GetIniInt(setting.key, field, target.range, kOptionRefused);
    }

    void operator()(Ranged<Block, std::uint32_t> target) const {
        std::uint32_t& field = block.*target.field;
        field = setting.configuration.GetIniUnsigned(setting.key, field, target.range, kOptionRefused);
    }

    // The parser gets the whole block, not a field, because it chooses by itself what to write and
    // when to write nothing.
    void operator()(typename Key<Block>::Parser parser) const { parser(setting, block); }
};

/// A value that cannot be read is posted where it stands and leaves its key as it was; the keys after it are read.
template <class Block, std::size_t N>
Status load_section(Configuration const& configuration, char const* section, Key<Block> const (&keys)[N],
                    Block& block) {
    // A missing section leaves the whole block untouched. The message names the section; the
    // returned status does not, so a caller that reports again can add only the path.
    if (!configuration.has_section(section)) {
        msg_number_printf(kIniNotFound, MsgLevel::kUnspecified, "[%s] not found in %s", section,
                          configuration.path().c_str());
        return kIniNotFound;
    }
    // The keys are taken by reference to an array, so its length N is part of the type and the
    // loop needs no count. Messages about bad values come in table order, not in the order of the
    // file.
    for (auto const& key : keys) {
        std::visit(KeyReader<Block>{{configuration, {section, key.name}}, block}, key.target);
    }
    // Says that the section exists, not that its values were accepted: one with three refused
    // values still ends here, and only the messages tell of them.
    return kOk;
}

// Keys with rules of their own

void read_sub_directory(Setting const& setting, SessionOptions& block) {
    // The current directory is the default, so an absent key yields the same text and the
    // assignment below changes nothing.
    std::string const text = setting.configuration.GetIniString(setting.key, block.OutputSubDirectory);
    if (text.size() <= kLongestSubDirectory) {
        block.OutputSubDirectory = text;
    } else {
        // The text is refused whole, not cut to the limit: a shortened name could be that of a
        // different directory. The message quotes the field, which still holds the value that is
        // kept.
        setting.configuration.say_refused(setting.key, text, kOptionRefused,
                                          str_printf("has more than %zu characters; %s is kept", kLongestSubDirectory,
                                                     block.OutputSubDirectory.c_str()));
    }
}

/// A word of the list in any letter case.
void read_minimization(Setting const& setting, ZepOptions& block) {
    constexpr std::pair<char const*, ZepMinimization> kMethods[] = {{"Simplex", ZepMinimization::kSimplex},
                                                                    {"Powell", ZepMinimization::kPowell}};
    if (setting.configuration.line_of(setting.key) == 0) return;
    std::string const text = setting.configuration.GetIniString(setting.key);
    // Searching a plain array gives a pointer, and the end pointer means no match. "POWELL" and
    // "powell" both find the second entry; "Powel" finds none, is posted as refused and leaves
    // MinimizationMethod alone.
    auto const* const method =
        std::ranges::find_if(kMethods, [&](auto const& known) { return equals_ignoring_case(known.first, text); });
    if (method != std::end(kMethods)) {
        block.MinimizationMethod = method->second;
    } else {
        setting.configuration.say_refused(setting.key, text, kOptionRefused,
                                          "is neither Simplex nor Powell, and is not read");
    }
}

// The keys, in the order in which they are read

constexpr Key<SessionOptions> kSessionKeys[] = {
    {"RunProgrammableMessages", &SessionOptions::RunProgrammableMessages},
    {"RunEquipmentMonitoring", &SessionOptions::RunEquipmentMonitoring},
    {"RunEventAnalysis", &SessionOptions::RunEventAnalysis},
    {"RunZep", &SessionOptions::RunZep},
    {"RunMvfl", &SessionOptions::RunMvfl},
    {"RunMvflWithLoadModel", &SessionOptions::RunMvflWithLoadModel},
    {"EraseFilesOnFailure", &SessionOptions::EraseFilesOnFailure},
    {"EraseTmpFilesOnExit", &SessionOptions::EraseTmpFilesOnExit},
    {"OutputRootDirectory", &SessionOptions::OutputRootDirectory},
    {"OutputSubDirectory", read_sub_directory},
    {"ClearDatQueueAfterDiagnostic", &SessionOptions::ClearDatQueueAfterDiagnostic},
};

// A second section for the same SessionOptions block, loaded by LoadSessionOptions() after
// kSessionKeys. The two tables name different fields, so neither load overwrites what the other
// has read.
constexpr Key<SessionOptions> kReportKeys[] = {
    {"ProduceTextReport", &SessionOptions::ProduceTextReport},
    {"ProduceHtmlReport", &SessionOptions::ProduceHtmlReport},
    {"ProduceMatlabReport", &SessionOptions::ProduceMatlabReport},
    {"ProduceXmlReportAndZwyd", &SessionOptions::ProduceXmlReportAndZwyd},
    {"ProduceReportForPelta", &SessionOptions::ProduceReportForPelta},
    {"MinimumFaultLocationQuality",
     Ranged<SessionOptions, float>{&SessionOptions::MinimumFaultLocationQuality, {0, 1}}},
    {"MinimumFaultWeight", Ranged<SessionOptions, float>{&SessionOptions::MinimumFaultWeight, {0, 1}}},
};

// The float limits depend on the key: 1.5 is within the range of VSumMin, which goes up to 2, but
// is refused for VDiffToSum, which ends at 1.
constexpr Key<VerifyInputsOptions> kVerifyInputsKeys[] = {
    {"DetectADCSaturationMsg", &VerifyInputsOptions::DetectADCSaturationMsg},
    {"VerifyResidualVoltageMsg", &VerifyInputsOptions::VerifyResidualVoltageMsg},
    {"VDiffToSum", within(&VerifyInputsOptions::VDiffToSum, 0.0F, 1.0F)},
    {"VSumMin", within(&VerifyInputsOptions::VSumMin, 0.0F, 2.0F)},
    {"VerifyResidualCurrentMsg", &VerifyInputsOptions::VerifyResidualCurrentMsg},
    {"IDiffToSum", within(&VerifyInputsOptions::IDiffToSum, 0.0F, 1.0F)},
    {"ISumMin", within(&VerifyInputsOptions::ISumMin, 0.0F, 100.0F)},
    {"VoltagePhaseOrderMsg", &VerifyInputsOptions::VoltagePhaseOrderMsg},
    {"CurrentPhaseOrderMsg", &VerifyInputsOptions::CurrentPhaseOrderMsg},
    {"FuseFailureMsg", &VerifyInputsOptions::FuseFailureMsg},
};

// Switches and thresholds are read independently: a threshold is range-checked, and a bad one is
// posted, even when the message it belongs to is switched off.
constexpr Key<FaultAnalysisOptions> kFaultAnalysisKeys[] = {
    {"LowCurrentArcingFaultsMsg", &FaultAnalysisOptions::LowCurrentArcingFaultsMsg},
    {"WischerFaultsMsg", &FaultAnalysisOptions::WischerFaultsMsg},
    {"CurrentTransformerSaturationMsg", &FaultAnalysisOptions::CurrentTransformerSaturationMsg},
    {"InrushMsg", &FaultAnalysisOptions::InrushMsg},
    {"LowVoltageMsg", &FaultAnalysisOptions::LowVoltageMsg},
    {"LowVoltageThreshold", within(&FaultAnalysisOptions::LowVoltageThreshold, 0.0F, 1.0F)},
    {"HighVoltageMsg", &FaultAnalysisOptions::HighVoltageMsg},
    {"HighVoltageThreshold", within(&FaultAnalysisOptions::HighVoltageThreshold, 1.0F, 10.0F)},
    {"HighCurrentMsg", &FaultAnalysisOptions::HighCurrentMsg},
    {"HighCurrentThreshold", within(&FaultAnalysisOptions::HighCurrentThreshold, 1.0F, 1000.0F)},
    {"HighFaultResistanceMsg", &FaultAnalysisOptions::HighFaultResistanceMsg},
    {"HighFaultResistanceThreshold", within(&FaultAnalysisOptions::HighFaultResistanceThreshold, 0.0F, 10000.0F)},
    {"LongFaultDurationMsg", &FaultAnalysisOptions::LongFaultDurationMsg},
    {"LongFaultDurationThreshold", within(&FaultAnalysisOptions::LongFaultDurationThreshold, 0.0F, 60.0F)},
};

// TripImportance, LateTripImportance, MaxTripTime and TimeDelayBonus also occur in
// kCircuitBreakerMonitorKeys. The section name and the Block type keep the two sets apart, so a
// key name is unique only within its section.
constexpr Key<ProtectionMonitorOptions> kProtectionMonitorKeys[] = {
    {"StartImportance", share(&ProtectionMonitorOptions::StartImportance)},
    {"StartDropOffImportance", share(&ProtectionMonitorOptions::StartDropOffImportance)},
    {"TripImportance", share(&ProtectionMonitorOptions::TripImportance)},
    {"TripDropOffImportance", share(&ProtectionMonitorOptions::TripDropOffImportance)},
    {"TeleprotectionSendImportance", share(&ProtectionMonitorOptions::TeleprotectionSendImportance)},
    {"TeleprotectionSendDropOffImportance", share(&ProtectionMonitorOptions::TeleprotectionSendDropOffImportance)},
    {"TeleprotectionReceiveImportance", share(&ProtectionMonitorOptions::TeleprotectionReceiveImportance)},
    {"TeleprotectionReceiveDropOffImportance",
     share(&ProtectionMonitorOptions::TeleprotectionReceiveDropOffImportance)},
    {"LateStartImportance", share(&ProtectionMonitorOptions::LateStartImportance)},
    {"MaxStartTime", within(&ProtectionMonitorOptions::MaxStartTime, 0.0F, 10.0F)},
    {"LateTripImportance", share(&ProtectionMonitorOptions::LateTripImportance)},
    {"MaxTripTime", within(&ProtectionMonitorOptions::MaxTripTime, 0.0F, 10.0F)},
    {"TimeDelayBonus", share(&ProtectionMonitorOptions::TimeDelayBonus)},
};

constexpr Key<CircuitBreakerMonitorOptions> kCircuitBreakerMonitorKeys[] = {
    {"TripImportance", share(&CircuitBreakerMonitorOptions::TripImportance)},
    {"TripCommandImportance", share(&CircuitBreakerMonitorOptions::TripCommandImportance)},
    {"TripCommandDropOffImportance", share(&CircuitBreakerMonitorOptions::TripCommandDropOffImportance)},
    {"CloseImportance", share(&CircuitBreakerMonitorOptions::CloseImportance)},
    {"CloseCommandImportance", share(&CircuitBreakerMonitorOptions::CloseCommandImportance)},
    {"CloseCommandDropOffImportance", share(&CircuitBreakerMonitorOptions::CloseCommandDropOffImportance)},
    {"LateTripImportance", share(&CircuitBreakerMonitorOptions::LateTripImportance)},
    {"MaxTripTime", within(&CircuitBreakerMonitorOptions::MaxTripTime, 0.0F, 10.0F)},
    {"LateRecloseImportance", share(&CircuitBreakerMonitorOptions::LateRecloseImportance)},
    {"MaxRecloseTime", within(&CircuitBreakerMonitorOptions::MaxRecloseTime, 0.0F, 10.0F)},
    {"TimeDelayBonus", share(&CircuitBreakerMonitorOptions::TimeDelayBonus)},
};

// The other switches are read whether or not Active is set.
constexpr Key<AutoReclosingMonitorOptions> kAutoReclosingMonitorKeys[] = {
    {"Active", &AutoReclosingMonitorOptions::Active},
    {"ThreePoleARMsg", &AutoReclosingMonitorOptions::ThreePoleARMsg},
    {"SinglePoleARMsg", &AutoReclosingMonitorOptions::SinglePoleARMsg},
    {"UnsuccessfulARMsg", &AutoReclosingMonitorOptions::UnsuccessfulARMsg},
    {"IncorrectARMsg", &AutoReclosingMonitorOptions::IncorrectARMsg},
};

// AnalogChannelsLimit and SamplesLimit start at 1, so a limit of 0 is refused and the default
// stays. BinaryChannelsLimit starts at 0. The names here are what the file has to contain,
// GroupingTimeTreshold included: changing one stops files that use it from being read.
constexpr Key<PreProcessingOptions> kPreProcessingKeys[] = {
    {"AnalogChannelsLimit", at_least(&PreProcessingOptions::AnalogChannelsLimit, 1)},
    {"SamplesLimit", at_least(&PreProcessingOptions::SamplesLimit, 1)},
    {"BinaryChannelsLimit", at_least(&PreProcessingOptions::BinaryChannelsLimit, 0)},
    {"FrequencyEstimation", &PreProcessingOptions::FrequencyEstimation},
    {"AccuratePhasorEstimation", &PreProcessingOptions::AccuratePhasorEstimation},
    {"RecordGrouping", within(&PreProcessingOptions::RecordGrouping, 0, kHighestRecordGrouping)},
    {"GroupingTimeTreshold", within(&PreProcessingOptions::GroupingTimeTreshold, 0.0F, 3600.0F)},
    {"TerminateIfPrimaryEntryIsLost", &PreProcessingOptions::TerminateIfPrimaryEntryIsLost},
    {"MinStateDuration", within(&PreProcessingOptions::MinStateDuration, 0.0F, 1.0F)},
};

// Fills a PstConfig together with kPhasorEstimationKeys. The ranges look at one key at a time;
// that the system duration may not exceed the channel duration is checked afterwards by
// keep_state_durations_in_order().
constexpr Key<PstConfig> kTransientMonitorKeys[] = {
    {"MaxNbStates", within(&PstConfig::MaxNbStates, kFewestStates, kMostStates)},
    {"TmMode", within(&PstConfig::TmMode, kFirstMonitoringMode, kLastMonitoringMode)},
    {"UseWindowComparisonMethod", &PstConfig::UseWindowComparisonMethod},
    {"MinimumChannelStateDuration", within(&PstConfig::MinimumChannelStateDuration, 0.1F, 10.0F)},
    {"MinimumSystemStateDuration", within(&PstConfig::MinimumSystemStateDuration, 0.1F, 10.0F)},
    {"VarianceForgettingTimeConstant", within(&PstConfig::VarianceForgettingTimeConstant, 0.001F, 1.0F)},
    {"KWhite", within(&PstConfig::KWhite, 1.0F, 100.0F)},
    {"MinimumPulseHeight", within(&PstConfig::MinimumPulseHeight, 0.0F, 100.0F)},
    {"WinCompHighestToLowestRatio", within(&PstConfig::WinCompHighestToLowestRatio, 1.0F, 10.0F)},
    {"WinCompMinRatio2", within(&PstConfig::WinCompMinRatio2, 1.0F, 10.0F)},
    {"VarianceChangeThreshold", within(&PstConfig::VarianceChangeThreshold, 1.0F, 100.0F)},
    {"MaxFwdBwdPulseSeparation", within(&PstConfig::MaxFwdBwdPulseSeparation, 0.0F, 5.0F)},
    {"MinNoiseChange", within(&PstConfig::MinNoiseChange, 0.0F, 60.0F)},
};

constexpr Key<PstConfig> kPhasorEstimationKeys[] = {
    {"MaximumNbCycles", within(&PstConfig::MaximumNbCycles, 1, 50)},
    {"FirWindowLength", within(&PstConfig::FirWindowLength, 0.1F, 5.0F)},
    {"ComputeH2", &PstConfig::ComputeH2},
    {"ComputeH3", &PstConfig::ComputeH3},
    {"DcTimeConstant", within(&PstConfig::DcTimeConstant, 0.001F, 0.8F)},
};

constexpr Key<EvaOptions> kEvaKeys[] = {
    {"WeakOvercurrentRatio", within(&EvaOptions::WeakOvercurrentRatio, 0.1F, 100.0F)},
    {"StrongOvercurrentRatio", within(&EvaOptions::StrongOvercurrentRatio, 1.0F, 1000.0F)},
    {"EarthOvercurrentRatio", within(&EvaOptions::EarthOvercurrentRatio, 0.0F, 10.0F)},
    {"EarthOvercurrentRatioNonSolid", within(&EvaOptions::EarthOvercurrentRatioNonSolid, 0.0F, 10.0F)},
    {"EarthOvercurrentRatioNonSolidDistribution",
     within(&EvaOptions::EarthOvercurrentRatioNonSolidDistribution, 0.0F, 10.0F)},
    {"UndervoltageRatio", within(&EvaOptions::UndervoltageRatio, 0.0F, 1.0F)},
    {"OvervoltageRatio", within(&EvaOptions::OvervoltageRatio, 1.0F, 10.0F)},
    {"StartImpedanceRatio", within(&EvaOptions::StartImpedanceRatio, 0.1F, 10.0F)},
    {"StartResistanceRatio", within(&EvaOptions::StartResistanceRatio, 0.1F, 10.0F)},
    {"StartReactanceRatio", within(&EvaOptions::StartReactanceRatio, 0.1F, 10.0F)},
    {"FaultyPhaseMinCurrent", within(&EvaOptions::FaultyPhaseMinCurrent, 1.0F, 100.0F)},
    {"FaultMinNeutralVoltage", within(&EvaOptions::FaultMinNeutralVoltage, 0.0F, 1.0F)},
    {"FaultMaxPhasePhaseVoltage", within(&EvaOptions::FaultMaxPhasePhaseVoltage, 0.0F, 1.0F)},
    {"BinaryTransitionTimeSpan", within(&EvaOptions::BinaryTransitionTimeSpan, 0.0F, 1.0F)},
    {"MinBinaryStateDuration", within(&EvaOptions::MinBinaryStateDuration, 0.0F, 10.0F)},
    {"MaxSubstationIDiff", within(&EvaOptions::MaxSubstationIDiff, 0.0F, 1.0F)},
};

// MinimizationMethod has a parser because it is a word and not a number. ZWeightToZn spells out
// its Ranged because its range carries a third value, which within() has no parameter for.
constexpr Key<ZepOptions> kZepKeys[] = {
    {"RunSEFL", &ZepOptions::RunSEFL},
    {"RunTEFL", &ZepOptions::RunTEFL},
    {"MinimizationMethod", read_minimization},
    {"AcceptanceCostMargin", within(&ZepOptions::AcceptanceCostMargin, 0.0F, 100.0F)},
    {"ZWeightToZn", Ranged<ZepOptions, float>{&ZepOptions::ZWeightToZn, {0.2F, 5.0F, 0.0F}}},
    {"ZWeight", within(&ZepOptions::ZWeight, 0.1F, 100000.0F)},
    {"ErrorComputation", &ZepOptions::ErrorComputation},
    {"PlotCostFunction", &ZepOptions::PlotCostFunction},
    {"SeflMethod", within(&ZepOptions::SeflMethod, 0, kHighestSeflMethod)},
    {"SeflAcceptanceCost", within(&ZepOptions::SeflAcceptanceCost, -100.0F, 100.0F)},
    {"NoflAcceptanceCost", within(&ZepOptions::NoflAcceptanceCost, -100.0F, 100.0F)},
    {"TeflUseEarthMode", &ZepOptions::TeflUseEarthMode},
    {"TeflAcceptanceCost", within(&ZepOptions::TeflAcceptanceCost, -100.0F, 100.0F)},
};

constexpr Key<MVFLOptions> kMvflKeys[] = {
    {"User_trust_1_sequence_parameters", &MVFLOptions::User_trust_1_sequence_parameters},
    {"User_trust_0_sequence_parameters", &MVFLOptions::User_trust_0_sequence_parameters},
    {"Maximum_Icc_mono", within(&MVFLOptions::Maximum_Icc_mono, 0.0F, 100000.0F)},
};

// A simpler entry than Key: each target in this section is a float of one block with a range, so
// there is no variant to visit. The member is also called name, which lets add_keys() take both
// kinds of table.
struct RangedKey {
    char const* name;
    float PowerQualitySnapshotOptions::*field;
    FloatRange range;
};

// The importances start at 0, while the limits they go with start above it. V0Threshold=0 lies
// outside 0.005 to 1, so it is refused and the default stays, whereas V0OvervoltageImportance has
// 0 as its lower limit.
constexpr RangedKey kPowerQualityKeys[] = {
    {"AbnormalVphImportance", &PowerQualitySnapshotOptions::AbnormalVphImportance, {0, 1}},
    {"NormalVoltageRange", &PowerQualitySnapshotOptions::NormalVoltageRange, {0.01F, 1}},
    {"InterruptionsAndDipsImportance", &PowerQualitySnapshotOptions::InterruptionsAndDipsImportance, {0, 1}},
    {"V1OvervoltageImportance", &PowerQualitySnapshotOptions::V1OvervoltageImportance, {0, 1}},
    {"V1Threshold", &PowerQualitySnapshotOptions::V1Threshold, {1, 3}},
    {"V0OvervoltageImportance", &PowerQualitySnapshotOptions::V0OvervoltageImportance, {0, 1}},
    {"V0Threshold", &PowerQualitySnapshotOptions::V0Threshold, {0.005F, 1}},
    {"VoltageUnbalanceV2V1Importance", &PowerQualitySnapshotOptions::VoltageUnbalanceV2V1Importance, {0, 1}},
    {"VoltageUnbalanceV2V1Max", &PowerQualitySnapshotOptions::VoltageUnbalanceV2V1Max, {0.005F, 1}},
    {"VoltageDistortionImportance", &PowerQualitySnapshotOptions::VoltageDistortionImportance, {0, 1}},
    {"MaxVoltageTHD", &PowerQualitySnapshotOptions::MaxVoltageTHD, {0.005F, 1}},
    {"HighVoltageHarmonicsImportance", &PowerQualitySnapshotOptions::HighVoltageHarmonicsImportance, {0, 1}},
    {"V_H2toH1", &PowerQualitySnapshotOptions::V_H2toH1, {0.005F, 1}},
    {"V_H3toH1", &PowerQualitySnapshotOptions::V_H3toH1, {0.005F, 1}},
    {"AbnormalIphImportance", &PowerQualitySnapshotOptions::AbnormalIphImportance, {0, 1}},
    {"AbnormalIphThreshold", &PowerQualitySnapshotOptions::AbnormalIphThreshold, {0.5F, 5}},
    {"I0OvercurrentImportance", &PowerQualitySnapshotOptions::I0OvercurrentImportance, {0, 1}},
    {"I0Threshold", &PowerQualitySnapshotOptions::I0Threshold, {0.005F, 1}},
    {"CurrentUnbalanceI2I1Importance", &PowerQualitySnapshotOptions::CurrentUnbalanceI2I1Importance, {0, 1}},
    {"CurrentUnbalanceI2I1Max", &PowerQualitySnapshotOptions::CurrentUnbalanceI2I1Max, {0.005F, 1}},
    {"CurrentUnbalanceI1Min", &PowerQualitySnapshotOptions::CurrentUnbalanceI1Min, {0.005F, 5}},
    {"CurrentDistortionImportance", &PowerQualitySnapshotOptions::CurrentDistortionImportance, {0, 1}},
    {"MaxCurrentTDD", &PowerQualitySnapshotOptions::MaxCurrentTDD, {0.005F, 1}},
    {"HighCurrentHarmonicsImportance", &PowerQualitySnapshotOptions::HighCurrentHarmonicsImportance, {0, 1}},
    {"I_H2toH1", &PowerQualitySnapshotOptions::I_H2toH1, {0.005F, 1}},
    {"I_H3toH1", &PowerQualitySnapshotOptions::I_H3toH1, {0.005F, 1}},
    {"OverloadImportance", &PowerQualitySnapshotOptions::OverloadImportance, {0, 1}},
    {"MaxP1", &PowerQualitySnapshotOptions::MaxP1, {0.05F, 1}},
    {"BadCosinusPhiImportance", &PowerQualitySnapshotOptions::BadCosinusPhiImportance, {0, 1}},
    {"MinCosinusPhi", &PowerQualitySnapshotOptions::MinCosinusPhi, {0.05F, 1}},
    {"FrequencyOutOfRangeImportance", &PowerQualitySnapshotOptions::FrequencyOutOfRangeImportance, {0, 1}},
};

// These two are used twice: has_identity() checks them, and known_keys() lists them so that they
// are not reported as unread.
constexpr SettingKey kContents{"General", "Contents"};
constexpr SettingKey kVersion{"General", "Version"};

// The file

Status LoadSessionOptions(Configuration const& configuration, SessionOptions& block) {
    // The test relies on kOk converting to false. Without [Session] the function returns here, and
    // the fields of [Reports] keep their defaults too.
    if (Status const status = load_section(configuration, "Session", kSessionKeys, block)) return status;
    return load_section(configuration, "Reports", kReportKeys, block);
}

/// The estimator keeps no state of a record shorter than the shortest of a channel, and refuses to run otherwise.
void keep_state_durations_in_order(Configuration const& configuration, PstConfig& block) {
    // A fresh PstConfig, so the values restored below are the type's own defaults and not what the
    // block held before the load.
    PstConfig const defaults{};
    // Equal durations pass. With a system duration of 5 and a channel duration of 2, both lie
    // within their range of 0.1 to 10, yet 5 is longer than 2 and the pair is refused.
    if (block.MinimumSystemStateDuration <= block.MinimumChannelStateDuration) return;
    // Posted before the assignments below, because the text quotes the refused values that they
    // overwrite.
    configuration.say_refused({"TransientMonitor", "MinimumSystemStateDuration"},
                              str_printf("%g", static_cast<double>(block.MinimumSystemStateDuration)), kOptionRefused,
                              str_printf("is longer than MinimumChannelStateDuration=%g; %g and %g are kept",
                                         static_cast<double>(block.MinimumChannelStateDuration),
                                         static_cast<double>(defaults.MinimumSystemStateDuration),
                                         static_cast<double>(defaults.MinimumChannelStateDuration)));
    // Both go back together. Resetting only one could leave it out of order with the value the
    // file gave for the other.
    block.MinimumSystemStateDuration = defaults.MinimumSystemStateDuration;
    block.MinimumChannelStateDuration = defaults.MinimumChannelStateDuration;
}

Status LoadPstConfig(Configuration const& configuration, PstConfig& block) {
    // The status is held back until the durations have been compared, so the check also runs when
    // [TransientMonitor] is missing; it then sees the values that the caller passed in. In that
    // case [PhasorEstimation] is not loaded.
    Status const status = load_section(configuration, "TransientMonitor", kTransientMonitorKeys, block);
    keep_state_durations_in_order(configuration, block);
    if (status != kOk) return status;
    return load_section(configuration, "PhasorEstimation", kPhasorEstimationKeys, block);
}

// Does not ask whether the section exists and returns no status, so load_blocks() has nothing to
// report for it. Each key is looked up on its own, with the current field as its default.
void LoadPowerQualitySnapshotOptions(Configuration const& configuration, PowerQualitySnapshotOptions& block) {
    for (auto const& key : kPowerQualityKeys) {
        float& field = block.*key.field;
        field = configuration.GetIniFloatInRange({"PowerQualitySnapshot", key.name}, field, key.range.minimum,
                                                 key.range.maximum, kOptionRefused);
    }
}

/// The readers of these keys run late in a session, or not at all: what they would find unreadable is said now.
void read_accessor_keys(Configuration const& configuration) {
    for (auto const& [key, kind] : kLookedUpSettings) {
        // The call is made only for the message it posts about an unreadable value. The result is
        // dropped, so the default of 0 reaches no option. Entries of other kinds are passed over.
        if (kind == ValueKind::kInteger) static_cast<void>(configuration.GetIniInt(key, 0));
        if (kind == ValueKind::kFloat) static_cast<void>(configuration.GetIniFloat(key, 0));
    }
}

/// A section and a key of the settings, as the tables above name them.
struct KnownKey {
    // Views, not copies: the names must live as long as the static list in unread_lines(), which
    // string constants do.
    std::string_view section;
    std::string_view name;
};

// Needs nothing of the table but entries with a name, so it takes the Key tables of all blocks as
// well as the RangedKey table.
template <class Table>
void add_keys(std::vector<KnownKey>& known, std::string_view section, Table const& keys) {
    for (auto const& key : keys) known.push_back({section, key.name});
}

// Must agree with load_blocks(), which states the section names a second time. A table that is
// loaded there but not listed here would work, yet each of its keys in a file would draw a warning
// that it is not read. The order is of no importance, since the list is only searched.
std::vector<KnownKey> known_keys() {
    std::vector<KnownKey> known;
    add_keys(known, "Session", kSessionKeys);
    add_keys(known, "Reports", kReportKeys);
    add_keys(known, "VerifyInputs", kVerifyInputsKeys);
    add_keys(known, "PowerQualitySnapshot", kPowerQualityKeys);
    add_keys(known, "FaultAnalysis", kFaultAnalysisKeys);
    add_keys(known, "ProtectionMonitor", kProtectionMonitorKeys);
    add_keys(known, "CircuitBreakerMonitor", kCircuitBreakerMonitorKeys);
    add_keys(known, "AutoReclosingMonitor", kAutoReclosingMonitorKeys);
    add_keys(known, "PreProcessing", kPreProcessingKeys);
    add_keys(known, "TransientMonitor", kTransientMonitorKeys);
    add_keys(known, "PhasorEstimation", kPhasorEstimationKeys);
    add_keys(known, "Eva", kEvaKeys);
    add_keys(known, "Zep", kZepKeys);
    add_keys(known, "MVFL", kMvflKeys);
    // The tables above do not contain the identity keys, because has_identity() checks them and no
    // block stores them.
    known.push_back({kContents.section, kContents.name});
    known.push_back({kVersion.section, kVersion.name});
    // Read by other code and not by a table. Listing them keeps a file that sets them from being
    // warned about settings that do take effect.
    for (auto const& setting : kLookedUpSettings) known.push_back({setting.key.section, setting.key.name});
    return known;
}

/// Lines that are read as nothing, so that a misspelt name or a second value does not pass in silence.
std::vector<std::pair<std::size_t, std::string>> unread_lines(platform::IniProfile const& file) {
    // Built on the first call and then kept. It depends only on the constant tables, not on the
    // file, so it serves every configuration.
    static std::vector<KnownKey> const kKnown = known_keys();
    // Without a key it asks whether any entry has this section. With one, section and key must
    // match in the same entry: TripImportance is known under [ProtectionMonitor], but that alone
    // does not make it known elsewhere.
    auto const known = [&](std::string_view section, std::optional<std::string_view> key) {
        return std::ranges::any_of(kKnown, [&](KnownKey const& k) {
            return equals_ignoring_case(k.section, section) && (!key || equals_ignoring_case(k.name, *key));
        });
    };

    std::vector<std::pair<std::size_t, std::string>> lines;
    for (auto const& section : file.sections()) {
        if (!known(section.name, std::nullopt)) {
            lines.emplace_back(section.line, str_printf("[%s] is no section of the settings; its keys are not read",
                                                        section.name.c_str()));
            // One line for the heading is enough. Going on to the keys would report each of them
            // as well, since none can be known in an unknown section.
            continue;
        }
        for (auto const& key : section.keys) {
            if (known(section.name, key.name)) continue;
            lines.emplace_back(key.line, str_printf("[%s] %s is no key of this section and is not read",
                                                    section.name.c_str(), key.name.c_str()));
        }
    }
    using Why = platform::IniProfile::Unread::Why;
    // The lines so far come from names that were parsed but that nobody asks for. These are the
    // ones that the profile itself set aside, each with its reason.
    for (auto const& line : file.unread()) {
        char const* const section = line.section.c_str();
        char const* const name = line.name.c_str();
        switch (line.why) {
            case Why::kNoKey:
                lines.emplace_back(line.line, str_printf("\"%s\" is neither a section, a key with \"=\" nor a "
                                                         "comment, and is not read",
                                                         name));
                break;
            case Why::kOutsideSection:
                lines.emplace_back(line.line, str_printf("%s stands above the first section and is not read", name));
                break;
            // For this reason the name is that of the repeated section, so it alone goes between
            // the brackets; a repeated key needs both section and name.
            case Why::kSectionAgain:
                lines.emplace_back(line.line, str_printf("[%s] is given again; the keys of line %zu on count, and "
                                                         "those under this heading are not read",
                                                         name, line.first_line));
                break;
            case Why::kKeyAgain:
                lines.emplace_back(line.line, str_printf("[%s] %s is given again; the value of line %zu counts, and "
                                                         "this one is not read",
                                                         section, name, line.first_line));
                break;
        }
    }
    // The two loops each add lines in their own order, so the sort brings them into the order of
    // the file. It compares line numbers only, and being stable it leaves entries of the same line
    // as they were added.
    std::ranges::stable_sort(lines, {}, &std::pair<std::size_t, std::string>::first);
    return lines;
}

void warn_of_unread_lines(Configuration const& configuration) {
    // Only warns: nothing found here changes an option or the status of the load.
    for (auto const& [line, what] : unread_lines(configuration.profile())) {
        // The finished text is passed as an argument and not as the format, because it contains
        // names from the file, and a "%" in one of them would be taken for a conversion.
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "%s, line %zu: %s", configuration.path().c_str(),
                          line, what.c_str());
    }
}

/// A key of [General] that stands behind the line `after`, with the value expected.
bool has_general_key(Configuration const& configuration, SettingKey key, char const* expected, std::size_t after) {
    char const* const path = configuration.path().c_str();
    auto const* const found = configuration.profile().find_key(key.section, key.name);
    if (found == nullptr || found->line <= after) {
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "[General] %s not found in %s", key.name, path);
    } else if (found->value != expected) {
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "Wrong [General] %s in %s: %s expected, %s found",
                          key.name, path, expected, found->value.c_str());
    }
    // True exactly when neither warning above was posted.
    return found != nullptr && found->line > after && found->value == expected;
}

/// Names in any letter case and blanks around "=", as for every other key; Version stands behind Contents.
bool has_identity(Configuration const& configuration) {
    // Asked first, so that a file without the section gets one message about the section instead
    // of one about a key in it.
    if (!configuration.has_section(kContents.section)) {
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "[General] not found in %s",
                          configuration.path().c_str());
        return false;
    }
    // Version is checked only once Contents has passed, so a file of another kind draws one
    // warning, and line_of() is asked for a key that is known to be there.
    return has_general_key(configuration, kContents, kExpectedContents, 0) &&
           has_general_key(configuration, kVersion, kExpectedVersion, configuration.line_of(kContents));
}

void load_blocks(Configuration const& configuration, Options& options) {
    auto const report = [&](Status status) {
        // Comes in addition to the message of load_section(), which names the missing section;
        // this one gives the path as its detail. Nothing is returned, so the blocks that follow
        // are still loaded.
        if (status != kOk) msg_number(kConfigurationWrong, MsgLevel::kWarning, configuration.path());
    };
    // The table is taken by reference so that it keeps its array type; as a pointer it would lose
    // the length that load_section() deduces.
    auto const load = [&](char const* section, auto const& keys, auto& block) {
        report(load_section(configuration, section, keys, block));
    };

    QX_TRACE(4, "Loading session options, etc.\n");
    report(LoadSessionOptions(configuration, options.session));
    load("VerifyInputs", kVerifyInputsKeys, options.verify_inputs);
    LoadPowerQualitySnapshotOptions(configuration, options.power_quality);
    load("FaultAnalysis", kFaultAnalysisKeys, options.fault_analysis);
    load("ProtectionMonitor", kProtectionMonitorKeys, options.protection_monitor);
    load("CircuitBreakerMonitor", kCircuitBreakerMonitorKeys, options.circuit_breaker_monitor);
    load("AutoReclosingMonitor", kAutoReclosingMonitorKeys, options.auto_reclosing_monitor);

    QX_TRACE(4, "Loading pre-processing options, etc.\n");
    load("PreProcessing", kPreProcessingKeys, options.pre_processing);
    // Has a loader of its own because the block is spread over two sections and needs the check of
    // the two durations between them.
    report(LoadPstConfig(configuration, options.pst));
    load("Eva", kEvaKeys, options.eva);
    load("Zep", kZepKeys, options.zep);
    load("MVFL", kMvflKeys, options.mvfl);
}

}  // namespace

void SetDefaultOptions(Options& options) {
    QX_TRACE(3, "Setting default configuration options\n");
    // Replaces the whole structure, so values from an earlier load are gone as well. Loading does
    // not do this by itself: a second LoadConfiguration() without this call takes the results of
    // the first as its defaults.
    options = {};
    QX_TRACE(4, "Default configuration options have been set\n");
}

Status LoadConfiguration(Configuration const& configuration, Options& options) {
    // Stands before the first message, so that all messages of the load carry this name; the
    // destructor removes it on each of the returns below.
    MessageContext const context{"LoadConfiguration"};
    char const* const path = configuration.path().c_str();
    QX_TRACE(3, "Loading configuration options from file %s\n", path);
    QX_TRACE(4, "Checking the version of the configuration file\n");

    // Nothing is opened here: the profile already knows whether its file could be read. On this
    // return and the next one the options are untouched.
    if (!configuration.profile().was_read()) {
        msg_number_printf(kConfigurationNotOpened, MsgLevel::kWarning, "%s: %s", path, platform::why_unreadable(path));
        return kConfigurationNotOpened;
    }
    // Comes before the search for unread lines; otherwise a file of another kind would draw a
    // warning for nearly every line.
    if (!has_identity(configuration)) return kConfigurationWrong;
    warn_of_unread_lines(configuration);
    load_blocks(configuration, options);
    read_accessor_keys(configuration);
    // Means that the file was read and identified. Missing sections and refused values also end
    // here, so a caller that cares about them has to look at the messages, for instance by
    // counting warnings and errors with a MessageTally made before the call.
    return kOk;
}

}  // namespace qxeva
