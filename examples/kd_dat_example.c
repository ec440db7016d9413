/* kd-dat-example DIR: a small host of the database module. It sets up a recorder in the database that kd-dat-create
 * has made in DIR, stores one recording, finds it by its time and reads its samples back. */
#define _POSIX_C_SOURCE 200112L /* setenv */

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kd_dat.h"

/* Writes one synthetic current recording through the database calls and proves the round trip by
   computing the same samples again. The device id from the recorder's setup links the stages: the
   recording is stored under it and later searched for with it. Setup and storing share one
   transaction, which is committed before the search begins. A negative status from a call wrapped
   in MUST ends the process, so the stages pass no errors back. */
enum { kSamples = 1000, kSamplesBeforeTrigger = 100, kSamplesPerSecond = 1000 };
static char const kTriggerTime[] = "05.03.2009 14:22:01,007";
static char const kUsage[] =
    "usage: kd-dat-example DIR\n\nSets up a recorder in the database that kd-dat-create has made in DIR,\n"
    "stores a recording, finds it by its time and reads its samples back.\n";

/* The field must be a true array: for a pointer, sizeof would give the pointer's size instead of
   the room for text. */
#define SET_TEXT(field, text) strncpycut(field, text, sizeof(field))
/* #call turns the source text of the call into a string, so the message on stderr shows which call
   failed and with which arguments. */
#define MUST(call) must(call, #call)

/* Zero and positive statuses pass. An exit from here before save_db leaves the transaction without
   its commit. */
static void must(KdStatus status, char const* call) {
    if (status >= 0) return;
    fprintf(stderr, "kd-dat-example: %s gave %d\n", call, status);
    disconnect_db();
    exit(EXIT_FAILURE);
}

/* A current of 50 Hz that grows tenfold at the trigger. */
static int16_t sample(int index) {
    double const amplitude = index < kSamplesBeforeTrigger ? 1000 : 10000;
    /* 50 Hz at 1000 samples/s gives 20 samples per period: index 5 is a crest of 1000, index 105
       one of 10000. Both amplitudes fit in int16_t. */
    return (int16_t)lround(amplitude * sin(2 * acos(-1) * 50 * index / kSamplesPerSecond));
}

static int16_t set_up_recorder(void) {
    DeviceRecord device = {.device_id = KD_LOOK_UP, .device_type = KD_KIND_QUALITY_RECORDER, .nominal_frequency = 50};
    SET_TEXT(device.device_name, "North 110 kV");
    /* The lookup goes by name, so a device already stored under this name keeps its id. */
    if (loadDevice(&device, KD_DEVICE) == KD_NOT_FOUND) device.device_id = 0; /* asks for a new id */
    MUST(storeDevice(&device, 0));

    DauRecord const dau = {.device_id = device.device_id, .dau_id = 1, .scanfreq = kSamplesPerSecond};
    MUST(storeDau(&dau, 0));

    AnalogChannelRecord channel = {.device_id = device.device_id, .dau_id = 1, .chn_id = 1, .scale_factor = 1};
    SET_TEXT(channel.chn_leg, "IL1");
    SET_TEXT(channel.unit, "A");
    MUST(storeAnalogChannel(&channel, KD_CHANNEL_SCALING));
    printf("Device %d: %s\n", device.device_id, device.device_name);
    return device.device_id;
}

