#ifndef SEEKLOOM_H
#define SEEKLOOM_H

/* File search: finds pictures and PDFs by name, modification date, shooting
 * date, Exif text and PDF page text.
 *
 * The caller fills one SEARCH_PREDICATE, keeps it (and everything it points
 * to) unchanged until the end callback, and hands it to SS_SearchStart on the
 * main thread. Every hit (status 1) and, exactly once per start, the end
 * (status 0, path null) arrive through the record's callback on the main
 * thread, never inside SS_SearchStart or SS_SearchCancel. Only one search runs
 * at a time: a start while one runs only cancels it, and the running search's
 * end goes to its own record.
 *
 * Strings are UTF-8, null for none. Dates are seconds since 1970-01-01 UTC,
 * given by pointer, null for none. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SEEKLOOM_EXPORT __attribute__((visibility("default")))
#else
#define SEEKLOOM_EXPORT
#endif

typedef int32_t SEARCH_STATUS;
enum {
    SEARCH_STATUS_END = 0,
    SEARCH_STATUS_HIT = 1,
    SEARCH_STATUS_END_DROP_CANDIDATES = 2 /* the caller's own; never sent */
};

typedef int32_t (*SEARCH_CALLBACK)(const char* path, SEARCH_STATUS status);

typedef struct SEARCH_PREDICATE {
    const char* nameKeyword;      /* sought in file names */
    const char* contentKeyword;   /* sought in Exif text and PDF page text */
    const int64_t* modifiedFrom;  /* inclusive bounds of the modification date */
    const int64_t* modifiedTo;
    const int64_t* shotFrom;      /* inclusive bounds of the shooting date */
    const int64_t* shotTo;
    uint8_t searchExif;
    uint8_t searchPDF;
    uint8_t includeSubFolders;
    uint8_t caseSensitive;
    uint8_t matchAll;             /* 1: every condition, 0: any one */
    uint8_t _pad0[3];
    const char* const* fileList;  /* null-terminated; when set, rootPath is not used */
    int32_t placeKind;            /* the caller's; not read */
    uint8_t _pad1[4];
    const char* rootPath;
    SEARCH_CALLBACK callback;
} SEARCH_PREDICATE;

/* What SS_SearchStart and SS_SearchCancel answer. Either way the search's
 * end follows through the callback, exactly once. */
enum {
    SS_ANSWER_DONE = 1,
    SS_ANSWER_START_FAILED = 0   /* no worker thread could be made (logged) */
};

SEEKLOOM_EXPORT int32_t SS_SearchStart(SEARCH_PREDICATE* predicate);
SEEKLOOM_EXPORT int32_t SS_SearchCancel(void);
/* Non-zero: use the desktop's metadata index when it answers. */
SEEKLOOM_EXPORT void useSpotlight(int32_t on);

/* The parts of an Exif date-time, in the platform's date record layout. */
typedef struct FS_DATETIME {
    int16_t year;
    int16_t month;
    int16_t day;
    int16_t hour;
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;
} FS_DATETIME;

/* Non-zero when text is an Exif date-time ("YYYY:MM:DD HH:MM:SS", a real
 * date); its parts then go to *outDate (may be null). */
SEEKLOOM_EXPORT int32_t FS_CheckDate(const char* text, FS_DATETIME* outDate);

/* One Exif value as the tag reader gives it: TIFF type number, count of
 * values (bytes for ASCII and UNDEFINED), the values' bytes. */
typedef struct FS_EXIF_VALUE {
    uint16_t type;
    uint8_t _pad0[6];
    int64_t count;
    const void* value;
    int64_t valueBytes;           /* bytes readable at value */
} FS_EXIF_VALUE;

/* Copies every value into buffer (at most capacity bytes) and answers the
 * size of one value; 0 for ASCII, unknown types, no values, or a buffer or
 * value too small to hold them all. */
SEEKLOOM_EXPORT int32_t FS_Exif_GetValueFromType(void* buffer, int64_t capacity, const FS_EXIF_VALUE* info);

#ifdef __cplusplus
}
#endif

#endif
