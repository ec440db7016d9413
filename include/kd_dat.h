/* KD_DAT: the database module of a disturbance-recorder installation.
 *
 * A host calls connect_db, reads and writes, ends each unit of work with save_db, and calls disconnect_db. Nothing is
 * committed without save_db. The functions must be called from one thread at a time.
 *
 * - Records are packed and have the same layout in 32-bit and 64-bit programs.
 * - Texts are ISO-8859-1. An array holds the longest text and its NUL; trailing blanks are not stored.
 * - An optional reference to another row is 0 when there is none.
 * - A store updates the row of the record's key, or inserts it. Where an id of 0 asks for a new one, the new id is
 *   written into the record. Nested records are copies: a store never writes them.
 * - Whatever a load allocates belongs to the caller, who frees it with removeAll or the family's ...Contents function.
 * - A null pointer where a record is needed gives KD_WRONG_PARAMETER, or does nothing where there is no status.
 */
#ifndef KD_DAT_H
#define KD_DAT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results and flags ------------------------------------------------------------------------------------------ */

/** 0 for success, a count where the function says so, or one of the negative codes below. */
typedef int16_t KdStatus;

#define KD_OK 0
#define KD_SQL_ERROR (-1)
#define KD_WRONG_KEY (-2)
#define KD_NOT_A_PRIMARY_KEY (-3)
#define KD_NOT_FOUND (-4)
#define KD_WRONG_VERSION (-5)
#define KD_WRONG_PARAMETER (-6)
#define KD_OUT_OF_MEMORY (-7)
#define KD_DECOMPRESSION_FAILED (-8)
#define KD_DATABASE_BLOCKED (-10)
#define KD_SERVER_NOT_STARTED (-11)
#define KD_REPAIR_FAILED (-12)
#define KD_DATABASE_IN_USE (-13)

/** As the id of a device, group or region: find it by its name. As a record_id: find it by its identity. */
#define KD_LOOK_UP (-32768)

/* Each flag of a load or store asks for one part. A load hands its flags on to the loads of nested records. */
#define KD_ASSIGNMENT 0x1u            /**< substation and element of channels; the event of a recording */
#define KD_VALUES 0x2u                /**< samples, or the device-specific data of a device or DAU */
#define KD_TEXT 0x4u                  /**< a recording's text link and remark */
#define KD_CARD 0x8u                  /**< a port's card */
#define KD_PORT 0x10u                 /**< a connection's port */
#define KD_CONNECTION 0x20u           /**< the connection */
#define KD_REGION 0x40u               /**< a device's region */
#define KD_GATEWAY 0x4000u            /**< a device's gateway */
#define KD_DEVICE 0x8000u             /**< the device itself */
#define KD_COMPONENTS 0x10000u        /**< a balance unit's components */
#define KD_OUTPUT_DEVICE 0x20000u     /**< the output device itself */
#define KD_EVENT 0x40000u             /**< the event itself, or a recording's event summary */
#define KD_RECORDING 0x80000u         /**< the recording itself */
#define KD_CHANNELS 0x100000u         /**< the channel recordings, without their values */
#define KD_APPEND 0x200000u           /**< add the values behind those that are stored */
#define KD_CHANNEL_QUANTITY 0x400000u /**< an analog channel's phase, quantity and sigfreq */
#define KD_CHANNEL_SCALING 0x800000u  /**< an analog channel's chn_leg up to is_source_channel */
#define KD_CHANNEL_DISPLAY 0x1000000u /**< an analog channel's unit_input up to auto_prn */

/* device_type. Any other value is a device without a kind part. */
#define KD_KIND_BRANDOLIX 1
#define KD_KIND_PROTECTION 2
#define KD_KIND_GATEWAY 4
#define KD_KIND_BALANCE_UNIT 8
#define KD_KIND_QUALITY_RECORDER 16

/* element_type */
#define KD_BUSBAR 1
#define KD_FEEDER 2

/* recording_type */
#define KD_GROUP_RECORDING 1
#define KD_PROTECTION_RECORDING 2
#define KD_PLAIN_RECORDING 101

/* The arguments of beginTransaction and save_db. */
#define KD_READ_ONLY 1
#define KD_READ_WRITE 2
#define KD_ROLLBACK 0
#define KD_COMMIT 1

/* The tables of getNewId. */
#define KD_ID_TEXT 0x1u
#define KD_ID_USER 0x2u
#define KD_ID_CONNECTION 0x4u
#define KD_ID_MESSAGE_LIST 0x8u
#define KD_ID_REGION 0x10u
#define KD_ID_NETWORK 0x20u
#define KD_ID_GATEWAY 0x40u /**< a gateway is a device: the same as KD_ID_DEVICE */
#define KD_ID_DEVICE 0x80u
#define KD_ID_RECORDING 0x100u
#define KD_ID_SUBSTATION 0x200u
#define KD_ID_FEEDER 0x400u
#define KD_ID_BUSBAR 0x800u /**< from 32769 upwards */
#define KD_ID_LINE 0x1000u
#define KD_ID_OUTPUT_DEVICE 0x4000u
#define KD_ID_PATTERN 0x10000u
#define KD_ID_EVENT 0x20000u

/** Names a block of global memory; 0 is none. See GlobalAlloc. */
typedef uint32_t KdHandle;

/* ---- Records ---------------------------------------------------------------------------------------------------- */

#pragma pack(push, 1)

/** Says which rows a directory load delivers. Each load names the fields that it reads. */
typedef struct DirFilter {
    int16_t filter_region_id;
    int32_t filter_network_id;
    int32_t filter_substation_id;
    char filter_substation_name[33];
    int32_t filter_element_id;
    int32_t filter_element2_id;
    char filter_element_name[33];
    uint32_t filter_element_type_mask;
    char reserved1[2];
    int16_t filter_gateway_id;
    int16_t filter_device_id;
    int32_t filter_device_type_mask;
    int32_t filter_writer_mask;
    int16_t filter_group_id;
    int16_t filter_dau_id;
    int16_t filter_chn_id;
    int16_t filter_binary_index;
    char reserved2[2];
    int32_t filter_event_id;
    int32_t filter_record_id;
    int32_t filter_start_time; /**< first second of the window, since 1970 */
    int32_t filter_end_time;   /**< last second of the window */
    int32_t filter_nominal_voltage;
    int16_t filter_reason;
    int16_t filter_quantity;
} DirFilter;

/** An array of at most 32767 elements of one size. A load needs an empty one (initDir) with its filter set. */
typedef struct Dir {
    int16_t elementSize;
    int16_t count;
    KdHandle data;
    DirFilter filter;
} Dir;

typedef struct DatabaseInfo {
    char reserved1[4];
    int32_t freeDiskKb;  /**< in */
    int32_t maxSizeKb;   /**< in: the largest size that the database may reach */
    int16_t warningsOff; /**< in: non-zero suppresses `blocked` */
    char reserved2[8];
    int32_t sizeMode; /**< in and out: 1 for a fixed allocation, 2 for one that grows */
    int32_t usedKb;
    int32_t freeKb; /**< inside the allocation */
    int32_t allocatedKb;
    int32_t capacityKb;
    int32_t availableKb;
    int16_t availablePermille;
    int32_t blocked; /**< the database is to take no more recordings */
    int32_t nearlyFull;
    int32_t blockRequested; /**< in */
    int32_t serverBlocked;
    char reserved3[13];
} DatabaseInfo;

