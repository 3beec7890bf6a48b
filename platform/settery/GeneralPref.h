#pragma once

// The application's general preference record: the save, save-as-PDF, mail
// and PDF-editor settings and the remembered main-menu page. The preference
// manager fills it whole (getPref) and stores it whole (setPref); it keeps
// each field under its own name, never as the record's bytes. Names and
// folder paths are length-prefixed strings, flags bytes, codes 16-bit, kinds
// 32-bit. A record made with GeneralPref{} holds the defaults.

#include "MacTypes.h"

#include <QVariantMap>

#include <cstdint>

struct GeneralPref {
    // Pages scanned through the scanner driver's own window.
    Str255 saveSigName_VEXLOR;

    // The Save task: folder and name per source (an empty folder stands for
    // the default save folder), and one set of options.
    Str255 saveDestDir_Scan;
    Str255 saveDestDir_Film;
    Str255 saveDestDir_MemCard;
    Str255 saveSigName_Scan;
    Str255 saveSigName_Film;
    std::int32_t saveFileKind_Scan = 0;   // SaveFileKind
    std::int32_t saveFileKind_Film = 0;
    std::uint8_t saveTodayDir_ForPC = 0;
    std::uint8_t openDirAfterSave_ForPC = 0;
    std::uint8_t searchablePDF_ForPC = 0;
    std::int16_t pdfRegCode_ForPC = 0;
    std::int16_t pdfQuality_ForPC = 0;
    std::int16_t pdfCorrection_ForPC = 0;
    std::int16_t jpegQuality_ForPC = 1;
    std::uint8_t convertPDF_MemCard = 0;

    // The Save-as-PDF task.
    Str255 pdfDestDir_Scan;
    Str255 pdfDestDir_Film;
    Str255 pdfDestDir_MemCard;
    Str255 pdfSigName_Scan;
    Str255 pdfSigName_Film;
    std::uint8_t saveTodayDir_ForPDF = 0;
    std::uint8_t openDirAfterSave_ForPDF = 0;
    std::uint8_t searchablePDF_ForPDF = 0;
    std::int16_t pdfRegCode_ForPDF = 0;
    std::int16_t pdfQuality_ForPDF = 0;
    std::int16_t pdfCorrection_ForPDF = 0;

    // The Mail task.
    Str255 mailFileName;
    std::uint8_t mailSearchablePDF = 0;
    std::uint8_t mailChangeFileSize = 1;
    std::int32_t mailApplKind = -1;       // -1: no mail application
    std::int16_t mailRegCode = 0;
    std::int16_t mailFileSize = 1;
    std::int16_t mailJPEGQuality = 1;
    std::int16_t mailPDFQuality = 0;
    std::int16_t mailPDFCorrection = 0;
    Str255 mailDestDir;                   // card and computer pictures

    // The PDF page editor.
    std::uint8_t searchablePDF_ForEdit = 0;
    std::int16_t pdfRegCode_ForEdit = 0;
    std::int16_t pdfQuality_ForEdit = 0;
    std::int16_t pdfCorrection_ForEdit = 0;

    // The main-menu page shown at the last quit.
    std::int32_t mainMenuNo = 0;
};

// The record as a property-list dictionary, one entry per field name.
QVariantMap generalPrefToMap(const GeneralPref& pref);
// Takes every field of `map` that has the right type and range; a field that
// is missing or does not fit keeps the value `pref` holds (logged).
void generalPrefFromMap(const QVariantMap& map, GeneralPref* pref);
