/*
 * Gives a distinct number to each condition that the least-squares filter, the whitening-filter
 * file, signal estimation and pre-processing can report. Each group keeps to its own hundred,
 * 17xx, 18xx, 41xx and 53xx, except for `kInputUnreadable`, which is 1. The numbers have gaps, so
 * they cannot serve as table indices or be run through in a loop. Being inline, each constant is
 * one and the same object in all sources that include the header.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

// Least-squares filter.
inline constexpr Status kLsqWindowTooShort = 1701;
inline constexpr Status kLsqBadWindowType = 1703;
inline constexpr Status kLsqBadSamplingInterval = 1704;
inline constexpr Status kLsqBadFrequency = 1705;
inline constexpr Status kLsqBadTimeConstant = 1706;
inline constexpr Status kLsqMissingInput = 1707;
inline constexpr Status kLsqSingular = 1709;
inline constexpr Status kLsqReconstructionTooLong = 1710;
inline constexpr Status kLsqBadModelType = 1712;
inline constexpr Status kLsqNegativeDelay = 1713;
inline constexpr Status kLsqDecayNotAllowed = 1714;
inline constexpr Status kLsqUnderdetermined = 1716;

// Whitening-filter file.
inline constexpr Status kWhiteningFileTruncated = 1802;
// The code for a whitening-filter file that cannot be read stands among those of pre-processing:
// `kInputUnreadable`, which series files share, so that code alone does not tell which kind of
// file failed.
inline constexpr Status kWhiteningFileNotWritten = 1803;

// Signal estimation.
inline constexpr Status kPstBadParameter = 4101;
inline constexpr Status kPstTooManyPulses = 4103;
inline constexpr Status kPstTooManyStates = 4105;
inline constexpr Status kPstAlreadyInitialised = 4106;
inline constexpr Status kPstNotInitialised = 4107;
inline constexpr Status kPstBadMonitoringMode = 4109;
inline constexpr Status kPstNoMonitoringSession = 4110;
inline constexpr Status kPstFiltersStillHeld = 4111;
inline constexpr Status kPstMonitoringSessionOpen = 4115;
inline constexpr Status kPstBadStateIndex = 4117;
inline constexpr Status kPstUnknownComponent = 4118;
// This code and the next belong to the 41xx block although their prefix differs, so a search for
// `kPst` does not find the whole block.
inline constexpr Status kModelSignalNotOpened = 4119;
inline constexpr Status kModelSignalMalformed = 4120;

// Pre-processing.
inline constexpr Status kInputUnreadable = 1;  ///< A series file or the whitening-filter file.
inline constexpr Status kNoRecordQueued = 5301;
inline constexpr Status kNoRecordLeft = 5302;
inline constexpr Status kPrimaryRecordLost = 5303;
inline constexpr Status kPrimaryRecordReplaced = 5304;
inline constexpr Status kRecordWithoutSamples = 5305;
inline constexpr Status kScalingAbsurd = 5306;
inline constexpr Status kRecordTooShort = 5312;
inline constexpr Status kSamplingRateOutOfRange = 5313;
inline constexpr Status kNoUsableChannels = 5314;
inline constexpr Status kSampleTimesInvalid = 5315;
inline constexpr Status kTooManyAnalogChannels = 5318;
inline constexpr Status kTooManyBinaryChannels = 5319;
inline constexpr Status kTooManySamples = 5320;
inline constexpr Status kRecordNamesNoDevice = 5322;
inline constexpr Status kDeviceIsNoRecorder = 5323;
inline constexpr Status kRecorderNotDescribed = 5324;
inline constexpr Status kNoUsefulChannels = 5325;
inline constexpr Status kRecordWithoutStartTime = 5326;
// Subset, duplicate and superseded are three separate values; a test for one of them does not
// catch the other two.
inline constexpr Status kRecordIsSubset = 5327;
inline constexpr Status kRecordIsDuplicate = 5328;
inline constexpr Status kRecordSuperseded = 5329;
inline constexpr Status kPrimaryWithoutStartTime = 5330;
inline constexpr Status kRecordsNumberedByOverlap = 5331;
inline constexpr Status kRecordsPartlyNumbered = 5332;
inline constexpr Status kRecordFrequencyDiffers = 5333;
inline constexpr Status kNetworkFrequenciesDiffer = 5334;
// The system states follow one another without gaps, so a time can lie outside them only before
// the start of the first or after the end of the last.
inline constexpr Status kTimeOutsideSystemStates = 5335;
inline constexpr Status kChannelNotInRecord = 5340;
inline constexpr Status kFrequenciesScatter = 5342;
inline constexpr Status kAdcSaturated = 5343;
inline constexpr Status kAdcOverRange = 5344;
inline constexpr Status kChannelWithoutPosition = 5345;
inline constexpr Status kDescribedChannelNotRecorded = 5347;
inline constexpr Status kRecordChannelsMoved = 5348;

}  // namespace qxeva