typedef struct UserRecord {
    int16_t user_id;
    char user_name[17];
    /** The password, zero-padded to 16 bytes, with KD_PASSWORD_CHARACTER replaced by KD_PASSWORD_SUBSTITUTE and each
     *  byte XORed with the low byte of random_no. This hides it from a glance and from nothing else. */
    uint8_t user_password[17];
    int16_t random_no;
    int16_t user_level;
    int16_t privilege;
} UserRecord;

#define KD_PASSWORD_CHARACTER '~'
#define KD_PASSWORD_SUBSTITUTE 0x01

typedef struct DevicePrivilegeRecord {
    int16_t privilege_id;
    int16_t user_id;
    int16_t device_id;
    int16_t group_id;
    int16_t privilege;
} DevicePrivilegeRecord;

typedef struct AnalogChannelRecord {
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    char chn_leg[33];
    char chn_short[33];
    float skew;
    char unit[9];
    float max_value;
    float min_value;
    float scale_factor;
    int16_t physical_chn_nr;   /**< 0 for a virtual (computed) channel */
    int16_t channel_group_nr;  /**< 1 for the inputs 1 to 3, 2 for 5 to 7 */
    int16_t is_source_channel; /**< the measured channel of its input; the others derive from it */
    char unit_input[9];
    float max_value_input;
    float min_value_input;
    float max_value_transformer;
    float min_value_transformer;
    float position_time_axis;
    float amplification;
    int16_t color_nr;
    int16_t auto_prn;
    int32_t substation_id;
    int32_t element_id;
    int16_t phase;
    int16_t quantity;
    int16_t sigfreq;
    char reserved[2];
} AnalogChannelRecord;

/** A group of eight binary signals. */
typedef struct BinaryChannelRecord {
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    char legend_grp[33];
    char text_grp[33];
    char legend_chn[8][33]; /**< 16 characters of each are stored */
    char text_chn[8][17];   /**< 8 characters of each are stored */
    int16_t color_grp;      /**< 0 to 9 */
    int8_t color_chn[8];    /**< 0 to 9 */
    char vdew_ftype[17];
    char vdew_infnr[17];
    int16_t auto_prn;
    char reserved[2];
} BinaryChannelRecord;

/** The trigger settings of an analog channel. */
typedef struct AnselRecord {
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    int16_t smax;
    int16_t smin;
    int32_t p_sperr;
    int16_t steigpos;
    int16_t steigneg;
    int32_t filtertime;
} AnselRecord;

/** The trigger settings of a binary channel, one value (-129 to 126) for each of its signals. */
typedef struct BinselRecord {
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    int16_t regist[8];
    int16_t contact[8];
    int16_t osc_trig[8];
    int16_t p_sperr[8];
    int16_t function[8];
} BinselRecord;

typedef struct StartselRecord {
    int16_t device_id;
    int16_t sel_id; /**< 1 to 32 */
    int16_t chn_id;
    int16_t type_nr;
    int16_t smax;
    int16_t smin;
    int16_t osc_trig;
    int16_t steigpos;
    int16_t steigneg;
    int16_t freq_mr_nr;
} StartselRecord;

/** A daily window of automatic operation. */
typedef struct AutoTimeRecord {
    int16_t auto_t_id; /**< 1 to 999 */
    char start_t[6];
    char end_t[6];
} AutoTimeRecord;

typedef struct CardRecord {
    int16_t card_id; /**< 1 to 99 */
    char reserved[2];
    char card_name[11];
    int32_t card_adr;
    int16_t type_nr;
    int16_t int_ctltyp;
    int16_t int_ctladr;
    int16_t int_nr;
    int16_t chip_nr;
    int16_t state_wto8;
    int16_t active;
    int16_t usart;
    int16_t status_adr;
} CardRecord;

typedef struct PortRecord {
    int16_t port_id;
    int32_t card_id;
    CardRecord card;
    char ch_name[11];
    int16_t ch_adr;
    int16_t modem_type;
    int16_t modem_prot;
    int16_t handshake;
    int32_t baudrate;
    int16_t datenbits;
    int16_t stopbits;
    int16_t paritaet;
    int16_t pc_port;
    int16_t x25_exist;
} PortRecord;

typedef struct RegionRecord {
    int16_t region_id;
    char region_name[33];
} RegionRecord;

typedef struct BalanceUnitComponentRecord {
    int16_t device_id;
    int32_t element_id;
    int16_t addition_factor;
    int16_t include_voltage;
    int16_t include_frequency;
    int16_t include_power_factor;
} BalanceUnitComponentRecord;

typedef struct ConnectionRecord {
    int16_t connection_id;
    int16_t port_id;
    PortRecord port;
    int16_t trans_type;
    int16_t handshake;
    int32_t baudrate;
    int16_t datenbits;
    int16_t stopbits;
    int16_t parity;
    int16_t modem_type;
    int16_t modem_prot;
    char address[129];
    int16_t v24_network;
    char v24_network_adr[65];
} ConnectionRecord;

/** The short form of a device through which other devices are reached. */
typedef struct GatewayRecord {
    int16_t device_id;
    char device_name[33];
    int16_t gateway_type;
    int32_t fw_version;
    int32_t device_address;
    char control_type[33];
    int16_t region_id;
    RegionRecord region;
    int16_t connection_id;
    ConnectionRecord connection;
    int16_t transmission_mode;
    int16_t timeout_std;
    int16_t timeout_long;
    int32_t message_list_id;
    int32_t log_list_id;
} GatewayRecord;

typedef struct GatewayPart {
    int16_t gateway_type;
    char control_type[33];
} GatewayPart;

typedef struct QualityRecorderPart {
    int16_t recorder_type;
    int32_t mv_start_time;
    int32_t mv_len;
    int32_t mv_writer;
    int32_t er_end_time;
    int16_t er_last_status_valid;
    int32_t er_last_status1;
    int32_t er_last_status2;
    int32_t er_last_status3;
    int32_t er_last_status4;
    KdHandle hSpecificDevice; /**< freed by the caller with GlobalFree */
    int32_t specificDeviceSize;
} QualityRecorderPart;

typedef struct BrandolixPart {
    int16_t brandolix_type;
    char device_par_id[33];
    int16_t blocksize;
    int16_t ze_dau_anz;
    int16_t printer;
    char summertime[7];
    char wintertime[7];
    int16_t mode_op;
    int16_t synchron;
    int16_t prn_comp;
    int16_t prn_lines;
    char language[3];
    char phone_no[21];
} BrandolixPart;

typedef struct ProtectionDevicePart {
    int16_t function_type;
    char protection_type[33];
    int16_t protection_level;
    int16_t scaling_mode;
} ProtectionDevicePart;

/** The member in use follows device_type. */
typedef union DeviceKindPart {
    Dir components; /**< of BalanceUnitComponentRecord; freed by the caller with removeAll */
    GatewayPart gateway;
    QualityRecorderPart quality_recorder;
    BrandolixPart brandolix;
    ProtectionDevicePart protection_device;
} DeviceKindPart;

