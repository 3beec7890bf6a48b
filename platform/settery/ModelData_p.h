#pragma once

// The model database in memory: one ModelData per model file (or per SANE
// device described by its option constraints). Checked whole when it is
// made; the queries of ModelDescription only look things up.

#include "MacTypes.h"
#include "ModelApplication.h"
#include "ModelDescription.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The option lists a model answers, in the order of kModelListCaps.
enum class ModelList {
    SheetTypes,
    Sizes,
    SizesADFAuto,
    SizesMerge,
    Resolutions,
    ColorModes,
    Moire,
    Outline,
    Preview,
    DirectionDetection,
    TiltCorrection,
    Shadow,
    PreventShowThrough,
    AutoColorCorrect,
    Rejection,
};
inline constexpr int kModelListCount = 15;

// The sizes of the callers' fixed buffers and the codes they understand.
struct ModelListCaps {
    const char* key;      // name in a model file's "Lists"
    int maxCount;
    std::int32_t minCode;
    std::int32_t maxCode;
    bool deviceDecides;   // -1 ("the device decides") is allowed besides minCode..maxCode
};
inline constexpr ModelListCaps kModelListCaps[kModelListCount] = {
    {"SheetTypes", 12, 0, 8, false},
    {"Sizes", 28, 0, 25, false},
    {"SizesADFAuto", 28, 0, 25, false},
    {"SizesMerge", 28, 0, 25, false},
    {"Resolutions", 20, 1, 19200, true},
    {"ColorModes", 3, 0, 2, false},
    {"Moire", 2, 0, 1, false},
    {"Outline", 2, 0, 1, false},
    {"Preview", 2, 0, 1, false},
    {"DirectionDetection", 2, 0, 1, false},
    {"TiltCorrection", 2, 0, 1, false},
    {"Shadow", 2, 0, 1, false},
    {"PreventShowThrough", 2, 0, 1, false},
    {"AutoColorCorrect", 2, 0, 1, false},
    {"Rejection", 2, 0, 1, false},
};

enum class ModelFlag { AutoDuplex, Merge };
inline constexpr int kModelFlagCount = 2;
inline constexpr const char* kModelFlagKeys[kModelFlagCount] = {"AutoDuplex", "Merge"};

inline constexpr int kOneClickKinds = 13;
inline constexpr int kPushScanTypes = 3;
inline constexpr int kPushScanOperations = 13;
inline constexpr int kScanTypes = 4;
inline constexpr int kMaxSupportedFiles = 7;
inline constexpr int kMaxLaunchApps = 10;
inline constexpr int kApplicationListSize = 9;
inline constexpr int kMaxCardReaders = 2;

// What one list query asks.
struct ModelQuery {
    std::int32_t scanType = 0;
    FourCharCode signature = 0;
    std::int32_t sheetType = -1;      // -1: the type list itself
    std::int32_t oneClickKind = -1;
    bool highSpeed = false;
    std::int32_t operation = -1;      // push-scan operation of the feeder type list
};

// Which queries a rule answers; an empty list (or no value) matches anything.
struct RuleMatch {
    QList<std::int32_t> sources;
    QList<FourCharCode> signatures;
    QList<std::int32_t> sheetTypes;
    QList<std::int32_t> oneClickKinds;
    QList<std::int32_t> operations;
    std::optional<bool> highSpeed;

    bool matches(const ModelQuery& query) const;
};

struct ListRule {
    RuleMatch match;
    bool absent = false;
    QList<std::int32_t> codes;
    std::int32_t defaultCode = 0;
};

struct FlagRule {
    RuleMatch match;
    bool available = false;
};

// A short list of codes with its default (scanner-button choices, high speed).
struct CodeChoice {
    bool present = false;
    QList<std::int32_t> codes;
    std::int32_t defaultCode = 0;
};

// The file types and applications a one-click job or push-scan operation offers.
struct JobChoices {
    QList<FourCharCode> supportedFiles;
    FourCharCode defaultFile = 0;
    QList<FourCharCode> applications;
    CodeChoice scannerButtons;   // one-click jobs only
};

struct ModelData {
    QString dbFileName;
    QString modelName;
    QString deviceName;
    // Per ScanType; empty when the model has no such source. "{device}"
    // stands for the printer's SANE device name.
    std::array<QString, kScanTypes> dataSources;

    std::int32_t sfsLayout = 2;
    // What a new printer record links the copy, mail, photo and PDF
    // scanner-button slots to: positions in the one-click list 45, 31, 41,
    // 44, 33, 35, 42, 32, and 8 for no function.
    std::array<std::int32_t, 4> scannerButtonLinks = ModelDescription::kScannerButtonLinks;
    bool filmAdapterUnit = false;
    bool networkDrive = false;
    QStringList networkDriveURLs;
    bool pushScanSimply = false;
    std::int32_t multipagePushScan = 0;
    std::int32_t originType = 0;

    std::array<std::optional<JobChoices>, kOneClickKinds> oneClick;
    std::array<std::optional<std::array<std::optional<JobChoices>, kPushScanOperations>>, kPushScanTypes> pushScan;

    CodeChoice highSpeedScan;
    std::optional<QList<std::int32_t>> highSpeedResolutions;

    std::array<ModelApplication, kApplicationListSize> applications;
    QList<ModelApplication> mailApplications;
    std::optional<ModelApplication> pageLayoutApplication;

    float customLeft = 0, customTop = 0, customRight = 0, customBottom = 0;
    std::uint8_t customUnit = 0;

    QString helpFile;   // relative to the folder above the model folder
    QString helpBook;
    QList<std::int32_t> cardReaderIDs;
    QString scannerSelectorPath;

    std::array<QList<ListRule>, kModelListCount> lists;
    std::array<QList<FlagRule>, kModelFlagCount> flags;
};
