// The option blocks with their defaults. A field is named as its key in "Diagnose.ini", where it is explained.
#pragma once

#include <cstdint>
#include <string>

#include "frame/detector_flags.hpp"
#include "frame/message_level.hpp"

namespace qxeva {

/// [Session] and [Reports]
struct SessionOptions {
    // The initialisers are what a run uses when nothing overrides them. A missing key leaves its
    // field alone, so changing a default here changes the result for every configuration that
    // omits the key.
    bool RunProgrammableMessages = false;
    bool RunEquipmentMonitoring = false;
    bool RunEventAnalysis = true;
    bool RunZep = false;
    bool RunMvfl = false;
    bool RunMvflWithLoadModel = false;
    bool EraseFilesOnFailure = true;
    bool EraseTmpFilesOnExit = true;
    std::string OutputRootDirectory = "Output";
    // In printf notation this takes one unsigned long, padded with zeros to at least five digits:
    // 7 gives "Rep00007", and 123456 gives "Rep123456", one character longer. Text that sorts by
    // name therefore keeps number order only up to 99999.
    std::string OutputSubDirectory = "Rep%05lu";
    bool ClearDatQueueAfterDiagnostic = true;
    bool ProduceTextReport = false;
    bool ProduceHtmlReport = false;
    bool ProduceXmlReportAndZwyd = false;
    bool ProduceMatlabReport = false;
    bool ProduceReportForPelta = false;
    // The nearest float to 0.3 is not the nearest double, so comparing this field with the literal
    // 0.3 is false; compare with 0.3F.
    float MinimumFaultLocationQuality = 0.3F;
    float MinimumFaultWeight = 0.4F;

    // Compares member by member, so a field added later takes part without a change here. Floats
    // are compared exactly, and a NaN in one makes even a copy unequal to its source.
    bool operator==(SessionOptions const&) const = default;
};

/// What the text report holds. No key changes these.
struct ReportFlags {
    bool session_section = true;
    bool observation_line = true;

    bool operator==(ReportFlags const&) const = default;
};

struct PreProcessingOptions {
    // The three limits are unsigned: a negative number converted to this type wraps, so that -1
    // becomes 4294967295 and works as no limit. A sign has to be rejected before the conversion.
    std::uint32_t AnalogChannelsLimit = 255;
    std::uint32_t SamplesLimit = 32000;
    std::uint32_t BinaryChannelsLimit = 1024;
    bool FrequencyEstimation = true;
    bool AccuratePhasorEstimation = true;
    int RecordGrouping = 4;
    float GroupingTimeTreshold = 15.0F;
    bool TerminateIfPrimaryEntryIsLost = true;
    // 15 ms, which is three quarters of a 50 Hz cycle of 20 ms.
    float MinStateDuration = 0.015F;  ///< s

    bool operator==(PreProcessingOptions const&) const = default;
};

/// [TransientMonitor] and [PhasorEstimation]
struct PstConfig {
    int MaxNbStates = 20;
    int TmMode = 2;
    // Lower case marks a field without a key, as in ReportFlags. Equality includes it, so two
    // blocks read from the same keys differ once a run has set another path in one of them.
    std::string whitening_filter_path;  ///< set by the diagnostic run
    bool UseWindowComparisonMethod = true;
    float MinimumChannelStateDuration = 1.0F;
    float MinimumSystemStateDuration = 0.5F;
    float VarianceForgettingTimeConstant = 0.01F;
    float KWhite = 6.0F;
    float MinimumPulseHeight = 3.5F;
    float WinCompHighestToLowestRatio = 1.3F;
    float WinCompMinRatio2 = 1.9F;
    float VarianceChangeThreshold = 4.0F;
    float MaxFwdBwdPulseSeparation = 0.4F;
    float MinNoiseChange = 5.0F;
    int MaximumNbCycles = 5;
    float FirWindowLength = 1.0F;
    bool ComputeH2 = false;
    bool ComputeH3 = false;
    float DcTimeConstant = 0.02F;
    // The braces value-initialise the mask, so it holds a definite value even before a run sets
    // it.
    DetectorFlags detector_mask{};  ///< what to look for; set by the diagnostic run

    bool operator==(PstConfig const&) const = default;
};

struct VerifyInputsOptions {
    // The one message level of this block that starts as kOff; the other five start as kWarning.
    MsgLevel DetectADCSaturationMsg = MsgLevel::kOff;
    MsgLevel VerifyResidualVoltageMsg = MsgLevel::kWarning;
    float VDiffToSum = 0.1F;
    float VSumMin = 0.5F;
    MsgLevel VerifyResidualCurrentMsg = MsgLevel::kWarning;
    float IDiffToSum = 0.1F;
    float ISumMin = 1.0F;
    MsgLevel VoltagePhaseOrderMsg = MsgLevel::kWarning;
    MsgLevel CurrentPhaseOrderMsg = MsgLevel::kWarning;
    MsgLevel FuseFailureMsg = MsgLevel::kWarning;