typedef struct DeviceRecord {
    int16_t device_id;
    char device_name[33];
    int32_t device_type;
    char label[65];
    char manufacturer[33];
    int32_t fw_version;
    int32_t device_address;
    int16_t region_id;
    RegionRecord region;
    int16_t gateway_id;
    GatewayRecord gateway;
    int16_t device_id_gateway; /**< the device's number at its gateway */
    int32_t substation_id;
    char substation_name[33]; /**< loaded only, like the busbar and the element's name */
    int32_t busbar_id;
    char busbar_name[33];
    int32_t element_id;
    char element_name[33];
    int16_t connection_id;
    ConnectionRecord connection;
    int16_t transmission_mode;
    char password[33]; /**< clear text */
    int16_t timeout_std;
    int16_t timeout_long;
    int16_t nominal_frequency;
    int32_t nominal_voltage;
    int16_t request_mode;
    int32_t request_step;
    int32_t automatic_mode;
    int32_t automatic_mode2;
    int16_t recs_per_cycle;
    char time_rec_dir[33];
    int16_t diag_mode;
    int32_t diag_interval;
    char diag_starttime[20];
    char diag_lastfaulttime[20];
    double export_scanfreq;
    DeviceKindPart kind;
    int32_t message_list_id;
    int32_t log_list_id;
    int16_t selection_mark; /**< written into the source of a filter: 0 selected, 1 not */
} DeviceRecord;

/** A data-acquisition unit. */
typedef struct DauRecord {
    int16_t device_id;
    int16_t dau_id;
    int16_t group_id; /**< 0 for none */
    char dau_name[33];
    int16_t type_nr;
    int16_t fw_version;
    int16_t mode_op;
    int32_t p_sperr;
    int16_t scanfreq;
    int16_t voltage_dau_ref;
    int16_t wiring_type1;
    int16_t wiring_type2;
    int32_t substation_id; /**< with element_id: what the DAU's analog channels have in common */
    int32_t element_id;
    KdHandle hSpecificDau; /**< freed by the caller with GlobalFree */
    int32_t specificDauSize;
    int16_t selection_mark;
} DauRecord;

typedef struct GroupRecord {
    int16_t device_id;
    int16_t group_id; /**< 1 to 15 */
    char group_name[33];
    int32_t nominal_voltage;
    int32_t sfreq_par;
    int32_t lmax;
    int32_t lmin;
    int32_t lflanke;
    int16_t hist_par;
    int32_t substation_id; /**< with element_id: what the group's analog channels have in common */
    int32_t element_id;
    int16_t selection_mark;
} GroupRecord;

/** The follow-up trigger matrix of a device's groups. */
typedef struct TriggerMatrixRecord {
    int16_t device_id;
    int16_t cells[15][15];
} TriggerMatrixRecord;

typedef struct OutputDeviceRecord {
    int16_t output_device_id;
    char output_device_name[33];
    int32_t output_device_type;
    char windows_name[65];
    int16_t connection_id;
    ConnectionRecord connection;
} OutputDeviceRecord;

typedef struct DeviceOutputRecord {
    int16_t output_id;
    int16_t output_device_id;
    OutputDeviceRecord output_device;
    int16_t device_id;
    int16_t group_id;
    int16_t global_output;
    int32_t contents;
    int32_t format;
    int16_t extentX;
    int16_t extentY;
    int16_t representation;
} DeviceOutputRecord;

typedef struct StatisticPatternRecord {
    int16_t pattern_id;
    char pattern_name[33];
    char ref_norm[33];
    char q_profile[33];
    char report_template[33];
    int32_t start_time;
    int32_t time_int;
} StatisticPatternRecord;

typedef struct FeederPatternRecord {
    int16_t pattern_id;
    StatisticPatternRecord statistic_pattern;
    int32_t feeder_id;
    char time_statistic[33];
} FeederPatternRecord;

typedef struct PatternOutputRecord {
    int16_t pattern_id;
    int16_t output_device_id;
    OutputDeviceRecord output_device;
} PatternOutputRecord;

/** The result of one fault analysis. */
typedef struct EventRecord {
    int32_t event_id;
    char reserved[24];
    int32_t time_sec;
    float time_microsec;
    float initiating_time;
    float final_time;
    float duration;
    char tefl_type_short[17];
    char tefl_type_translated[33];
    float fault_distance;
    float fault_distance_percent;
    float fault_resistance;
    float fault_reactance;
    float fault_current;
    float fault_loc_quality;
    float line_length;
    float residual_cost_db;
    char line_name[33];
    char from_station_name[33];
    char faulted_element_name[33];
    char fault_loc_algorithm[33];
    char conclusion[64];
    int32_t full_text_id;
    int32_t xml_text_id;
    int32_t xml_ref_text_id;
    Dir recordings; /**< of RecordingRecord; freed by deleteEventContents */
    int16_t selection_mark;
} EventRecord;

typedef struct TextRecord {
    int32_t text_id;
    KdHandle hText;
    int32_t text_len; /**< without the NUL that loadText adds */
} TextRecord;

typedef struct MessageListRecord {
    int32_t message_list_id;
    int32_t length;
    KdHandle hMessageList;
} MessageListRecord;

/** One transfer of a recording. */
typedef struct EvtHistRecord {
    int32_t record_id;
    char mom_trans[24]; /**< DD.MM.YYYY hh:mm:ss */
    char pc_name[33];
    char user_name[33];
} EvtHistRecord;

typedef struct BalanceComponentRecord {
    int32_t record_id;
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    int32_t time_sec;
    int16_t time_msec;
} BalanceComponentRecord;

typedef struct NetworkRecord {
    int32_t network_id;
    char network_name[33];
    int32_t nominal_voltage;
    float operating_voltage;
    int16_t nominal_frequency;
    int16_t grounding_mode;
} NetworkRecord;

typedef struct SubstationRecord {
    int32_t substation_id;
    char substation_name[33];
    char latitude[11];
    char longitude[11];
    int32_t text_id;
} SubstationRecord;

/** A busbar or a feeder. */
typedef struct SubstationElementRecord {
    int32_t element_id;
    char element_name[33];
    int32_t element_type;
    int32_t substation_id;
    int32_t network_id;
    int32_t busbar_id; /**< of a feeder */
    int16_t tefl_device_id;
    int16_t feeder_type;
    float nominal_current;
    float maximum_current;
    int16_t ct_starpoint;
    int16_t auto_reclosing;
} SubstationElementRecord;

typedef struct FeederRecord {
    NetworkRecord network;
    SubstationRecord substation;    /**< without its text_id */
    SubstationElementRecord busbar; /**< only its ids, its name and tefl_device_id */
    SubstationElementRecord feeder;
} FeederRecord;

typedef struct LineRecord {
    int32_t line_id;
    int32_t network_id;
    char line_name[33];
    float line_length; /**< the sum of the sections' lengths */
    int32_t left_feeder_id;
    int32_t right_feeder_id;
    char left_feeder_name[33]; /**< the four names are loaded only */
    char left_substation_name[33];
    char right_feeder_name[33];
    char right_substation_name[33];
    int16_t line_mark; /**< 0 or 1; kept in bit 15 of the sections' input_mode */
    char reserved[2];
} LineRecord;

/** A section of a line, with its zero-, positive- and negative-sequence data. */
typedef struct SectionRecord {
    int32_t line_id;
    int16_t ordinal;
    char section_name[33];
    int16_t section_type;
    int16_t modal_transformation;
    float length;
    float r0, r1, r2;
    float l0, l1, l2;
    float g0, g1, g2;
    float c0, c1, c2;
    int16_t input_mode;
    char reserved[2];
} SectionRecord;

/** The main results of the event that a recording belongs to. */
typedef struct EventSummary {
    int32_t event_id;
    float fault_distance;
    float fault_resistance;
    float fault_reactance;
    float fault_current;
    char tefl_type_translated[33];
    char conclusion[64];
    int32_t full_text_id;
    int32_t xml_text_id;
} EventSummary;

typedef struct GroupRecordingPart {
    int16_t group_id;
    int16_t dau_id;
    int16_t chn_id;
    int16_t binary_index;
    char group_name[33];
    int16_t hist_par;
    char dau_name[33];
    char chn_leg[33];
    char chn_short[33];
} GroupRecordingPart;

