#include "frame/option_loaders.hpp"

#include <variant>

#include "frame/ini_stream.hpp"
#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"

namespace qxeva {
namespace {

using platform::TextReader;

constexpr char const* kContents = "Event diagnostic configuration settings";
constexpr char const* kVersion = "3.1";
constexpr std::size_t kLongestSubDirectory = 8;
constexpr int kHighestRecordGrouping = 4;

// One value

template <class Field, class Number>
Status store(std::optional<Number> number, Field& field) {
    if (!number) return kIniBadValue;
    field = static_cast<Field>(*number);
    return kOk;
}

Status parse(std::string_view text, bool& field) { return store(scan_int(text), field); }
Status parse(std::string_view text, int& field) { return store(scan_int(text), field); }
Status parse(std::string_view text, std::uint32_t& field) { return store(scan_unsigned(text), field); }
Status parse(std::string_view text, float& field) { return store(scan_float(text), field); }
Status parse(std::string_view text, std::string& field) { return store(std::optional{text}, field); }

/// The letters stand in the order of the levels. Any other character leaves the level as it is.
void ParseMessageLevelLetter(char letter, MsgLevel& level) {
    auto const index = std::string_view{"OSWEF"}.find(letter);
    if (index != std::string_view::npos) level = static_cast<MsgLevel>(index);
}

Status parse(std::string_view text, MsgLevel& field) {
    if (text.empty()) return kIniBadValue;
    ParseMessageLevelLetter(text.front(), field);
    return kOk;
}

// One section

/// An importance or bonus: a value outside 0 to 1 is reported, and stored all the same.
template <class Block>
struct Share {
    float Block::*field;
};

template <class Block>
constexpr Share<Block> share(float Block::*field) {
    return {field};
}

template <class Block>
struct Key {
    /// For a key with a rule of its own.
    using Parser = Status (*)(std::string_view text, Block& block);

    char const* name;
    std::variant<bool Block::*, int Block::*, std::uint32_t Block::*, float Block::*, std::string Block::*,
                 MsgLevel Block::*, Share<Block>, Parser>
        target;
};

template <class Block>
struct KeyParser {
    char const* section;
    char const* key;
    std::string_view text;
    Block& block;

    template <class Field>
    Status operator()(Field Block::*field) const {
        return parse(text, block.*field);
    }

    Status operator()(Share<Block> target) const {
        if (Status const status = parse(text, block.*target.field)) return status;
        if (block.*target.field < 0 || block.*target.field > 1) {
            msg_number_printf(kOptionRefused, MsgLevel::kUnspecified, "%s/%s", section, key);
        }
        return kOk;
    }

