#pragma once

/*
 * The image index's C interface: categories ("indexes") with four-level
 * codes, the pictures filed under them, enumerations, the index store and
 * scene detection. The index wrapper is its one caller.
 *
 * Strings cross as IDXSTR slots: a pointer to an IDXStringRef. An input slot
 * is read and copied (UTF-8); the library never keeps or releases it. An
 * output slot receives a new string, overwriting the slot's previous value
 * without releasing it; the caller owns the new string and releases it with
 * IDXStringRelease.
 *
 * Results are IDXRESULT codes, 0 for success. Nothing throws across the
 * interface. Calls before IDXInitialize (or after IDXUninitialize) answer 1,
 * IDXDetectScene 16, IDXCloseFind 0.
 *
 * Threads: any thread. Each call that reads or changes the index holds the
 * index's lock for its own duration only, so other threads may change the
 * index between two calls of one enumeration; a walk whose current entry
 * (or its start, current or condition category) was removed meanwhile
 * answers its end. IDXInitialize, IDXUninitialize and IDXSetFilePath wait
 * for every other call to leave and keep new ones out while they run.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IDX_EXPORT __attribute__((visibility("default")))

typedef int32_t IDXRESULT;

/* Result codes. */
enum {
    kIDXNoErr = 0,
    kIDXFailed = 1,          /* failed write, bad file path, not set up */
    kIDXBadArgument = 2,     /* missing field or slot, invalid code or path, a line feed in a name */
    kIDXUnreadable = 3,      /* store missing or unreadable, key missing or not data */
    kIDXBadVersion = 6,      /* index text of a version the call does not accept */
    kIDXNoImage = 7,         /* image not registered; end of an image enumeration */
    kIDXNoIndex = 8,         /* index not found; end of an index or folder enumeration */
    kIDXImageExists = 9,
    kIDXIndexExists = 10,
    kIDXNoFreeNumber = 11,
    kIDXNoMemory = 12,       /* also an input string that yields no bytes */
    kIDXHasChildren = 13,
    kIDXProtected = 14,
    kIDXNoParameters = 16,   /* no detection parameter file */
    kIDXTooLarge = 18        /* a side above 4096 pixels for scene detection */
};

/* A string reference: immutable UTF-8 text without NUL bytes. */
typedef struct IDXString IDXString;
typedef const IDXString* IDXStringRef;
typedef IDXStringRef* IDXSTR;

/* A new string from `length` bytes of UTF-8; NULL when the bytes are not
 * valid UTF-8, hold a NUL, or memory runs out. */
IDX_EXPORT IDXStringRef IDXStringCreate(const char* bytes, size_t length);
/* The NUL-terminated text and its length in bytes. */
IDX_EXPORT const char* IDXStringGetUTF8(IDXStringRef string);
IDX_EXPORT size_t IDXStringGetLength(IDXStringRef string);
/* Frees a string; NULL is ignored. */
IDX_EXPORT void IDXStringRelease(IDXStringRef string);

/* IDXITEM.operation bits. */
enum {
    kIDXOperationFill = 1,       /* enumerations fill the found entry; IDXAddIndex writes the new code back */
    kIDXOperationCondition = 2   /* the opening enumeration call reads its folder and index conditions */
};

/* IDXITEM.valid bits: a field is read, or written as an output, only when its bit is set. */
enum {
    kIDXValidName = 1,
    kIDXValidPath = 2,
    kIDXValidIndex = 4,
    kIDXValidAttribute = 8,
    kIDXValidState = 16
};

/* Attribute bits. 7 marks a preset index and the roots: never written to the index text. */
enum {
    kIDXMoveProtected = 1,
    kIDXRemoveProtected = 2,
    kIDXRenameProtected = 4
};

/* The record of the image and index calls (40 bytes). */
typedef struct IDXITEM {
    uint8_t operation;
    uint8_t _pad0[7];
    IDXSTR name;          /* image path in image calls, display name in index calls */
    IDXSTR path;          /* folder path */
    int32_t index;        /* index code; -1 the root (no index) */
    uint8_t attribute;
    uint8_t _pad1[3];
    uint32_t valid;
    uint8_t state;        /* state & 3 overrides the protections for this call */
    uint8_t _pad2[3];
} IDXITEM;

/* The scene-detection record (48 bytes). */
typedef struct IDXDSDATA {
    uint8_t* pixels;          /* 24-bit rows, blue-green-red, bottom row first, padded to 4 bytes; or NULL */
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    int32_t bitsPerPixel;
    int32_t dpi;              /* 0 or less: unknown */
    int32_t isPDF;            /* 1: the picture is a PDF document */
    int32_t imageType;        /* the scanner side's hint; 0 when none */
    uint16_t exifFileSource;
    uint16_t exifSceneType;
    int32_t result;           /* out: the chosen index code, -1 undecided */
    uint8_t _pad0[4];
} IDXDSDATA;