typedef struct ProtectionRecordingPart {
    int32_t record_no; /**< the recorder's own number */
    int32_t message_list_id;
} ProtectionRecordingPart;

/** The member in use follows recording_type. */
typedef union RecordingTypePart {
    GroupRecordingPart group;
    ProtectionRecordingPart protection;
} RecordingTypePart;

/** One disturbance record. Its identity is its time, device_id, mv_writer, reason and (for type 1) group_id. */
typedef struct RecordingRecord {
    int32_t record_id;
    char time[24]; /**< the trigger time, DD.MM.YYYY hh:mm:ss,mmm; a store derives time_sec and time_msec from it,
                    *   and refuses a text that is neither empty nor this (see storeRecording) */
    int32_t time_sec;
    int16_t time_msec;
    int32_t end_time_sec;
    int16_t end_time_msec;
    int32_t start_time_sec;
    int16_t start_time_msec;
    double duration; /**< seconds; loaded only */
    int16_t device_id;
    int32_t mv_writer;
    int16_t reason;
    int32_t info_level;
    int32_t text_id;
    char remark[33]; /**< the beginning of that text */
    int32_t nominal_voltage;
    char substation_name[33];
    char element_name[33];
    int32_t event_id;
    int16_t synchronized;
    int32_t storage_time_sec;
    EventSummary event;
    int32_t recording_type;
    RecordingTypePart type;
    int16_t nCountAnalog;
    KdHandle hAnalogChannelRecordings; /**< AnalogChannelRecordingRecord[nCountAnalog] */
    int16_t nCountBinary;
    KdHandle hBinaryChannelRecordings; /**< BinaryChannelRecordingRecord[nCountBinary] */
    char reserved[2];
} RecordingRecord;

/** What a recording holds of one analog channel. The fields up to value_type are its key. */
typedef struct AnalogChannelRecordingRecord {
    int32_t record_id;
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    double start_time;  /**< seconds since 1970 */
    int16_t value_type; /**< 1 to 9 */
    int16_t source_chn_id;
    double end_time;
    int16_t value_structure; /**< 1: 16-bit samples, whose times storeRecording works out */
    char channel_name[33];
    char channel_label[33];
    int32_t history;           /**< samples before the trigger */
    double scanning_frequency; /**< millihertz */
    float skew;
    char unit[9];
    int32_t resolution;
    float transformation_ratio;
    float max_value;
    float min_value;
    float scale_factor;
    float max_value_transformer;
    float min_value_transformer;
    float position_time_axis;
    float amplification;
    int16_t color;
    int16_t display;
    int16_t phase;
    int16_t quantity; /**< 0 or more */
    float signal_frequency;
    int16_t physical_chn_nr;
    int16_t channel_group_nr;
    int16_t voltage_dau_ref;
    int16_t wiring_type;
    int16_t dau_type;
    int32_t mv_writer;
    int32_t values_len; /**< bytes */
    int16_t comp_mode;  /**< 1: hValues holds the plain length (32 bits, little-endian) and a zlib stream */
    KdHandle hValues;
    char reserved[2];
} AnalogChannelRecordingRecord;

/** What a recording holds of eight binary signals: a list of events, timed from the trigger. */
typedef struct BinaryChannelRecordingRecord {
    int32_t record_id;
    int16_t device_id;
    int16_t dau_id;
    int16_t chn_id;
    double start_time; /**< worked out by the store */
    char channel_name[33];
    char binary_names[8][33];
    char vdew_ftype[17];
    char vdew_infnr[17];
    int32_t history;
    double scanning_frequency;
    int16_t quantity; /**< negative */
    /** 400: an event is 12 bytes and begins with 32-bit seconds and 32-bit nanoseconds.
     *  Otherwise it is 7 bytes and begins with 32-bit milliseconds and 16-bit microseconds. */
    int16_t value_structure;
    int16_t color;
    int8_t binary_colors[8]; /**< 0 to 9 */
    int16_t display;
    int32_t values_len;
    KdHandle hValues;
} BinaryChannelRecordingRecord;

/** The recordings around one moment. */
typedef struct RecordingSetRecord {
    KdHandle hDevices; /**< int32_t[nCountDevices], the caller's; 0 for all devices */
    int16_t nCountDevices;
    uint32_t writerMask;  /**< 0 for all; applies only together with a device list */
    char time[24];        /**< DD.MM.YYYY hh:mm:ss,mmm */
    int16_t interval;     /**< seconds to either side */
    KdHandle hRecordings; /**< RecordingRecord[nCountRecordings] */
    int16_t nCountRecordings;
} RecordingSetRecord;

#pragma pack(pop)

#ifdef __cplusplus
#define KD_LAYOUT(condition) static_assert(condition, #condition)
#else
#define KD_LAYOUT(condition) _Static_assert(condition, #condition)
#endif
KD_LAYOUT(sizeof(DirFilter) == 136);
KD_LAYOUT(offsetof(DirFilter, filter_element_id) == 43);
KD_LAYOUT(offsetof(DirFilter, filter_device_id) == 92);
KD_LAYOUT(offsetof(DirFilter, filter_start_time) == 120);
KD_LAYOUT(sizeof(Dir) == 144);
KD_LAYOUT(sizeof(DatabaseInfo) == 77);
KD_LAYOUT(offsetof(DatabaseInfo, sizeMode) == 22);
KD_LAYOUT(offsetof(DatabaseInfo, blocked) == 48);
KD_LAYOUT(sizeof(UserRecord) == 42);
KD_LAYOUT(sizeof(DevicePrivilegeRecord) == 10);
KD_LAYOUT(sizeof(AnalogChannelRecord) == 156);
KD_LAYOUT(sizeof(BinaryChannelRecord) == 520);
KD_LAYOUT(sizeof(AnselRecord) == 22);
KD_LAYOUT(sizeof(BinselRecord) == 86);
KD_LAYOUT(sizeof(StartselRecord) == 20);
KD_LAYOUT(sizeof(AutoTimeRecord) == 14);
KD_LAYOUT(sizeof(CardRecord) == 37);
KD_LAYOUT(sizeof(PortRecord) == 76);
KD_LAYOUT(sizeof(RegionRecord) == 35);
KD_LAYOUT(sizeof(BalanceUnitComponentRecord) == 14);
KD_LAYOUT(sizeof(ConnectionRecord) == 294);
KD_LAYOUT(sizeof(GatewayRecord) == 425);
KD_LAYOUT(sizeof(DeviceKindPart) == 144);
KD_LAYOUT(sizeof(DeviceRecord) == 1320);
KD_LAYOUT(sizeof(DauRecord) == 75);
KD_LAYOUT(sizeof(GroupRecord) == 69);
KD_LAYOUT(sizeof(TriggerMatrixRecord) == 452);
KD_LAYOUT(sizeof(OutputDeviceRecord) == 400);
KD_LAYOUT(sizeof(DeviceOutputRecord) == 424);
KD_LAYOUT(sizeof(StatisticPatternRecord) == 142);
KD_LAYOUT(sizeof(FeederPatternRecord) == 181);
KD_LAYOUT(sizeof(PatternOutputRecord) == 404);
KD_LAYOUT(sizeof(EventRecord) == 484);
KD_LAYOUT(sizeof(TextRecord) == 12);
KD_LAYOUT(sizeof(MessageListRecord) == 12);
KD_LAYOUT(sizeof(EvtHistRecord) == 94);
KD_LAYOUT(sizeof(BalanceComponentRecord) == 16);
KD_LAYOUT(sizeof(NetworkRecord) == 49);
KD_LAYOUT(sizeof(SubstationRecord) == 63);
KD_LAYOUT(sizeof(SubstationElementRecord) == 69);
KD_LAYOUT(sizeof(FeederRecord) == 250);
KD_LAYOUT(sizeof(LineRecord) == 189);
KD_LAYOUT(sizeof(SectionRecord) == 99);
KD_LAYOUT(sizeof(RecordingTypePart) == 142);
KD_LAYOUT(sizeof(RecordingRecord) == 468);
KD_LAYOUT(sizeof(AnalogChannelRecordingRecord) == 197);
KD_LAYOUT(sizeof(BinaryChannelRecordingRecord) == 385);
KD_LAYOUT(sizeof(RecordingSetRecord) == 42);
#undef KD_LAYOUT