    Status operator()(typename Key<Block>::Parser parser) const { return parser(text, block); }
};

/// A value that cannot be read is posted where it stands and leaves its key as it was; the keys after it are read.
template <class Block, std::size_t N>
Status load_section(IniLines const& file, char const* section, Key<Block> const (&keys)[N], Block& block) {
    auto const lines = file.section(section);
    if (!lines) return kIniNotFound;
    for (auto const& key : keys) {
        auto const value = file.find_key(*lines, key.name);
        if (!value) continue;
        if (std::visit(KeyParser<Block>{section, key.name, value->text, block}, key.target) == kIniBadValue) {
            msg_number_printf(kIniBadValue, MsgLevel::kUnspecified, "%s, line %zu: [%s] %s=%s", file.path().c_str(),
                              value->line, section, key.name, std::string{value->text}.c_str());
        }
    }
    return kOk;
}

// Keys with rules of their own

Status parse_sub_directory(std::string_view text, SessionOptions& block) {
    if (text.size() <= kLongestSubDirectory) return parse(text, block.OutputSubDirectory);
    return msg_number(kOptionRefused, MsgLevel::kUnspecified, "Session/OutputSubDirectory");
}

Status parse_record_grouping(std::string_view text, PreProcessingOptions& block) {
    auto const grouping = scan_int(text);
    if (grouping && (*grouping < 0 || *grouping > kHighestRecordGrouping)) {
        return msg_number_printf(kOptionRefused, MsgLevel::kUnspecified, "PreProcessing/RecordGrouping=%d", *grouping);
    }
    return store(grouping, block.RecordGrouping);
}

/// An empty value does not end the section.
Status parse_adc_saturation(std::string_view text, VerifyInputsOptions& block) {
    parse(text, block.DetectADCSaturationMsg);
    return kOk;
}

Status parse_minimization(std::string_view text, ZepOptions& block) {
    if (text != "Simplex" && text != "Powell") {
        return msg_number(kOptionRefused, MsgLevel::kUnspecified, "Zep/MinimizationMethod=" + std::string{text});
    }
    block.MinimizationMethod = text == "Simplex" ? ZepMinimization::kSimplex : ZepMinimization::kPowell;
    return kOk;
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
    {"OutputSubDirectory", parse_sub_directory},
    {"ClearDatQueueAfterDiagnostic", &SessionOptions::ClearDatQueueAfterDiagnostic},
};

constexpr Key<SessionOptions> kReportKeys[] = {
    {"ProduceTextReport", &SessionOptions::ProduceTextReport},
    {"ProduceHtmlReport", &SessionOptions::ProduceHtmlReport},
    {"ProduceMatlabReport", &SessionOptions::ProduceMatlabReport},
    {"ProduceXmlReportAndZwyd", &SessionOptions::ProduceXmlReportAndZwyd},
    {"ProduceReportForPelta", &SessionOptions::ProduceReportForPelta},
    {"MinimumFaultLocationQuality", &SessionOptions::MinimumFaultLocationQuality},
    {"MinimumFaultWeight", &SessionOptions::MinimumFaultWeight},
};

constexpr Key<VerifyInputsOptions> kVerifyInputsKeys[] = {
    {"DetectADCSaturationMsg", parse_adc_saturation},
    {"VerifyResidualVoltageMsg", &VerifyInputsOptions::VerifyResidualVoltageMsg},
    {"VDiffToSum", &VerifyInputsOptions::VDiffToSum},
    {"VSumMin", &VerifyInputsOptions::VSumMin},
    {"VerifyResidualCurrentMsg", &VerifyInputsOptions::VerifyResidualCurrentMsg},
    {"IDiffToSum", &VerifyInputsOptions::IDiffToSum},
    {"ISumMin", &VerifyInputsOptions::ISumMin},
    {"VoltagePhaseOrderMsg", &VerifyInputsOptions::VoltagePhaseOrderMsg},
    {"CurrentPhaseOrderMsg", &VerifyInputsOptions::CurrentPhaseOrderMsg},
    {"FuseFailureMsg", &VerifyInputsOptions::FuseFailureMsg},
};

constexpr Key<FaultAnalysisOptions> kFaultAnalysisKeys[] = {
    {"LowCurrentArcingFaultsMsg", &FaultAnalysisOptions::LowCurrentArcingFaultsMsg},
    {"WischerFaultsMsg", &FaultAnalysisOptions::WischerFaultsMsg},
    {"CurrentTransformerSaturationMsg", &FaultAnalysisOptions::CurrentTransformerSaturationMsg},
    {"InrushMsg", &FaultAnalysisOptions::InrushMsg},
    {"LowVoltageMsg", &FaultAnalysisOptions::LowVoltageMsg},
    {"LowVoltageThreshold", &FaultAnalysisOptions::LowVoltageThreshold},
    {"HighVoltageMsg", &FaultAnalysisOptions::HighVoltageMsg},
    {"HighVoltageThreshold", &FaultAnalysisOptions::HighVoltageThreshold},
    {"HighCurrentMsg", &FaultAnalysisOptions::HighCurrentMsg},
    {"HighCurrentThreshold", &FaultAnalysisOptions::HighCurrentThreshold},
    {"HighFaultResistanceMsg", &FaultAnalysisOptions::HighFaultResistanceMsg},
    {"HighFaultResistanceThreshold", &FaultAnalysisOptions::HighFaultResistanceThreshold},
    {"LongFaultDurationMsg", &FaultAnalysisOptions::LongFaultDurationMsg},
    {"LongFaultDurationThreshold", &FaultAnalysisOptions::LongFaultDurationThreshold},
};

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
    {"MaxStartTime", &ProtectionMonitorOptions::MaxStartTime},
    {"LateTripImportance", share(&ProtectionMonitorOptions::LateTripImportance)},
    {"MaxTripTime", &ProtectionMonitorOptions::MaxTripTime},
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
    {"MaxTripTime", &CircuitBreakerMonitorOptions::MaxTripTime},
    {"LateRecloseImportance", share(&CircuitBreakerMonitorOptions::LateRecloseImportance)},
    {"MaxRecloseTime", &CircuitBreakerMonitorOptions::MaxRecloseTime},
    {"TimeDelayBonus", share(&CircuitBreakerMonitorOptions::TimeDelayBonus)},
};

constexpr Key<AutoReclosingMonitorOptions> kAutoReclosingMonitorKeys[] = {
    {"Active", &AutoReclosingMonitorOptions::Active},
    {"ThreePoleARMsg", &AutoReclosingMonitorOptions::ThreePoleARMsg},
    {"SinglePoleARMsg", &AutoReclosingMonitorOptions::SinglePoleARMsg},
    {"UnsuccessfulARMsg", &AutoReclosingMonitorOptions::UnsuccessfulARMsg},
    {"IncorrectARMsg", &AutoReclosingMonitorOptions::IncorrectARMsg},
};

constexpr Key<PreProcessingOptions> kPreProcessingKeys[] = {
    {"AnalogChannelsLimit", &PreProcessingOptions::AnalogChannelsLimit},
    {"SamplesLimit", &PreProcessingOptions::SamplesLimit},
    {"BinaryChannelsLimit", &PreProcessingOptions::BinaryChannelsLimit},
    {"FrequencyEstimation", &PreProcessingOptions::FrequencyEstimation},
    {"AccuratePhasorEstimation", &PreProcessingOptions::AccuratePhasorEstimation},
    {"RecordGrouping", parse_record_grouping},
    {"GroupingTimeTreshold", &PreProcessingOptions::GroupingTimeTreshold},
    {"TerminateIfPrimaryEntryIsLost", &PreProcessingOptions::TerminateIfPrimaryEntryIsLost},
    {"MinStateDuration", &PreProcessingOptions::MinStateDuration},
};

constexpr Key<PstConfig> kTransientMonitorKeys[] = {
    {"MaxNbStates", &PstConfig::MaxNbStates},
    {"TmMode", &PstConfig::TmMode},
    {"UseWindowComparisonMethod", &PstConfig::UseWindowComparisonMethod},
    {"MinimumChannelStateDuration", &PstConfig::MinimumChannelStateDuration},
    {"MinimumSystemStateDuration", &PstConfig::MinimumSystemStateDuration},
    {"VarianceForgettingTimeConstant", &PstConfig::VarianceForgettingTimeConstant},
    {"KWhite", &PstConfig::KWhite},
    {"MinimumPulseHeight", &PstConfig::MinimumPulseHeight},
    {"WinCompHighestToLowestRatio", &PstConfig::WinCompHighestToLowestRatio},
    {"WinCompMinRatio2", &PstConfig::WinCompMinRatio2},
    {"VarianceChangeThreshold", &PstConfig::VarianceChangeThreshold},
    {"MaxFwdBwdPulseSeparation", &PstConfig::MaxFwdBwdPulseSeparation},
    {"MinNoiseChange", &PstConfig::MinNoiseChange},
};

constexpr Key<PstConfig> kPhasorEstimationKeys[] = {
    {"MaximumNbCycles", &PstConfig::MaximumNbCycles},
    {"FirWindowLength", &PstConfig::FirWindowLength},
    {"ComputeH2", &PstConfig::ComputeH2},
    {"ComputeH3", &PstConfig::ComputeH3},
    {"DcTimeConstant", &PstConfig::DcTimeConstant},
};

constexpr Key<EvaOptions> kEvaKeys[] = {
    {"WeakOvercurrentRatio", &EvaOptions::WeakOvercurrentRatio},
    {"StrongOvercurrentRatio", &EvaOptions::StrongOvercurrentRatio},
    {"EarthOvercurrentRatio", &EvaOptions::EarthOvercurrentRatio},
    {"EarthOvercurrentRatioNonSolid", &EvaOptions::EarthOvercurrentRatioNonSolid},
    {"EarthOvercurrentRatioNonSolidDistribution", &EvaOptions::EarthOvercurrentRatioNonSolidDistribution},
    {"UndervoltageRatio", &EvaOptions::UndervoltageRatio},
    {"OvervoltageRatio", &EvaOptions::OvervoltageRatio},
    {"StartImpedanceRatio", &EvaOptions::StartImpedanceRatio},
    {"StartResistanceRatio", &EvaOptions::StartResistanceRatio},
    {"StartReactanceRatio", &EvaOptions::StartReactanceRatio},
    {"FaultyPhaseMinCurrent", &EvaOptions::FaultyPhaseMinCurrent},
    {"FaultMinNeutralVoltage", &EvaOptions::FaultMinNeutralVoltage},
    {"FaultMaxPhasePhaseVoltage", &EvaOptions::FaultMaxPhasePhaseVoltage},
    {"BinaryTransitionTimeSpan", &EvaOptions::BinaryTransitionTimeSpan},
    {"MinBinaryStateDuration", &EvaOptions::MinBinaryStateDuration},
    {"MaxSubstationIDiff", &EvaOptions::MaxSubstationIDiff},
};

constexpr Key<ZepOptions> kZepKeys[] = {
    {"RunSEFL", &ZepOptions::RunSEFL},
    {"RunTEFL", &ZepOptions::RunTEFL},
    {"MinimizationMethod", parse_minimization},
    {"AcceptanceCostMargin", &ZepOptions::AcceptanceCostMargin},
    {"ZWeightToZn", &ZepOptions::ZWeightToZn},
    {"ZWeight", &ZepOptions::ZWeight},
    {"ErrorComputation", &ZepOptions::ErrorComputation},
    {"PlotCostFunction", &ZepOptions::PlotCostFunction},
    {"SeflMethod", &ZepOptions::SeflMethod},
    {"SeflAcceptanceCost", &ZepOptions::SeflAcceptanceCost},
    {"NoflAcceptanceCost", &ZepOptions::NoflAcceptanceCost},
    {"TeflUseEarthMode", &ZepOptions::TeflUseEarthMode},
    {"TeflAcceptanceCost", &ZepOptions::TeflAcceptanceCost},
};

constexpr Key<MVFLOptions> kMvflKeys[] = {
    {"User_trust_1_sequence_parameters", &MVFLOptions::User_trust_1_sequence_parameters},
    {"User_trust_0_sequence_parameters", &MVFLOptions::User_trust_0_sequence_parameters},
    {"Maximum_Icc_mono", &MVFLOptions::Maximum_Icc_mono},
};

struct RangedKey {
    char const* name;
    float PowerQualitySnapshotOptions::*field;
    FloatRange range;
};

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

// The file

Status LoadSessionOptions(IniLines const& file, SessionOptions& block) {
    if (Status const status = load_section(file, "Session", kSessionKeys, block)) return status;
    return load_section(file, "Reports", kReportKeys, block);
}

Status LoadPstConfig(IniLines const& file, PstConfig& block) {
    if (Status const status = load_section(file, "TransientMonitor", kTransientMonitorKeys, block)) return status;
    return load_section(file, "PhasorEstimation", kPhasorEstimationKeys, block);
}

void LoadPowerQualitySnapshotOptions(Configuration const& configuration, PowerQualitySnapshotOptions& block) {
    for (auto const& key : kPowerQualityKeys) {
        configuration.GetProfileFloat("PowerQualitySnapshot", key.name, key.range, block.*key.field);
    }
}

/// Searches from where the file stands, so Version must follow Contents.
bool has_general_key(TextReader& file, char const* path, char const* key, char const* expected) {
    auto const found = ini_read_key(file, key);
    if (!found) {
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "[General] %s not found in %s", key, path);
    } else if (*found != expected) {
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "Wrong [General] %s in %s: %s expected, %s found",
                          key, path, expected, std::string{*found}.c_str());
    }
    return found == expected;
}

