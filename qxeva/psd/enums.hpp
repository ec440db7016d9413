#pragma once

#include <cstdint>

// The kinds that the description's records hold. The numbers are stored in binary description files, so they never
// change, and a record that was read from a file may hold a number that has no enumerator.

namespace qxeva {

enum class PsdObjectType : std::uint16_t {
    kUnspecified = 0,
    kRegion = 1,
    kSpot = 2,
    kFamily = 3,
    kRelationship = 4,
    kStation = 5,
    kBay = 6,
    kCubicle = 7,
    kLine = 8,
    kNetwork = 9,
    kNode = 10,
    kBranch = 11,
    kBusbar = 12,
    kFeeder = 13,
    kSwitch = 14,
    kLoad = 15,
    kGenerator = 16,
    kSource = 17,
    kTransformer = 18,
    kLineSection = 19,
    kSectionCoupling = 20,
    kTower = 21,
    kConductor = 22,
    kDevice = 23,
    kAnalogChannel = 24,
    kBinaryChannel = 25,
    kConfigurationVersion = 26,
};

/// Which objects a relationship's reference stands for.
enum class PsdReferenceScope : std::uint16_t {
    kNamed = 0,  ///< the one object that was named
    kAll = 1,    ///< every object of the type, written "*"
    kNone = 2,   ///< no object, written as a name that begins with "No"
};

enum class PsdFamilyType : std::uint16_t { kUndefined = 0, kCompany = 1, kAdministration = 2 };

enum class PsdRelationshipType : std::uint16_t { kUndefined = 0, kInclude = 1, kExclude = 2 };

enum class PsdOperationType : std::uint16_t { kUndefined = 0, kOperates = 1 };

enum class PsdStationType : std::uint16_t {
    kUndefined = 0,
    kSwitchingStation = 1,
    kSubstation = 2,
    kTransformerStation = 3,
    kPowerPlant = 4,
};

enum class PsdBayType : std::uint16_t { kUndefined = 0, kFeeder = 1, kBusbar = 2, kBusbarCoupling = 3 };

enum class PsdNetworkType : std::uint16_t {
    kUndefined = 0,
    kAc3PhasesWithNeutral = 1,
    kAc3Phases = 2,
    kAcSinglePhase = 3,
};

/// Between which conductors a voltage is given or a load is connected.
enum class PsdVoltageLevelType : std::uint16_t { kUndefined = 0, kPhaseToPhase = 1, kPhaseToNeutral = 2 };

/// How a network's neutral is earthed. The values are bits; a keyword gives one of them.
enum class PsdGroundingMode : std::uint16_t {
    kUndefined = 0,
    kSolid = 1,
    kResistance = 2,
    kReactance = 4,
    kImpedance = 8,
    kIsolated = 16,
    kCompensated = 32,
    kTuned = 64,
};

enum class PsdNodeKind : std::uint16_t { kUndefined = 0, kNode = 1, kBusbar = 2, kFeeder = 3 };

/// The subtype of a plain node.
enum class PsdNodeType : std::uint16_t {
    kUndefined = 0,
    kStationNode = 1,
    kTower = 2,
    kCableJunction = 3,
    kLoad = 4,
    kStation = 5,
};

/// The subtype of a busbar's node.
enum class PsdBusbarType : std::uint16_t { kUndefined = 0, kNormal = 17, kTransfer = 18, kBackup = 19 };

/// The subtype of a feeder's node, and of a load's branch.
enum class PsdFeederType : std::uint16_t {
    kUndefined = 0,
    kTransmission = 5,
    kSupply = 6,
    kDistribution = 7,
    kLoad = 8,
    kTransformer = 9,
    kGenerator = 10,
    kCapacitor = 11,
    kInductor = 12,
    kCoupling = 13,
    kGrounding = 14,
    kShunt = 15,
    kSpare = 16,
};

enum class PsdAutoReclosing : std::uint16_t { kUndefined = 0, kNo = 1, kYes = 2, kThreePole = 3, kSinglePole = 4 };

enum class PsdBranchKind : std::uint16_t { kUndefined = 0, kSwitch = 1, kLineSection = 2, kLoad = 3 };

/// The subtype of a switch's branch.
enum class PsdSwitchType : std::uint16_t {
    kUndefined = 0,
    kCircuitBreaker = 1,
    kShunter = 2,
    kLoadSwitch = 3,
    kSectionalizer = 4,
};

/// The subtype of a line section's branch.
enum class PsdLineTechnology : std::uint16_t {
    kUndefined = 0,
    kOverhead = 5,
    kThreePhaseCable = 6,
    kSinglePhaseCable = 7,
    kTwistedCable = 8,
};

/// The components in which a line section's parameters are given. The letter is Clarke's reference phase.
enum class PsdModalTransformation : std::uint16_t {
    kUndefined = 0,
    kFortescue = 1,
    kClarkeA = 2,
    kClarkeB = 3,
    kClarkeC = 4,
};

/// How a device is recognised in a disturbance record.
enum class PsdDeviceKeyType : std::int16_t {
    kUndefined = 0,
    kComtradeRecDevId = 1,
    kComtradeStationName = 2,
    kComtradeStationNameAndRecDevId = 3,
    kKadelDeviceName = 4,
    kKadelDeviceUid = 5,
    kDriverInstanceName = 6,
    kRelativePathname = 7,
    kDriverInstanceAndRelativePathname = 8,
    kEndDirectory = 9,
    kRecordName = 10,
    kDeviceName = 11,
    kChannelListChecksum = 12,
    kOther = 13,
};

enum class PsdDeviceType : std::uint16_t {
    kUndefined = 0,
    kProtection = 1,
    kControl = 2,
    kRecorder = 3,
    kMeter = 4,
    kCounter = 5,
    kComputer = 6,
    kOther = 7,
};

/// How often a device's clock is synchronised.
enum class PsdSyncRate : std::uint16_t {
    kUndefined = 0,
    kNone = 1,
    kManually = 2,
    kOccasionally = 3,
    kFrequently = 4,
    kContinuously = 5,
};

/// How a channel is recognised in its device's records.
enum class PsdChannelKeyType : std::int16_t {
    kUndefined = 0,
    kComtradeAnalogNumber = 1,
    kComtradeBinaryNumber = 2,
    kComtradeAnalogId = 3,
    kComtradeBinaryId = 4,
    kComtradeAnalogCcbm = 5,
    kComtradeBinaryCcbm = 6,
    kKadelDauAndAnalogNumber = 7,
    kKadelDauAndBinaryNumber = 8,
    kChannelName = 9,
    kModbusRegister = 10,
    kModbusRegisterAndBit = 11,
    kDataBase = 12,
    kOther = 13,
    kVirtual = 14,
};

enum class PsdValueType : std::uint16_t {
    kUndefined = 0,
    kSampleValue = 1,  ///< a channel of transient records
    kSingleValue = 2,  ///< an online measurement
    kAverageValue = 3,
};

enum class PsdPhase : std::uint32_t {
    kUndefined = 0,
    kL1 = 1,
    kL2 = 2,
    kL3 = 3,
    kNeutral = 4,
    kGround = 5,
    kL1Ground = 6,
    kL2Ground = 7,
    kL3Ground = 8,
    kL1Neutral = 9,
    kL2Neutral = 10,
    kL3Neutral = 11,
    kL1L2 = 12,
    kL2L3 = 13,
    kL3L1 = 14,
    kNeutralGround = 15,
    kSum = 16,       ///< three times the zero-sequence quantity
    kMinusSum = 17,  ///< the same with the opposite sign
    kL1L2L3 = 18,    ///< all three poles
    kAnyPhase = 19,  ///< L1 or L2 or L3
    kPositiveSystem = 20,
    kNegativeSystem = 21,
    kZeroSystem = 22,
    kField = 23,
    kOther = 24,
};

enum class PsdQuantity : std::uint32_t {
    kUndefined = 0,
    kVoltage = 1,
    kRmsVoltage = 2,
    kCurrent = 7,
    kRmsCurrent = 8,
    kActivePower = 13,
    kReactivePower = 14,
    kPowerFactor = 16,
    kFrequency = 21,
    kOther = 34,
};

/// What the contact of a binary channel means.
enum class PsdBinarySignal : std::uint32_t {
    kUndefined = 0,
    kDeviceIsTested = 100,
    kDeviceIsActive = 102,
    kDeviceIsInactive = 103,
    kClockIsSynchronized = 104,
    kClockImpulse = 105,
    kManualTrigger = 106,
    kProtectionGeneralStart = 110,
    kProtectionFunctionStart = 111,
    kProtectionOvcStart = 112,
    kProtectionDistStart = 113,
    kProtectionDiffStart = 114,
    kProtectionEarthFault = 120,
    kProtectionPhaseFault = 121,
    kProtectionFaultForward = 122,
    kProtectionFaultReverse = 123,
    kProtectionEarthFaultForward = 124,
    kProtectionEarthFaultReverse = 125,
    kProtectionDistStartZone1 = 131,
    kProtectionDistStartZone2 = 132,
    kProtectionDistStartZone3 = 133,
    kProtectionDistStartZone4 = 134,
    kProtectionDistStartZone5 = 135,
    kProtectionDistStartZone6 = 136,
    kProtectionGeneralTrip = 150,
    kProtectionFunctionTrip = 151,
    kProtectionOvcTrip = 152,
    kProtectionDistTrip = 153,
    kProtectionDiffTrip = 154,
    kProtectionTransferTripSend = 170,
    kProtectionTransferTripRecv = 171,
    kProtectionPuttTeleprotectionSend = 172,
    kProtectionPuttTeleprotectionRecv = 173,
    kProtectionPottTeleprotectionSend = 174,
    kProtectionPottTeleprotectionRecv = 175,
    kProtectionBlockingCarrierSend = 176,
    kProtectionBlockingCarrierRecv = 177,
    kProtectionUnblockingCarrierSend = 178,
    kProtectionUnblockingCarrierRecv = 179,
    kProtectionReclose = 190,
    kProtectionAutoreclose = 191,
    kProtectionAutorecloseSinglePole = 192,
    kProtectionAutorecloseThreePole = 193,
    kBreakerTripCmd = 200,
    kBreakerCloseCmd = 201,
    kBreakerOpen = 202,
    kBreakerClosed = 203,
    kBreakerReady = 204,
    kShuntBreakerTripCmd = 210,
    kShuntBreakerCloseCmd = 211,
    kShuntBreakerOpen = 212,
    kShuntBreakerClosed = 213,
    kShuntBreakerReady = 214,
    kSectionalizerOpen = 222,
    kSectionalizerClosed = 223,
    kLineIsLive = 240,
    kBusbarIsLive = 250,
    kGlobalProtectionStart = 260,
    kGlobalEarthFaultDetection = 261,
    kGlobalProtectionTrip = 262,
    kFaultMonitoringNormal = 300,
    kFaultMonitoringAlarm = 301,
    kFaultMonitoringFailure = 302,
    kEquipmentMonitoringNormal = 310,
    kEquipmentMonitoringAlarm = 311,
    kEquipmentMonitoringFailure = 312,
    kAutomationMonitoringNormal = 320,
    kAutomationMonitoringAlarm = 321,
    kAutomationMonitoringFailure = 322,
    kUflsActive = 400,
    kUflsBlocked = 401,
    kUflsBlock3 = 405,
    kUflsBlock4 = 406,
    kUflsBlock5 = 407,
    kUflsBlock6 = 408,
    kBlockVRegStepUp = 5100,
    kBlockVRegStepDown = 5101,
    kBlockVRegBlocking = 5102,
};

/// The kinds of delimited table.
enum class PsdImportTable : std::uint16_t {
    kUndefined = 0,
    kConfigurationVersions = 1,
    kNetworks = 2,
    kStations = 3,
    kBays = 4,
    kBusbars = 5,
    kFeeders = 6,
    kStationNodes = 7,
    kSwitches = 8,
    kStationElements = 9,
    kLines = 10,
    kLineSections = 11,
    kSectionCouplings = 12,
    kDevices = 13,
    kTransientsAnalogChannels = 14,
    kTransientsBinaryChannels = 15,
    kOnlineAnalogChannels = 16,
    kOnlineBinaryChannels = 17,
    kFamilies = 18,
    kRelationships = 19,
};

enum class PsdSortMode : std::uint32_t { kNone = 0, kById = 1, kByName = 2, kByLabel = 3 };

}  // namespace qxeva