#pragma GCC visibility push(default)

/* ---- Global memory: every block is movable and zero-filled, whatever the flags ---------------------------------- */

/** Gives 0 when there is no memory. A size of 0 gives a valid, empty block. */
KdHandle GlobalAlloc(uint32_t flags, uint32_t size);
/** The block's address, valid until it is resized or freed; null for an unknown handle. */
void* GlobalLock(KdHandle handle);
/** Non-zero while the block is still locked. */
int32_t GlobalUnlock(KdHandle handle);
/** Gives the handle, or 0 with the block left as it was. */
KdHandle GlobalReAlloc(KdHandle handle, uint32_t size, uint32_t flags);
uint32_t GlobalSize(KdHandle handle);
/** Gives 0, or the handle when it names no block. */
KdHandle GlobalFree(KdHandle handle);

/* ---- Connection, transactions and administration ---------------------------------------------------------------- */

/** A database on a medium mounted read-only is opened for reading; every write to it gives KD_SQL_ERROR. The clients
    count themselves in and out by turns, in KADEL.lck beside the settings: KD_DATABASE_IN_USE when another client
    has kept its turn for 10 s, or another program the system INI file locked while the folder of the settings is not
    yet known, which standard error says with the file. Without KD_DAT_SYSTEM_INI it gives
    KD_SQL_ERROR, and the module writes no file. */
KdStatus connect_db(void);
/** With a non-zero flag an irregular end of an earlier client always leads to a check and repair of the database. */
KdStatus connect_db_ex(int16_t flag);
/** Rolls back what is not committed. It counts the client out even when another client keeps its turn. */
KdStatus disconnect_db(void);
/** Operation 2 reaches the server and creates the task, 3 ends its use. connect_db and disconnect_db do both. */
KdStatus adminServer(int16_t operation, int16_t unused);
/** The procedure of the information window. It handles nothing. */
int32_t InfoDialogProc(void* window, uint32_t message, uintptr_t first, intptr_t second);

/** Sets the access (1 read only, 2 or 3 read and write) and the isolation level (0 to 3) until the next save_db. At the
    levels 2 and 3 the reads share one snapshot, which keeps the writers' log from shrinking while it lasts; one older
    than the setting LongestReadTransaction fails every statement with KD_SQL_ERROR until save_db. */
KdStatus beginTransaction(int16_t access, int16_t isolation_level);
/** KD_COMMIT or KD_ROLLBACK. A commit is on the disk, in the file that the database's path names or in its log, when
    this gives KD_OK. After a call that failed once it had changed rows, such as a storeRecording whose channel was
    refused, a commit stores nothing of the transaction: it rolls it back and gives KD_SQL_ERROR.

    The database file, its log (...-wal) and the log's index (...-shm) must not be removed, renamed, replaced or copied
    over while a client is connected: the connected clients keep the files that they opened and those that connect
    later open others, so acknowledged commits can be lost and the database left unreadable. A client looks at its
    files at the first write of a transaction and before and after each commit. A file gone before the commit fails
    it, and it is rolled back; a log or index gone once the log was synced leaves the commit stored, copied into the
    database file, and KD_OK, and the next call fails. Either way every later call of the connection that reads or
    writes gives KD_SQL_ERROR ("... was removed or replaced while the database was open, ...: connect again") until
    connect_db. A database file gone while the commit ran takes the commit with it (KD_SQL_ERROR), and so may a log
    whose commit cannot be copied ("... it may be lost"). */
KdStatus save_db(int16_t mode);
/** Whether beginTransaction was given an odd access code since the last save_db. */
int16_t IsWriteTransactionOpen(void);
/** Gives free pages back to the disk and deletes the events that no recording refers to. It commits by itself. */
KdStatus optimizeDatabase(void);

int16_t isTaskCollector(void);
/** The major version of the SQL client, 3 or 4. */
int16_t GetQBVersion(void);
void GetSchemaPath(char* buffer, int16_t size);
int32_t GetSchemaFolderSize(void);
void getDriveInfo(char const* path, int32_t* total_kb, int32_t* free_kb);
KdStatus checkFreeDiskSpace(void);
/** No statistics are collected, so the record comes back zeroed. */
KdStatus getDatabaseInfo(DatabaseInfo* info);
int16_t isEnoughDiskSpace(void);
int16_t isDatabaseBlocked(void);
KdStatus GetQbV4DatabaseInfo(DatabaseInfo* info);
KdStatus GetQbV3DatabaseInfo(DatabaseInfo* info);

/* ---- Dir: 1 for success, 0 for a refusal that leaves the Dir as it was ------------------------------------------ */

/** Empties the header, filter included, and frees nothing. */
void initDir(Dir* dir);
/** Gives an empty Dir `count` zeroed elements. */
int16_t setSize(Dir* dir, int16_t element_size, int16_t count);
int16_t getSize(Dir const* dir);
int16_t getSizeOfElement(Dir const* dir);
int16_t getAt(Dir const* dir, int16_t index, void* destination);
int16_t setAt(Dir* dir, int16_t index, void const* source);
int16_t addAtEnd(Dir* dir, void const* source);
int16_t insertAt(Dir* dir, int16_t index, void const* source);
int16_t insertDirAt(Dir* dir, int16_t index, Dir const* source);
int16_t removeAt(Dir* dir, int16_t index);
/** Frees the elements, though not what they hold, and empties the header. */
void removeAll(Dir* dir);
/** Copies `count` elements from `index` on into a target that is fresh from initDir. */
int16_t extractDir(Dir* target, Dir const* source, int16_t index, int16_t count);
/** Locks the elements and gives their address. */
void* getBuffer(Dir* dir);
void releaseBuffer(Dir* dir);

/* ---- Utilities -------------------------------------------------------------------------------------------------- */

/** Writes a line of the module's trace. The format knows c, d, i, u, x, X, p and s; "%ld" takes 32 bits. */
void trace(char const* format, ...);
/** The next free id of one KD_ID_... table, or -1. No other process can take it before the next save_db. */
int32_t getNewId(uint32_t table);
/** Mode 2 turns every leading `character` into '0'; mode 3 removes every trailing one. */
void strcut(char* text, char character, int16_t mode);
/** Copies into `size` bytes, terminated and without trailing blanks. */
void strncpycut(char* destination, char const* source, int16_t size);
/** Seconds since 1970 of DD.MM.YYYY hh:mm:ss in the zone EST5EDT, or the current time when the text is none. */
int32_t stringToUnix(char const* text);
/** The reverse, into at least 20 bytes. Gives the text's length. */
int16_t unixToString(int32_t seconds, char* buffer);
/** The phases of a fault-type bit set, such as "L1-L2,L1-N". Gives the buffer. */
char* getOldFaultTypeString(uint32_t bits, char* buffer, int16_t size);