    bool operator==(VerifyInputsOptions const&) const = default;
};

// The defaults of the fields ending in Importance lie between 0.25 and 0.8. The type itself holds
// no range, so a value outside it is stored as it comes.
struct PowerQualitySnapshotOptions {
    float AbnormalVphImportance = 0.5F;
    float NormalVoltageRange = 0.2F;
    float InterruptionsAndDipsImportance = 0.6F;
    float V1OvervoltageImportance = 0.8F;
    float V1Threshold = 1.2F;
    float V0OvervoltageImportance = 0.5F;
    float V0Threshold = 0.05F;
    float VoltageUnbalanceV2V1Importance = 0.5F;
    float VoltageUnbalanceV2V1Max = 0.05F;
    float VoltageDistortionImportance = 0.25F;
    float MaxVoltageTHD = 0.05F;
    float HighVoltageHarmonicsImportance = 0.25F;
    float V_H2toH1 = 0.2F;
    float V_H3toH1 = 0.2F;
    float AbnormalIphImportance = 0.5F;
    float AbnormalIphThreshold = 1.5F;
    float I0OvercurrentImportance = 0.8F;
    float I0Threshold = 0.05F;
    float CurrentUnbalanceI2I1Importance = 0.5F;
    float CurrentUnbalanceI2I1Max = 0.1F;
    float CurrentUnbalanceI1Min = 0.25F;
    float CurrentDistortionImportance = 0.25F;
    float MaxCurrentTDD = 0.05F;
    float HighCurrentHarmonicsImportance = 0.25F;
    float I_H2toH1 = 0.2F;
    float I_H3toH1 = 0.2F;
    float OverloadImportance = 0.8F;
    float MaxP1 = 1.0F;
    float BadCosinusPhiImportance = 0.5F;
    float MinCosinusPhi = 0.7F;
    float FrequencyOutOfRangeImportance = 0.5F;

    bool operator==(PowerQualitySnapshotOptions const&) const = default;
};

// A level and the threshold below it are independent values. Setting a level to kOff leaves its
// threshold as it was, and equality still compares that threshold.
struct FaultAnalysisOptions {
    MsgLevel LowCurrentArcingFaultsMsg = MsgLevel::kWarning;
    MsgLevel WischerFaultsMsg = MsgLevel::kOff;
    MsgLevel CurrentTransformerSaturationMsg = MsgLevel::kOff;
    MsgLevel InrushMsg = MsgLevel::kOff;
    MsgLevel LowVoltageMsg = MsgLevel::kStatement;
    float LowVoltageThreshold = 0.8F;
    MsgLevel HighVoltageMsg = MsgLevel::kStatement;
    float HighVoltageThreshold = 1.6F;
    MsgLevel HighCurrentMsg = MsgLevel::kStatement;
    float HighCurrentThreshold = 20.0F;
    MsgLevel HighFaultResistanceMsg = MsgLevel::kWarning;
    float HighFaultResistanceThreshold = 25.0F;  ///< Ohm
    MsgLevel LongFaultDurationMsg = MsgLevel::kWarning;
    // 0.25 s is 12.5 cycles at 50 Hz and 15 cycles at 60 Hz.
    float LongFaultDurationThreshold = 0.25F;  ///< s

    bool operator==(FaultAnalysisOptions const&) const = default;
};

struct CircuitBreakerMonitorOptions {
    float TripImportance = 0.8F;
    float TripCommandImportance = 0.2F;
    float TripCommandDropOffImportance = 0.05F;
    float CloseImportance = 0.5F;
    float CloseCommandImportance = 0.2F;
    float CloseCommandDropOffImportance = 0.05F;
    float LateTripImportance = 0.9F;
    // 80 ms, or four cycles at 50 Hz.
    float MaxTripTime = 0.08F;  ///< s
    float LateRecloseImportance = 0.7F;
    float MaxRecloseTime = 0.15F;  ///< s
    float TimeDelayBonus = 0.1F;

    bool operator==(CircuitBreakerMonitorOptions const&) const = default;
};

// Several names also occur in CircuitBreakerMonitorOptions, some with other defaults:
// LateTripImportance is 0.4 here and 0.9 there, MaxTripTime 0.2 s here and 0.08 s there. A key
// name alone therefore does not identify a field; its block has to be known too.
struct ProtectionMonitorOptions {
    float StartImportance = 0.2F;
    float StartDropOffImportance = 0.1F;
    float TripImportance = 0.8F;
    float TripDropOffImportance = 0.05F;
    float TeleprotectionSendImportance = 0.2F;
    float TeleprotectionSendDropOffImportance = 0.05F;
    float TeleprotectionReceiveImportance = 0.2F;
    float TeleprotectionReceiveDropOffImportance = 0.05F;
    float LateStartImportance = 0.1F;
    float MaxStartTime = 0.06F;  ///< s
    float LateTripImportance = 0.4F;
    float MaxTripTime = 0.2F;  ///< s
    float TimeDelayBonus = 0.1F;

