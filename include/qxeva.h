/* QxEva reads the records of disturbance recorders and says what happened: which phases, where on the line, and how
 * the breakers behaved.
 *
 * Call order
 *     qx_init
 *         qx_start_session
 *         qx_load_input_data               once or more
 *         qx_run_diagnostic                once in a session
 *         qx_produce_diagnostic_reports    optional
 *         qx_get_diagnostic_results        after the reports, if it is to name the text report's copy
 *         qx_end_session
 *         ... further sessions ...
 *     qx_quit
 *   A call out of order returns a code and changes nothing. After a message of severity QX_SEVERITY_FATAL from the
 *   analysis the session is lost: qx_end_session is refused, and qx_start_session or qx_quit clears it away.
 *
 * Files
 *   The host directory is the executable's, or QXEVA_HOME when that is set as qx_init is called. It holds
 *   "Diagnose.ini" and "TalvenTextPool.txt", and receives the run log "DiaLog.txt". qx_run_diagnostic makes it the
 *   current directory of the process.
 *
 * Sessions at once
 *   Programs may run sessions at once in one host directory (the home), each with its own number: a session's number
 *   names its report folder and files. A session holds its number in the report root, [Session]
 *   OutputRootDirectory, by locks on "DiaSessions.lck" there and on the folder, from qx_start_session until it ends,
 *   and the system lets it go when the program ends in any way; a child that the program forks does not hold it. So
 *   homes whose settings send their reports to one root keep their numbers apart too. "DiaSessions.txt" in the home
 *   notes the number that qx_start_new_session counts on; it is a hint, and the reports that the root holds decide.
 *   The home and the root need a file system whose byte-range locks work: a local one, or a share that keeps them.
 *
 * Ownership
 *   The library copies what it needs of its arguments before it returns. The texts of DiagnosticResults come from
 *   malloc and belong to the host, which releases each with free.
 *
 * Threading
 *   The library starts no thread and has one session at a time. Calls must not overlap. The callback runs on the
 *   calling thread, inside a call; of these functions it may call only qx_get_error_text.
 *
 * Text is ISO-8859-1. A character of a file name that it lacks is written as the numeric reference "&#N;", N being
 * the character's Unicode number (and an "&#" of the name itself as "&#38;#"), so that no character is lost. Texts
 * name a record by the end of the path that the host gave, as much of it as tells it from the other records given,
 * and a file of a record's folder from that folder as the host wrote it. Paths are handed to the file system as they
 * are, with either slash as the separator, but the path of a record is one of this system, where a backslash is part
 * of a name. The file of a record that exists as
 * spelled is the one read; else the one that differs from it only in letter case, where the folder holds just one.
 * No call depends on the host's locale, throws, aborts or exits.
 */
#ifndef QXEVA_H
#define QXEVA_H

#include <stddef.h>
#include <stdint.h>