/* ---- Users: privileges are only stored here, and it is the host that enforces them ------------------------------ */

KdStatus countUser(void);
/** By user_name. */
KdStatus getUser(UserRecord* user);
/** Gives the number of users, which may exceed the number copied. */
KdStatus getAllUser(UserRecord* users, int16_t capacity);
KdStatus setUser(UserRecord* user);
KdStatus delUser(char const* user_name);
/** 1 for the master password, else the user_level of the first user with this password, else 0. */
int16_t checkPassword(char const* password);
KdStatus loadDevicePrivilegeDir(Dir* dir, uint32_t unused);
/** Replaces the whole table. */
KdStatus storeDevicePrivilegeDir(Dir const* dir, uint32_t unused);

/* ---- Channels. Filter: filter_device_id and, with it, filter_dau_id; below 1 is any ----------------------------- */

KdStatus loadAnalogChannelDir(Dir* dir, uint32_t unused);
KdStatus filterAnalogChannelDir(Dir const* sorted_source, Dir* target);
int16_t compareAnalogChannels(AnalogChannelRecord const* a, AnalogChannelRecord const* b);
/** By key or, with a device_id below 1, by substation_id, element_id, quantity and phase. */
KdStatus loadAnalogChannel(AnalogChannelRecord* channel, uint32_t unused);
/** Stores the fields of KD_ASSIGNMENT and the KD_CHANNEL_... flags given. The others come back as they are stored. */
KdStatus storeAnalogChannel(AnalogChannelRecord* channel, uint32_t flags);
/** Assigns the channel, and with a source channel those that derive from it, to its substation and element. */
KdStatus storeAnalogChannelAssignment(AnalogChannelRecord* channel);
KdStatus deleteAnalogChannel(int16_t device_id, int16_t dau_id, int16_t chn_id);
/** Fills the record from the VDEW catalogue, for the type given or (null) that of its protection device. A catalogue
    that another program keeps locked for 10 s gives KD_DATABASE_IN_USE, here and at loadVDEWBinaryChannel. */
KdStatus loadVDEWAnalogChannel(AnalogChannelRecord* channel, char const* protection_type);
KdStatus getKanal(AnalogChannelRecord* channel);
KdStatus delKanal(int16_t device_id, int16_t dau_id, int16_t chn_id);
/** A dau_id of -2 counts over the whole device, here and in the other counts of channels and selectors. */
KdStatus countKanal(int16_t device_id, int16_t dau_id);
/** The first element's device_id and dau_id are the filter. Gives the number copied. */
KdStatus getAllKanal(AnalogChannelRecord* channels, int16_t capacity);

KdStatus loadBinaryChannelDir(Dir* dir, uint32_t unused);
KdStatus filterBinaryChannelDir(Dir const* sorted_source, Dir* target);
int16_t compareBinaryChannels(BinaryChannelRecord const* a, BinaryChannelRecord const* b);
KdStatus loadBinaryChannel(BinaryChannelRecord* channel, uint32_t unused);
KdStatus storeBinaryChannel(BinaryChannelRecord const* channel, uint32_t unused);
KdStatus deleteBinaryChannel(int16_t device_id, int16_t dau_id, int16_t chn_id);
/** On entry the first bytes of a signal's name and text are its VDEW function type and information number. */
KdStatus loadVDEWBinaryChannel(BinaryChannelRecord* channel);
KdStatus countBingroup(int16_t device_id, int16_t dau_id);
KdStatus getAllBingroup(BinaryChannelRecord* channels, int16_t capacity);
KdStatus getBingroup(BinaryChannelRecord* channel);
/** KD_OK or KD_NOT_FOUND. */
KdStatus isBingroup(int16_t device_id, int16_t dau_id, int16_t chn_id);
KdStatus setBingroup(BinaryChannelRecord const* channel);
KdStatus delBingroup(int16_t device_id, int16_t dau_id, int16_t chn_id);

/* ---- Trigger selectors and small tables ------------------------------------------------------------------------- */

KdStatus countAnsel(int16_t device_id, int16_t dau_id);
KdStatus getAnsel(AnselRecord* selector);
/** Of the first element's device and (unless negative) DAU. Gives the number copied. */
KdStatus getAllAnsel(AnselRecord* selectors, int16_t capacity);
KdStatus setAnsel(AnselRecord const* selector);

KdStatus countBinsel(int16_t device_id, int16_t dau_id);
KdStatus getBinsel(BinselRecord* selector);
KdStatus getAllBinsel(BinselRecord* selectors, int16_t capacity);
KdStatus setBinsel(BinselRecord const* selector);

KdStatus countStartsel(int16_t device_id);
KdStatus getStartsel(StartselRecord* selector);
/** Of the first element's device. Gives the number of rows, which may exceed the number copied. */
KdStatus getAllStartsel(StartselRecord* selectors, int16_t capacity);
KdStatus setStartsel(StartselRecord const* selector);
/** With both sel_id and chn_id negative: all of the device. */
KdStatus delStartsel(int16_t device_id, int16_t sel_id, int16_t chn_id);

KdStatus countAutoTime(void);
KdStatus getAutoTime(AutoTimeRecord* window);
/** Gives the number of rows, which may exceed the number copied. */
KdStatus getAllAutoTime(AutoTimeRecord* windows, int16_t capacity);
KdStatus setAutoTime(AutoTimeRecord const* window);

KdStatus getCard(CardRecord* card);
/** KD_OK or KD_NOT_FOUND. */
KdStatus isCard(int16_t card_id);
KdStatus setCard(CardRecord const* card);

/** Mode -1 counts all ports, -2 those of active cards. */
KdStatus countPort(int16_t mode);
/** Flags: KD_CARD. */
KdStatus getPort(PortRecord* port, uint32_t flags);
/** The first element's card_id is the mode. Gives the number of rows, which may exceed the number copied. */
KdStatus getAllPort(PortRecord* ports, int16_t capacity);
KdStatus setPort(PortRecord const* port);

KdStatus countRegion(void);
KdStatus getRegion(RegionRecord* region);
/** Gives the number copied. A capacity of -1 drops the copy in memory; 0 gives its size, or -1 when there is none. */
KdStatus getAllRegion(RegionRecord* regions, int16_t capacity);
KdStatus setRegion(RegionRecord* region);
KdStatus delRegion(int16_t region_id);

/** Filter: filter_device_id, filter_element_id; below 1 is any. */
KdStatus loadComponentDir(Dir* dir, uint32_t unused);
/** Replaces the components of the balance unit filter_device_id. */
KdStatus storeComponentDir(Dir const* dir, uint32_t unused);

/* ---- Devices, gateways, data-acquisition units and groups ------------------------------------------------------- */

/** Flags: KD_DEVICE, KD_ASSIGNMENT, KD_REGION, KD_GATEWAY, KD_CONNECTION, KD_COMPONENTS, KD_VALUES. */
KdStatus loadDevice(DeviceRecord* device, uint32_t flags);
/** Flags: KD_ASSIGNMENT, KD_COMPONENTS, KD_VALUES. */
KdStatus storeDevice(DeviceRecord* device, uint32_t flags);
/** Deletes the device with all its configuration. Its recordings stay. */
KdStatus deleteDevice(int16_t device_id);
/** Deletes the device's trigger matrix, groups and DAUs, with their channels and selectors. */
KdStatus deleteParametrisation(int16_t device_id);
/** By name. Filter: filter_device_type_mask (0 selects nothing), filter_gateway_id (below 1 is any). */
KdStatus loadDeviceDir(Dir* dir, uint32_t flags);
KdStatus filterDeviceDir(Dir* source, Dir* target);
/** Does not free hSpecificDevice and components of the elements. */
KdStatus deleteDeviceDirContents(Dir* dir);