    bool operator==(ProtectionMonitorOptions const&) const = default;
};

struct AutoReclosingMonitorOptions {
    // Separate from the levels below, whose defaults are all other than kOff: the block starts
    // inactive although its messages have levels.
    bool Active = false;
    MsgLevel ThreePoleARMsg = MsgLevel::kStatement;
    MsgLevel SinglePoleARMsg = MsgLevel::kStatement;
    MsgLevel UnsuccessfulARMsg = MsgLevel::kWarning;
    MsgLevel IncorrectARMsg = MsgLevel::kWarning;

    bool operator==(AutoReclosingMonitorOptions const&) const = default;
};

struct EvaOptions {
    float WeakOvercurrentRatio = 1.25F;
    float StrongOvercurrentRatio = 100.0F;
    float EarthOvercurrentRatio = 0.3F;
    float EarthOvercurrentRatioNonSolid = 0.05F;
    float EarthOvercurrentRatioNonSolidDistribution = 0.01F;
    // Has the same default as LowVoltageThreshold in FaultAnalysisOptions but is a field of its
    // own, so changing one leaves the other at 0.8.
    float UndervoltageRatio = 0.8F;
    float OvervoltageRatio = 1.2F;
    float StartImpedanceRatio = 1.0F;
    float StartResistanceRatio = 1.0F;
    float StartReactanceRatio = 2.5F;
    float FaultyPhaseMinCurrent = 1.2F;
    float FaultMinNeutralVoltage = 0.02F;
    float FaultMaxPhasePhaseVoltage = 0.25F;
    float BinaryTransitionTimeSpan = 0.005F;  ///< s
    // 60 ms, twelve times the 5 ms of BinaryTransitionTimeSpan.
    float MinBinaryStateDuration = 0.06F;     ///< s
    float MaxSubstationIDiff = 0.1F;

    bool operator==(EvaOptions const&) const = default;
};

// The numbers are written out so that reordering the names cannot change them. A cast from another
// integer, such as 2, compiles and gives a value that matches neither name, so a number has to be
// checked before it is cast.
enum class ZepMinimization { kSimplex = 0, kPowell = 1 };

struct ZepOptions {
    bool RunSEFL = true;
    bool RunTEFL = true;
    // The initialiser matters: a value-initialised ZepMinimization would be 0, which is kSimplex.
    ZepMinimization MinimizationMethod = ZepMinimization::kPowell;
    float AcceptanceCostMargin = 10.0F;
    float ZWeightToZn = 0.0F;
    float ZWeight = 300.0F;
    int ErrorComputation = 0;
    bool PlotCostFunction = false;  ///< for the single-ended and the two-ended locator alike
    int SeflMethod = 2;
    // The three acceptance costs are negative by default (-5, -22 and -18), so a check that
    // demands a cost of zero or more would refuse the defaults.
    float SeflAcceptanceCost = -5.0F;
    float NoflAcceptanceCost = -22.0F;
    bool TeflUseEarthMode = false;
    float TeflAcceptanceCost = -18.0F;

    bool operator==(ZepOptions const&) const = default;
};

struct MVFLOptions {
    // An int, not a bool: 1 and 2 stay distinct when stored and compared.
    int User_trust_1_sequence_parameters = 0;
    int User_trust_0_sequence_parameters = 0;
    float Maximum_Icc_mono = 200.0F;

    bool operator==(MVFLOptions const&) const = default;
};

/// All blocks of one session.
struct Options {
    // The blocks are held by value, so a copy of Options shares nothing with its source, and
    // assigning Options{} restores every default, including the fields that no key sets.
    SessionOptions session;
    ReportFlags report_flags;
    PreProcessingOptions pre_processing;
    PstConfig pst;
    VerifyInputsOptions verify_inputs;
    PowerQualitySnapshotOptions power_quality;
    FaultAnalysisOptions fault_analysis;
    CircuitBreakerMonitorOptions circuit_breaker_monitor;
    ProtectionMonitorOptions protection_monitor;
    AutoReclosingMonitorOptions auto_reclosing_monitor;
    EvaOptions eva;
    ZepOptions zep;
    MVFLOptions mvfl;

    // Relies on the operator== of each block. A new block without one makes this operator deleted,
    // and the error appears where two Options are compared.
    bool operator==(Options const&) const = default;
};

}  // namespace qxeva