#define QX_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define QX_STATIC_ASSERT(condition) static_assert(condition, #condition)
extern "C" {
#else
#define QX_STATIC_ASSERT(condition) _Static_assert(condition, #condition)
#endif

/* Results of the calls. qx_run_diagnostic and qx_produce_diagnostic_reports also return the code of the step that
 * failed; qx_get_error_text explains any of them. */
enum {
    QX_OK = 0,
    QX_UNKNOWN_CODE = 2, /* from qx_get_error_text */
    QX_OUT_OF_MEMORY = 5001,
    QX_INTERNAL_ERROR = 10001,
    QX_NOT_INITIALISED = 10002,
    QX_ALREADY_INITIALISED = 10003,
    QX_WRONG_STATE = 10004, /* no session is open, or it has had its run */
    QX_SESSION_OPEN = 10005,
    QX_NO_RESULT = 10006,
    QX_NO_DATA_SET = 10007,
    QX_TOO_MANY_DATA_SETS = 10008,     /* only as a message: the sets are loaded all the same */
    QX_SESSION_HELD = 10009,           /* a running session of the home has the number */
    QX_BAD_SESSION_NUMBER = 10010,     /* negative, above 999999, or too long for the report folder's name */
    QX_HOME_BUSY = 10011,              /* other processes have kept Diagnose.ini or the home's session numbers locked
                                          for 10 s */
    QX_HOME_NOT_WRITABLE = 10012,      /* the report root or folder cannot be made or written; as a warning, the
                                          note of the session numbers cannot be written */
    QX_SESSION_NOTE_UNREADABLE = 10013 /* only as a warning: the note is not read, and the report folders decide */
};

typedef struct InitOptions {
    uint8_t testMode; /* not 0: a session without a diagnosis gives a simulated result, and reports are marked */
    uint8_t padding[3];
    uint32_t traceFlags; /* the highest of the bits 2, 4, 8 selects debug level 2, 3, 4; any other bit level 1 */
    uint32_t reserved;
    char language[4]; /* "DE", "GE", "DEU": German; "FR", "FRA": French; anything else: English */
} InitOptions;

enum { QX_FILE_COMTRADE = 1, QX_FILE_JEV = 2, QX_FILE_PVL = 3 };

typedef struct DataSetDescriptor {
    char const* recordUid; /* the host's name for the record; may be null */
    uint8_t reserved1[40];
    uint32_t fileType;    /* QX_FILE_... */
    char const* filePath; /* of a COMTRADE record, its data or its configuration file */
    uint32_t reserved2;
} DataSetDescriptor;

enum { QX_KIND_MESSAGE = 1, QX_KIND_TRACE = 2, QX_KIND_PROGRESS = 4 };
enum { QX_SEVERITY_FATAL = 1, QX_SEVERITY_ERROR = 2, QX_SEVERITY_WARNING = 4, QX_SEVERITY_STATEMENT = 8 };

typedef struct SessionMessage {
    uint32_t kind;     /* QX_KIND_... */
    uint32_t severity; /* QX_SEVERITY_...; it means nothing for trace and progress */
    char machine[32];
    char module[32];
    uint32_t reserved;
    char component[32];
    int32_t session;
    char application[36];
    char source[64];   /* source file and line of the sender */
    char context[256]; /* the steps being run, as "RunDiagnostic/PreProc" */
    uint32_t code;     /* 0 when the message has no number */
    char text[256];
    char detail[256]; /* a longer one keeps its end, behind "..." */
} SessionMessage;

/* The record lasts only for the call. The result is ignored. */
typedef int32_t (*MessageCallback)(SessionMessage const* message);

/* The fields of struct tm, in a layout of their own. */
typedef struct QxCalendarTime {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;       /* 1 to 31 */
    int32_t month;     /* 0 to 11 */
    int32_t year;      /* since 1900 */
    int32_t dayOfWeek; /* 0 is Sunday */
    int32_t dayOfYear; /* from 0 */
    int32_t daylightSaving;
} QxCalendarTime;

enum { QX_PHASE_EARTH = 1, QX_PHASE_L1 = 2, QX_PHASE_L2 = 4, QX_PHASE_L3 = 8 };

/* Begins the line of DiagnosticResults.notes that names the station a fault distance counts from. */
#define QX_NOTE_DISTANCE_FROM "Distance from: "
/* Begins a line of DiagnosticResults.notes for each record that was queued but left out of the analysis: the record's
 * name (see Text above), ": " and why, in the session's language, follow it. The answer rests on the other records
 * alone, as it does when a record is refused while it is queued. */
#define QX_NOTE_LEFT_OUT "Left out: "
/* Begins each line of DiagnosticResults.notes that names a description file which was refused: the description
 * lacks what the file holds. */
#define QX_NOTE_DESCRIPTION_INCOMPLETE "Description incomplete: "

typedef struct DiagnosticResults {
    uint8_t valid; /* 1 when the record holds a conclusion */
    uint8_t padding[3];
    QxCalendarTime eventTime; /* by the clock of the first record */
    int32_t milliseconds;
    float observationStart;         /* s */
    float observationLength;        /* s */
    char* conclusion;               /* may be null or empty */
    char* simplifiedConclusion;     /* may be null */
    uint32_t phases;                /* QX_PHASE_... of the leading fault statement */
    float faultDistance;            /* km from the measuring point; -1 without a location */
    float faultDistanceUncertainty; /* km; -1 without a location */
    float faultResistance;          /* Ohm; 0 without a location */
    /* Null when the answer locates no fault and rests on all that the records and the description hold; otherwise
     * one line each, ended by a line feed. With a fault distance the first line is QX_NOTE_DISTANCE_FROM followed by
     * the name of the station that the distance counts from. Then, one sentence a line, what the answer rests on and
     * what it leaves out (a record left out begins with QX_NOTE_LEFT_OUT), and the section of a radial feeder that the
     * fault lies on. It fills the word that hosts
     * before it saw as reserved, so the offsets of the fields around it are theirs. */
    char* notes;
    char* textReportCopy; /* the text report's copy in the client directory; null when none was made */
    char* recordUids;     /* joined by "~"; may be null */
} DiagnosticResults;

/* Wider pointers change nothing but the offsets behind them. */
#define QX_BY_POINTER_WIDTH(narrow, wide) (sizeof(void*) == 4 ? (narrow) : (wide))
QX_STATIC_ASSERT(sizeof(InitOptions) == 16);
QX_STATIC_ASSERT(offsetof(InitOptions, traceFlags) == 4);
QX_STATIC_ASSERT(offsetof(InitOptions, language) == 12);
QX_STATIC_ASSERT(sizeof(DataSetDescriptor) == QX_BY_POINTER_WIDTH(56, 72));
QX_STATIC_ASSERT(offsetof(DataSetDescriptor, fileType) == QX_BY_POINTER_WIDTH(44, 48));
QX_STATIC_ASSERT(offsetof(DataSetDescriptor, filePath) == QX_BY_POINTER_WIDTH(48, 56));
QX_STATIC_ASSERT(sizeof(SessionMessage) == 984);
QX_STATIC_ASSERT(offsetof(SessionMessage, session) == 108);
QX_STATIC_ASSERT(offsetof(SessionMessage, source) == 148);
QX_STATIC_ASSERT(offsetof(SessionMessage, code) == 468);
QX_STATIC_ASSERT(sizeof(DiagnosticResults) == QX_BY_POINTER_WIDTH(88, 112));
QX_STATIC_ASSERT(offsetof(DiagnosticResults, milliseconds) == 40);
QX_STATIC_ASSERT(offsetof(DiagnosticResults, conclusion) == QX_BY_POINTER_WIDTH(52, 56));
QX_STATIC_ASSERT(offsetof(DiagnosticResults, phases) == QX_BY_POINTER_WIDTH(60, 72));
QX_STATIC_ASSERT(offsetof(DiagnosticResults, faultResistance) == QX_BY_POINTER_WIDTH(72, 84));
QX_STATIC_ASSERT(offsetof(DiagnosticResults, notes) == QX_BY_POINTER_WIDTH(76, 88));
QX_STATIC_ASSERT(offsetof(DiagnosticResults, textReportCopy) == QX_BY_POINTER_WIDTH(80, 96));
#undef QX_BY_POINTER_WIDTH
#undef QX_STATIC_ASSERT

/* Each argument may be null: no machine name, no messages, and English without trace or test mode. */
QX_API int32_t qx_init(char const* machine_name, MessageCallback callback, InitOptions const* options);

/* Reads the settings and the text pool, and creates the output directory. The number, from 0 to 999999, names the
 * session's files, and its report folder unless [Session] OutputSubDirectory says otherwise. A missing or wrong file is
 * reported through the callback, and the session goes on with the defaults. A number that another running session of
 * the home holds gives QX_SESSION_HELD, one that the names cannot hold whole QX_BAD_SESSION_NUMBER, a report root that
 * cannot be made or opened QX_HOME_NOT_WRITABLE, and a home whose numbers another process keeps to itself for longer
 * than 10 s QX_HOME_BUSY; each is also told through the callback, with the number and the directory, and no session
 * is open afterwards. A note that cannot be read or written is told as a warning, and the session goes on. */
QX_API int32_t qx_start_session(int32_t session_number);

/* qx_start_session with the lowest number above the one noted (1 in a new home) that no running session holds and whose
 * reports are not in the report root. Past the largest number that the names can hold, numbering goes on from the
 * lowest such number, and once every number has reports, from the number noted, writing over the reports of that
 * number's earlier session. It writes the number into *session_number unless that is null. */
QX_API int32_t qx_start_new_session(int32_t* session_number);

/* Queues the records of one event; the first is the primary one. A record that is refused is reported through the
 * callback and left out, and the result is QX_OK all the same. A record that is queued but that the analysis cannot
 * take is left out later and named in the notes of the results (QX_NOTE_LEFT_OUT). */
QX_API int32_t qx_load_input_data(int32_t count, DataSetDescriptor const* data_sets);

/* Loads the description of the power system and analyses the queued records. */
QX_API int32_t qx_run_diagnostic(void);

/* Fills the whole record. Mind that without a session, and in test mode without a diagnosis, the result is QX_OK and
 * the record holds a simulated fault, with "SIMULATED conclusion" as its simplified conclusion. */
QX_API int32_t qx_get_diagnostic_results(DiagnosticResults* results);

/* Writes the reports that the settings ask for into the session's output directory. The client directory, which may
 * be null, is where qx_get_diagnostic_results then copies the text report. */
QX_API int32_t qx_produce_diagnostic_reports(char const* client_directory);

QX_API int32_t qx_end_session(void);

/* Ends a session that is still there. Afterwards qx_init may be called again. */
QX_API int32_t qx_quit(void);

/* Writes the code's text, in the language of qx_init, into a buffer of 256 characters; without a session it reads the
 * text pool of the host directory. For the code 0 it writes nothing and returns QX_OK. */
QX_API int32_t qx_get_error_text(int32_t code, char* text);

#ifdef __cplusplus
}
#endif

#endif