KdStatus loadGateway(GatewayRecord* gateway, uint32_t flags);
/** Blanks the columns of the device that a GatewayRecord lacks. */
KdStatus storeGateway(GatewayRecord* gateway, uint32_t unused);
KdStatus deleteGateway(int16_t device_id);
/** Filter: filter_region_id; below 1 is any. */
KdStatus loadGatewayDir(Dir* dir, uint32_t flags);
KdStatus filterGatewayDir(Dir* devices, Dir* target);

/** Flags of the load and the store: KD_ASSIGNMENT, KD_VALUES. */
KdStatus loadDau(DauRecord* dau, uint32_t flags);
/** Type 2 loses its analog channels; the types 1, 4 and 5 lose the binary channels 1 to 4. */
KdStatus storeDau(DauRecord const* dau, uint32_t flags);
KdStatus deleteDau(int16_t device_id, int16_t dau_id);
/** Filter: filter_device_id, filter_group_id; only a negative value is any. */
KdStatus loadDauDir(Dir* dir, uint32_t unused);
KdStatus filterDauDir(Dir* source, Dir* target);
int16_t compareDaus(DauRecord const* a, DauRecord const* b);
KdStatus getDau(DauRecord* dau);
KdStatus setDau(DauRecord const* dau);
/** A negative group_id counts all DAUs of the device; 100 counts the groups in use instead. */
KdStatus countDau(int16_t device_id, int16_t group_id);
/** The first element's device_id and group_id are the filter. Gives the number copied. */
KdStatus getAllDau(DauRecord* daus, int16_t capacity);

/** Flags of the load and the store: KD_ASSIGNMENT. */
KdStatus loadGroup(GroupRecord* group, uint32_t flags);
KdStatus storeGroup(GroupRecord const* group, uint32_t flags);
/** Filter: filter_device_id; only a negative value is any. */
KdStatus loadGroupDir(Dir* dir, uint32_t unused);
KdStatus filterGroupDir(Dir* source, Dir* target);
int16_t compareGroups(GroupRecord const* a, GroupRecord const* b);
KdStatus getGroup(GroupRecord* group);
KdStatus setGroup(GroupRecord const* group);
/** A negative group_id counts all groups of the device, a positive one those that have a DAU. */
KdStatus countGroup(int16_t device_id, int16_t group_id);
/** The first element's device_id and group_id select as in countGroup. Gives the number copied. */
KdStatus getAllGroup(GroupRecord* groups, int16_t capacity);
KdStatus getFolgetrigger(TriggerMatrixRecord* matrix);
KdStatus setFolgetrigger(TriggerMatrixRecord const* matrix);

/* ---- Connections, outputs and statistic patterns. A store of a Dir replaces the whole table --------------------- */

/** Flags: KD_CONNECTION, KD_PORT, KD_CARD. */
KdStatus loadConnection(ConnectionRecord* connection, uint32_t flags);
KdStatus storeConnection(ConnectionRecord* connection);
KdStatus deleteConnection(int16_t connection_id);

/** Flags: KD_OUTPUT_DEVICE, KD_CONNECTION. */
KdStatus loadOutputDevice(OutputDeviceRecord* device, uint32_t flags);
KdStatus storeOutputDevice(OutputDeviceRecord* device);
KdStatus deleteOutputDevice(int16_t output_device_id);
KdStatus loadOutputDeviceDir(Dir* dir, uint32_t flags);
KdStatus loadDeviceOutputDir(Dir* dir, uint32_t flags);
KdStatus storeDeviceOutputDir(Dir const* dir, uint32_t unused);

KdStatus loadStatisticPatternDir(Dir* dir, uint32_t unused);
KdStatus storeStatisticPattern(StatisticPatternRecord* pattern);
KdStatus deleteStatisticPattern(int16_t pattern_id);
KdStatus loadFeederPatternDir(Dir* dir, uint32_t unused);
KdStatus storeFeederPatternDir(Dir const* dir, uint32_t unused);
KdStatus loadPatternOutputDir(Dir* dir, uint32_t flags);
KdStatus storePatternOutputDir(Dir const* dir, uint32_t unused);

/* ---- Events, texts, message lists and history ------------------------------------------------------------------- */

/** Flags: KD_EVENT for the event, KD_ASSIGNMENT for its recordings. */
KdStatus loadEvent(EventRecord* event, uint32_t flags);
/** KD_ASSIGNMENT also assigns the recordings in the record to the event. */
KdStatus storeEvent(EventRecord* event, uint32_t flags);
/** Deletes the event and its texts. 0 deletes all events that have neither a conclusion nor a text. */
KdStatus deleteEvent(int32_t event_id);
KdStatus deleteEventContents(EventRecord* event);
int16_t compareEvents(EventRecord const* a, EventRecord const* b);
/** Filter: filter_start_time and filter_end_time, which always apply. */
KdStatus loadEventDir(Dir* dir, uint32_t unused);
KdStatus filterEventDir(Dir* source, Dir* target);
KdStatus deleteEventDirContents(Dir* dir);

KdStatus loadText(TextRecord* text);
KdStatus storeText(TextRecord* text);
/** Stores at most 65535 bytes of plain memory. */
KdStatus storeTextEx(int32_t* text_id, char const* data, int32_t length);
KdStatus deleteText(int32_t text_id);
KdStatus deleteTextContents(TextRecord* text);

KdStatus loadMessageList(MessageListRecord* list);
KdStatus storeMessageList(MessageListRecord* list);
KdStatus deleteMessageList(int32_t message_list_id);
KdStatus deleteMessageListContents(MessageListRecord* list);

KdStatus countEvt_hist(int32_t record_id);
/** Of the first element's record_id. Gives the number filled. */
KdStatus getAllEvt_hist(EvtHistRecord* transfers, int16_t capacity);
/** Writes nothing for a recording that is not stored. mom_trans is read as storeRecording reads a time, without
 *  milliseconds. */
KdStatus setEvt_hist(EvtHistRecord const* transfer);

/** Filter: filter_record_id. */
KdStatus loadBalanceComponentDir(Dir* dir, uint32_t unused);
/** KD_OK when this row is stored. */
KdStatus loadBalanceComponent(BalanceComponentRecord const* component);
KdStatus storeBalanceComponent(BalanceComponentRecord const* component);

/* ---- Topology. A load that finds nothing leaves its record zeroed ----------------------------------------------- */

KdStatus loadNetwork(NetworkRecord* network);
KdStatus storeNetwork(NetworkRecord* network);
KdStatus deleteNetwork(int32_t network_id);
KdStatus loadNetworkDir(Dir* dir);
KdStatus deleteNetworkDirContents(Dir* dir);

KdStatus loadSubstation(SubstationRecord* substation);
KdStatus findSubstation(char const* name, SubstationRecord* substation);
KdStatus storeSubstation(SubstationRecord* substation);
KdStatus deleteSubstation(int32_t substation_id);
KdStatus loadSubstationDir(Dir* dir);
KdStatus deleteSubstationDirContents(Dir* dir);