bool has_identity(TextReader& file, char const* path) {
    if (ini_find_section(file, "General") != kOk) {
        msg_number_printf(kConfigurationWrong, MsgLevel::kWarning, "[General] not found in %s", path);
        return false;
    }
    return has_general_key(file, path, "Contents", kContents) && has_general_key(file, path, "Version", kVersion);
}

void load_blocks(IniLines const& file, Configuration const& configuration, Options& options) {
    auto const report = [&](char const* loader, Status status) {
        if (status == kOk) return;
        msg_number(status, MsgLevel::kUnspecified, loader);
        msg_number(kConfigurationWrong, MsgLevel::kWarning, configuration.path());
    };
    auto const load = [&](char const* section, auto const& keys, auto& block) {
        report(str_printf("Load%sOptions", section).c_str(), load_section(file, section, keys, block));
    };

    QX_TRACE(4, "Loading session options, etc.\n");
    report("LoadSessionOptions", LoadSessionOptions(file, options.session));
    load("VerifyInputs", kVerifyInputsKeys, options.verify_inputs);
    LoadPowerQualitySnapshotOptions(configuration, options.power_quality);
    load("FaultAnalysis", kFaultAnalysisKeys, options.fault_analysis);
    load("ProtectionMonitor", kProtectionMonitorKeys, options.protection_monitor);
    load("CircuitBreakerMonitor", kCircuitBreakerMonitorKeys, options.circuit_breaker_monitor);
    load("AutoReclosingMonitor", kAutoReclosingMonitorKeys, options.auto_reclosing_monitor);

    QX_TRACE(4, "Loading pre-processing options, etc.\n");
    load("PreProcessing", kPreProcessingKeys, options.pre_processing);
    report("LoadPstConfig", LoadPstConfig(file, options.pst));
    load("Eva", kEvaKeys, options.eva);
    load("Zep", kZepKeys, options.zep);
    load("MVFL", kMvflKeys, options.mvfl);
}

}  // namespace

void SetDefaultOptions(Options& options) {
    QX_TRACE(3, "Setting default configuration options\n");
    options = {};
    QX_TRACE(4, "Default configuration options have been set\n");
}

Status LoadConfiguration(Configuration const& configuration, Options& options) {
    MessageContext const context{"LoadConfiguration"};
    char const* const path = configuration.path().c_str();
    QX_TRACE(3, "Loading configuration options from file %s\n", path);
    QX_TRACE(4, "Checking the version of the configuration file\n");

    auto file = TextReader::open(path);
    if (!file) {
        msg_number_printf(kConfigurationNotOpened, MsgLevel::kWarning, "%s: %s", path, platform::why_unreadable(path));
        return kConfigurationNotOpened;
    }
    if (!has_identity(*file, path)) return kConfigurationWrong;
    load_blocks(IniLines{*file, path}, configuration, options);
    return kOk;
}

}  // namespace qxeva