/* An open enumeration. */
typedef struct IDXSearch* SearchHandle;

/* Set-up and tear-down. */
IDX_EXPORT IDXRESULT IDXInitialize(void);
IDX_EXPORT IDXRESULT IDXUninitialize(void);
IDX_EXPORT IDXRESULT IDXSetFilePath(IDXSTR folder);
IDX_EXPORT IDXRESULT IDXSetPresetIndexName(const IDXSTR* names, const int32_t* codes, int32_t count);

/* Images. */
IDX_EXPORT IDXRESULT IDXAddImage(IDXITEM* item);
IDX_EXPORT IDXRESULT IDXChangeImage(IDXITEM* item);
IDX_EXPORT IDXRESULT IDXRemoveImage(IDXITEM* item);
IDX_EXPORT IDXRESULT IDXSearchImage(IDXITEM* item);

/* Indexes. */
IDX_EXPORT IDXRESULT IDXAddIndex(IDXITEM* item);
IDX_EXPORT IDXRESULT IDXChangeIndex(IDXITEM* item);
IDX_EXPORT IDXRESULT IDXRemoveIndex(IDXITEM* item);
IDX_EXPORT IDXRESULT IDXSearchIndex(IDXITEM* item);

/* Enumerations: open with a first-call, step while the result is 0, close. */
IDX_EXPORT SearchHandle IDXFindFirstImage(IDXITEM* item, IDXRESULT* result);
IDX_EXPORT IDXRESULT IDXFindNextImage(SearchHandle handle, IDXITEM* item);
IDX_EXPORT SearchHandle IDXFindFirstIndex(IDXITEM* item, IDXRESULT* result);
IDX_EXPORT IDXRESULT IDXFindNextIndex(SearchHandle handle, IDXITEM* item);
IDX_EXPORT SearchHandle IDXFindFirstPath(IDXITEM* item, IDXRESULT* result);
IDX_EXPORT IDXRESULT IDXFindNextPath(SearchHandle handle, IDXITEM* item);
IDX_EXPORT IDXRESULT IDXFindFirstHash(int32_t bucket, IDXSTR path);
IDX_EXPORT IDXRESULT IDXCloseFind(SearchHandle handle);

/* The index store: an XML property list with the keys "IDXIndex" and "IDXImage". */
IDX_EXPORT IDXRESULT IDXLoadIndexFile(IDXSTR fileName);
IDX_EXPORT IDXRESULT IDXLoadImageFile(IDXSTR fileName);
IDX_EXPORT IDXRESULT IDXImportIndexFile(IDXSTR fullPath);
IDX_EXPORT IDXRESULT IDXImportImageFile(IDXSTR fullPath);
IDX_EXPORT IDXRESULT IDXWriteIndexFile(IDXSTR fileName);
IDX_EXPORT IDXRESULT IDXWriteImageFile(IDXSTR fileName);
/* Both keys in one replacement of the store: the bytes IDXWriteIndexFile and
   then IDXWriteImageFile leave, written and synced once. */
IDX_EXPORT IDXRESULT IDXWriteStoreFile(IDXSTR fileName);
/* Holds the store's lock (the one every instance's write takes) for the
   calling thread until IDXUnlockIndexFile, so that loading the store, changing
   the index and writing both keys is one step for the other instances; the
   writes of that thread meanwhile use the held lock. One store at a time per
   thread: 0, 1 when the lock cannot be taken, 2 when one is already held. */
IDX_EXPORT IDXRESULT IDXLockIndexFile(IDXSTR fileName);
IDX_EXPORT IDXRESULT IDXUnlockIndexFile(void);

/* Scene detection. */
IDX_EXPORT IDXRESULT IDXDetectScene(IDXDSDATA* data);

#ifdef __cplusplus
} /* extern "C" */

#include <bit>
#include <cstddef>
#include <type_traits>

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(IDXITEM) == 40);
static_assert(offsetof(IDXITEM, name) == 8);
static_assert(offsetof(IDXITEM, path) == 16);
static_assert(offsetof(IDXITEM, index) == 24);
static_assert(offsetof(IDXITEM, attribute) == 28);
static_assert(offsetof(IDXITEM, valid) == 32);
static_assert(offsetof(IDXITEM, state) == 36);
static_assert(std::is_trivially_copyable_v<IDXITEM>);
static_assert(sizeof(IDXDSDATA) == 48);
static_assert(offsetof(IDXDSDATA, width) == 8);
static_assert(offsetof(IDXDSDATA, dpi) == 24);
static_assert(offsetof(IDXDSDATA, exifFileSource) == 36);
static_assert(offsetof(IDXDSDATA, exifSceneType) == 38);
static_assert(offsetof(IDXDSDATA, result) == 40);
static_assert(std::is_trivially_copyable_v<IDXDSDATA>);
#endif