KdStatus loadSubstationElement(SubstationElementRecord* element);
KdStatus storeSubstationElement(SubstationElementRecord* element);
/** A negative id deletes all elements. */
KdStatus deleteSubstationElement(int32_t element_id);
/** Finds a feeder by its own name and its busbar's, or a busbar by either name alone (the other null or empty). */
KdStatus findSubstationElement(char const* substation_name, char const* busbar_name, char const* element_name,
                               int32_t element_type, SubstationElementRecord* element);
/** The feeder at the other end of a feeder's line, and that line. Either record may be null. */
KdStatus findRemoteFeeder(int32_t feeder_id, SubstationElementRecord* remote, LineRecord* line);
/** In descending name order. Filter: filter_network_id, filter_substation_id, filter_element2_id (the busbar) and
 *  filter_element_type_mask; below 1 is any. */
KdStatus loadSubstationElementDir(Dir* dir);
/** The feeders that have a busbar, ordered and filtered likewise, but without the type mask. */
KdStatus loadFeederDir(Dir* dir);
KdStatus deleteSubstationElementDirContents(Dir* dir);
KdStatus deleteFeederDirContents(Dir* dir);

/** `sections` may be null; otherwise its header is overwritten. A line without sections gives KD_WRONG_PARAMETER. */
KdStatus loadLine(LineRecord* line, Dir* sections);
KdStatus storeLine(LineRecord* line, Dir* sections);
KdStatus deleteLine(int32_t line_id);
/** In descending name order. Filter: filter_network_id; below 1 is any. */
KdStatus loadLineDir(Dir* dir);
KdStatus deleteLineDirContents(Dir* dir);
KdStatus loadSectionDir(int32_t line_id, Dir* sections);
/** Sorts the Dir by ordinal and replaces the line's sections, numbered from 0. */
KdStatus storeSectionDir(int32_t line_id, Dir* sections);
KdStatus deleteSectionDirContents(Dir* dir);
KdStatus loadSection(SectionRecord* section);
KdStatus updateSection(SectionRecord const* section);

/* ---- Recordings ------------------------------------------------------------------------------------------------- */

/** Flags: KD_RECORDING (clears the record first), KD_EVENT, KD_CHANNELS, KD_VALUES. */
KdStatus loadRecording(RecordingRecord* recording, uint32_t flags);
KdStatus loadRecordingChannels(RecordingRecord* recording, uint32_t flags);
/** Flags, in the order of their steps: KD_RECORDING (a new recording, which replaces one of the same identity),
 *  KD_TEXT, KD_EVENT (the summary becomes the whole event), KD_ASSIGNMENT, KD_CHANNELS with KD_VALUES and KD_APPEND.
 *  Before them, a time text that names no real day and time of day, or has anything but a comma and one to three
 *  digits behind it, gives KD_WRONG_PARAMETER; the digits are a fraction of the second (",5" is 500 ms). A time
 *  text outside 31.12.1969 19:00:00 .. 18.01.2038 22:14:07 gives KD_WRONG_KEY. Both write a line on standard error
 *  that names the text, and store nothing. An empty text is the current time. */
KdStatus storeRecording(RecordingRecord* recording, uint32_t flags);
/** Deletes the recording with its text, message list, channel recordings, values and history. */
KdStatus deleteRecording(int32_t record_id);
/** Frees the two arrays of channel recordings and their values. */
KdStatus deleteRecordingContents(RecordingRecord* recording);
/** Gives a recording its two arrays, zeroed. */
KdStatus newChannelRecording(RecordingRecord* recording, int16_t nCountAnalog, int16_t nCountBinary);
/** The bytes of values of all its channel recordings. */
int32_t getRecordingSize(RecordingRecord const* recording);
/** KD_OK when a recording of this identity is stored. */
KdStatus existInRecordingDir(RecordingRecord const* recording);

/** Flags: KD_VALUES. values_len is the size expected on entry and the size read on return. */
KdStatus loadAnalogChannelRecording(AnalogChannelRecordingRecord* channel, uint32_t flags);
KdStatus loadBinaryChannelRecording(BinaryChannelRecordingRecord* channel, uint32_t flags);
/** Flags: KD_CHANNELS, KD_VALUES, KD_APPEND. Both kinds share one key, in which a binary channel has value_type 1; a
 *  key that a channel of the other kind holds gives KD_WRONG_KEY. */
KdStatus storeAnalogChannelRecording(AnalogChannelRecordingRecord* channel, uint32_t flags);
KdStatus storeBinaryChannelRecording(RecordingRecord const* recording, BinaryChannelRecordingRecord* channel,
                                     uint32_t flags);
/** Gives `analog`, or when that is null `binary`, a zeroed block for its values. */
KdStatus newData(AnalogChannelRecordingRecord* analog, BinaryChannelRecordingRecord* binary, int32_t lValuesLenAnalog,
                 int32_t lValuesLenBinary);
/** Frees the values of each record that is not null. */
KdStatus deleteChannelRecordingContents(AnalogChannelRecordingRecord* analog, BinaryChannelRecordingRecord* binary);
KdStatus deleteAnalogChannelRecording(int32_t record_id, int16_t device_id, int16_t dau_id, int16_t chn_id,
                                      double start_time, int16_t value_type);

/** Empties the Dir and sets a filter that selects everything, for this directory and those of channel recordings. */
void initRecordingDir(Dir* dir);
/** The newest 10000 recordings that pass the filter and whose device exists, oldest first, without their channels.
 *  - The time window always applies.
 *  - Below 1 is any: filter_device_id, filter_group_id, filter_dau_id, filter_chn_id, filter_event_id.
 *  - Below 0 is any: filter_region_id, filter_gateway_id, filter_binary_index, filter_nominal_voltage, filter_reason,
 *    and filter_substation_id and filter_element_id, which select by filter_substation_name and filter_element_name.
 *  - filter_device_type_mask (65535 is any) shares a bit with the device's type.
 *  - filter_writer_mask (4095 is any) holds every bit of mv_writer. */
KdStatus loadRecordingDir(Dir* dir, uint32_t unused);
/** The same with a lower limit. `total`, unless null, receives the number of recordings that pass. */
KdStatus loadRecordingDirFromDatabase(Dir* dir, int16_t nCount, int32_t* total);
int16_t compareRecordings(RecordingRecord const* a, RecordingRecord const* b);
KdStatus deleteRecordingDirContents(Dir* dir);
/** Each recording is loaded with the flags and KD_RECORDING. */
KdStatus loadRecordingSet(RecordingSetRecord* set, uint32_t flags);
KdStatus deleteRecordingSetContents(RecordingSetRecord* set);

/** The channel recordings that overlap the time window, oldest first, without their values.
 *  - Below 1 is any: filter_record_id, filter_device_id, filter_dau_id, filter_chn_id, filter_quantity, and
 *    filter_substation_id and filter_element_id, which select by the channel's assignment.
 *  - filter_writer_mask (65535 is any) shares a bit with mv_writer. */
KdStatus loadAnalogChannelRecordingDir(Dir* dir);
/** Likewise, but without substation and element, and with a filter_quantity of 0 or more for any. */
KdStatus loadBinaryChannelRecordingDir(Dir* dir);
/** Makes the Dir a view of the recording's analog array. Only one of the two may free it. */
void makeAnalogChannelRecordingDir(RecordingRecord const* recording, Dir* dir);
KdStatus deleteAnalogChannelRecordingDirContents(Dir* dir);
/** The earliest start or (`latest` non-zero) latest end, in whole seconds, of the channel recordings of the filter's
 *  device, DAU, writers and element or substation; -1 when there is none. */
int32_t getAnalogChannelRecordingExtTime(DirFilter const* filter, int32_t latest);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* KD_DAT_H */