static void store_recording(int16_t device_id) {
    RecordingRecord recording = {.device_id = device_id, .mv_writer = 1, .recording_type = KD_PLAIN_RECORDING};
    SET_TEXT(recording.time, kTriggerTime);
    MUST(newChannelRecording(&recording, 1, 0));

    AnalogChannelRecordingRecord* const channel = GlobalLock(recording.hAnalogChannelRecordings);
    channel->dau_id = channel->chn_id = channel->value_type = channel->value_structure = 1;
    channel->history = kSamplesBeforeTrigger;
    /* 1000 samples/s becomes 1000000 here, while the recorder's scanfreq above takes plain samples
       per second. */
    channel->scanning_frequency = kSamplesPerSecond * 1000.0; /* millihertz */
    SET_TEXT(channel->channel_name, "IL1");
    /* The length is in bytes: 1000 samples of 2 bytes make 2000. read_samples divides by the same
       size to get the count back. */
    MUST(newData(channel, NULL, kSamples * sizeof(int16_t), 0));
    int16_t* const samples = GlobalLock(channel->hValues);
    for (int i = 0; i < kSamples; ++i) samples[i] = sample(i);
    /* The values are unlocked first, because their handle is read through the still locked
       channel. */
    GlobalUnlock(channel->hValues);
    GlobalUnlock(recording.hAnalogChannelRecordings);

    MUST(storeRecording(&recording, KD_RECORDING | KD_CHANNELS | KD_VALUES));
    printf("Stored recording %d of %s\n", recording.record_id, recording.time);
    deleteRecordingContents(&recording);
}

static RecordingRecord find_recording(int16_t device_id) {
    Dir found;
    initRecordingDir(&found);
    found.filter.filter_device_id = device_id;
    /* Start and end are equal, so the filter spans a single instant. */
    found.filter.filter_start_time = found.filter.filter_end_time = stringToUnix(kTriggerTime);
    MUST(loadRecordingDir(&found, 0));

    RecordingRecord recording = {0};
    /* Passing the constant itself to MUST reports an empty result like a failed call and exits. */
    if (!getAt(&found, 0, &recording)) MUST(KD_NOT_FOUND);
    deleteRecordingDirContents(&found);
    printf("Found recording %d by its time: %.3f s long\n", recording.record_id, recording.duration);
    return recording;
}

/* Gives whether they are the samples that were stored. */
static int read_samples(RecordingRecord* recording) {
    MUST(loadRecording(recording, KD_CHANNELS | KD_VALUES));
    if (recording->nCountAnalog < 1) MUST(KD_NOT_FOUND);
    AnalogChannelRecordingRecord const* const channel = GlobalLock(recording->hAnalogChannelRecordings);
    int16_t const* const samples = GlobalLock(channel->hValues);
    int const count = channel->values_len / (int)sizeof(int16_t);
    int equal = count == kSamples;
    /* sample() depends on the index alone, so the expected values need not be kept from storing.
       One mismatch keeps the result at 0. */
    for (int i = 0; i < count; ++i) equal = equal && samples[i] == sample(i);
    printf("Channel %s: %d samples, %s\n", channel->channel_name, count, equal ? "all as stored" : "NOT as stored");
    deleteRecordingContents(recording);
    return equal;
}

int main(int argc, char** argv) {
    char system_ini[4096];
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return EXIT_SUCCESS;
    }
    /* snprintf returns the length it needed, so a result of 4096 or more means a path cut short.
       "/system.ini" takes 11 characters, which leaves DIR at most 4084. */
    if (argc != 2 || argv[1][0] == '-' ||
        snprintf(system_ini, sizeof system_ini, "%s/system.ini", argv[1]) >= (int)sizeof system_ini) {
        fputs(kUsage, stderr);
        return 2;
    }
    FILE* const probe = fopen(system_ini, "r");
    if (probe == NULL) {
        fprintf(stderr, "kd-dat-example: no database in %s; make one with kd-dat-create %s\n", argv[1], argv[1]);
        return EXIT_FAILURE;
    }
    fclose(probe);
    setenv("KD_DAT_SYSTEM_INI", system_ini, 1); /* before the first call */

    MUST(connect_db());
    MUST(beginTransaction(KD_READ_WRITE, 1));
    int16_t const device_id = set_up_recorder();
    store_recording(device_id);
    /* The commit comes before the search, so what is read back is the committed recording. */
    MUST(save_db(KD_COMMIT));

    RecordingRecord recording = find_recording(device_id);
    int const equal = read_samples(&recording);
    disconnect_db();
    return equal ? EXIT_SUCCESS : EXIT_FAILURE;
}
