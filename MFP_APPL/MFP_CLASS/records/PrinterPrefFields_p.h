/*
 * Spells out, per record type, the order and position in which a visitor meets the stored fields.
 * The visitFields overloads share one name, and the record's type picks the one that runs. Leaf
 * fields go straight to the visitor; a nested record goes to its record() call, which is expected
 * to come back here for the inner list. Offsets restart at zero in each record, so the visitor has
 * to add up the bases itself. Nothing here keeps state or checks values.
 */
#pragma once

// The field lists of the stored scan records, written once and walked by the
// codec's writer and reader. A visitor receives each field with its name and
// its offset inside the enclosing record:
//   value(name, offset, field)    integers and floats (little-endian)
//   bytes(name, offset, field)    strings and unused areas, copied as bytes
//   slot(name, offset, field)     object slots (stored as zero, value beside)
//   record(name, offset, field)   a nested record, walked with visitFields
// Gaps are not listed: they are zero in every stored record.

#include "PrinterPref.h"

#include <QString>

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace PrinterPrefFields {

// Dropping const lets one list serve a writer holding a const record and a reader filling a
// mutable one. The match is otherwise exact, so each overload accepts a single record type.
template <typename R, typename Record>
concept RecordOf = std::same_as<std::remove_const_t<R>, Record>;

// Expands to three arguments and relies on the names Rec and r at the place of use. In ScanPref,
// TSR_FIELD(numTypes) becomes "numTypes", 8, r.numTypes.
#define TSR_FIELD(member) #member, offsetof(Rec, member), r.member

// A nested record's name: a pattern with up to two indexes, turned into text
// only when a reader reports a problem inside it.
struct RecordName {
    // Not owned: the text must outlive this object, which the string literals used below do.
    const char* pattern;
    // A negative index means the pattern has no such marker.
    int first = -1;
    int second = -1;

    QString text() const
    {
        // arg() replaces the lowest-numbered marker left, so first must go in before second:
        // "pushScanInfo[%1][%2]" with 2 and 5 becomes "pushScanInfo[2][5]".
        QString name = QString::fromLatin1(pattern);
        if (first >= 0)
            name = name.arg(first);
        if (second >= 0)
            name = name.arg(second);
        return name;
    }
};

// Hands over elements one at a time so that each is handled as a number of its own width. All
// elements share the array's name; only the offset tells them apart, e.g. supportFileTypes[3] is
// at 6176 + 3 * 4 = 6188.
template <typename V, typename R, std::size_t N>
void visitArray(V& v, const char* name, std::size_t offset, R (&values)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        v.value(name, offset + i * sizeof(R), values[i]);
}

// A member missing from this list is skipped by writer and reader alike, as if it were a gap, so a
// new field needs a line here as well as in the struct.
template <typename V, typename R>
    requires RecordOf<R, ScanTypeInfo>
void visitFields(V& v, R& r)
{
    using Rec = ScanTypeInfo;
    v.value(TSR_FIELD(enable));
    v.value(TSR_FIELD(numSizes));
    v.value(TSR_FIELD(sheetSize));
    // The rectangle is split into its edges because value() takes single numbers. With custom at
    // 24, they fill bytes 24 to 31, just before customScanSize_filler.
    const std::size_t custom = offsetof(Rec, sheetSizeCustom);
    v.value("sheetSizeCustom.top", custom + offsetof(Rect, top), r.sheetSizeCustom.top);
    v.value("sheetSizeCustom.left", custom + offsetof(Rect, left), r.sheetSizeCustom.left);
    v.value("sheetSizeCustom.bottom", custom + offsetof(Rect, bottom), r.sheetSizeCustom.bottom);
    v.value("sheetSizeCustom.right", custom + offsetof(Rect, right), r.sheetSizeCustom.right);
    v.value(TSR_FIELD(customScanSize_filler));
    v.value(TSR_FIELD(customScanSize_MiniWidth));
    v.value(TSR_FIELD(customScanSize_MiniHeight));
    v.value(TSR_FIELD(customScanSize_MaxWidth));
    v.value(TSR_FIELD(customScanSize_MaxHeight));
    v.value(TSR_FIELD(numResolusions));
    v.value(TSR_FIELD(resolution));
    v.value(TSR_FIELD(numMoires));
    v.value(TSR_FIELD(moire));
    v.value(TSR_FIELD(numSharpness));
    v.value(TSR_FIELD(sharpness));
    v.value(TSR_FIELD(numPreviews));
    v.value(TSR_FIELD(preview));
    v.value(TSR_FIELD(nowADFAuto));
    v.value(TSR_FIELD(numSizes_ADFAuto));
    v.value(TSR_FIELD(sheetSize_ADFAuto));
    // Value before count here, unlike the other pairs, because the list follows the stored layout.
    v.value(TSR_FIELD(paperRejection));
    v.value(TSR_FIELD(numRejections));
    v.value(TSR_FIELD(duprexAutoScan));
    v.value(TSR_FIELD(nowMerge));
    v.value(TSR_FIELD(numSizes_Merge));
    v.value(TSR_FIELD(sheetSize_Merge));
    v.value(TSR_FIELD(numDirectionDetections));
    v.value(TSR_FIELD(directionDetection));
    v.value(TSR_FIELD(numTiltCorrections));
    v.value(TSR_FIELD(tiltCorrection));
    v.value(TSR_FIELD(regCode));
    v.value(TSR_FIELD(feederDirection));
    v.value(TSR_FIELD(bindDirection));
    v.value(TSR_FIELD(numColors));
    v.value(TSR_FIELD(color));
    v.value(TSR_FIELD(numPrevents));
    v.value(TSR_FIELD(prevent));
    v.value(TSR_FIELD(numShadows));
    v.value(TSR_FIELD(shadow));
    v.value(TSR_FIELD(brightness));
    v.value(TSR_FIELD(threshold));
    v.value(TSR_FIELD(copyZoom));
    v.value(TSR_FIELD(uiscan));
    v.value(TSR_FIELD(numAutoColorCorrect));
    v.value(TSR_FIELD(autoColorCorrect));
    v.value(TSR_FIELD(useForADF));
    v.value(TSR_FIELD(useForPlaten));
}

template <typename V, typename R>
    requires RecordOf<R, ScanPref>
void visitFields(V& v, R& r)
{
    using Rec = ScanPref;
    v.value(TSR_FIELD(enable));
    v.value(TSR_FIELD(numTypes));
    v.value(TSR_FIELD(sheetType));
    v.value(TSR_FIELD(copyZoomCustom));
    v.value(TSR_FIELD(filmType));
    // Visits all nine blocks whatever numTypes says, so the record's size stays fixed. Block 2
    // starts at 40 + 2 * 328 = 696.
    for (int i = 0; i < kNumSheetTypes; ++i)
        v.record(RecordName{"typeInfo[%1]", i}, offsetof(Rec, typeInfo) + i * sizeof(ScanTypeInfo),
                 r.typeInfo[i]);
}

template <typename V, typename R>
    requires RecordOf<R, ScanActionInfo>
void visitFields(V& v, R& r)
{
    using Rec = ScanActionInfo;
    v.value(TSR_FIELD(enable));
    v.value(TSR_FIELD(autoSave));
    v.value(TSR_FIELD(makeTodayDir));
    v.slot(TSR_FIELD(folderURL));
    v.slot(TSR_FIELD(addSrcFileURL));
    v.slot(TSR_FIELD(launchAppURL));
    // The path buffers are passed whole, all 2048 bytes, not just up to the NUL.
    v.bytes(TSR_FIELD(folderCStr));
    v.bytes(TSR_FIELD(addSrcFileCStr));
    v.bytes(TSR_FIELD(launchAppCStr));
    visitArray(v, TSR_FIELD(supportFileTypes));
    v.value(TSR_FIELD(curSpportFileID));
    v.value(TSR_FIELD(curSpportFileID_ADF));
    v.value(TSR_FIELD(curAutoSaveID_Pict));
    v.value(TSR_FIELD(curAutoSaveID_Text));
    v.bytes(TSR_FIELD(fileName.bytes));
    // Four-character codes are integers in the record, so they go through value() and its byte
    // order rather than bytes().
    visitArray(v, TSR_FIELD(applicationList));
    v.value(TSR_FIELD(curApplicationID));
    v.value(TSR_FIELD(changeSendFileSize));
    v.value(TSR_FIELD(sendMailFileSize));
    v.value(TSR_FIELD(pdfRegCode));
    v.value(TSR_FIELD(pdfSearchable));
    v.value(TSR_FIELD(pdfQuality));
    v.value(TSR_FIELD(pdfCorrection));
    v.value(TSR_FIELD(jpegQuality));
    v.value(TSR_FIELD(pdfRegCode_device));
    v.value(TSR_FIELD(pdfSearchable_device));
    v.value(TSR_FIELD(pdfQuality_device));
    v.value(TSR_FIELD(pdfCorrection_device));
    v.value(TSR_FIELD(jpegQuality_device));
    // The last member: 6536 + 2992 gives the full 9528 bytes.
    v.record(RecordName{"scanInfo"}, offsetof(Rec, scanInfo), r.scanInfo);
}

template <typename V, typename R>
    requires RecordOf<R, PushScanPref>
void visitFields(V& v, R& r)
{
    using Rec = PushScanPref;
    visitArray(v, TSR_FIELD(pushScanEnable));
    visitArray(v, TSR_FIELD(curPushScanOperationID));
    for (int t = 0; t < kNumPushScanTypes; ++t) {
        for (int o = 0; o < kNumPushScanOperations; ++o) {
            // Row-major position of the operation: type 1, operation 2 is element 18, at 16 + 18 *
            // 9528 = 171520.
            const std::size_t offset = offsetof(Rec, pushScanInfo)
                + (static_cast<std::size_t>(t) * kNumPushScanOperations + o) * sizeof(ScanActionInfo);
            v.record(RecordName{"pushScanInfo[%1][%2]", t, o}, offset, r.pushScanInfo[t][o]);
        }
    }
}

template <typename V, typename R>
    requires RecordOf<R, PrinterPref>
void visitFields(V& v, R& r)
{
    using Rec = PrinterPref;
    v.value(TSR_FIELD(signature));
    v.value(TSR_FIELD(inUse));
    v.bytes(TSR_FIELD(printerName.bytes));
    v.bytes(TSR_FIELD(modelName.bytes));
    v.bytes(TSR_FIELD(dbFileName.bytes));
    for (int s = 0; s < kNumScanSources; ++s)
        v.record(RecordName{"scanPref[%1]", s}, offsetof(Rec, scanPref) + s * sizeof(ScanPref), r.scanPref[s]);
    v.bytes(TSR_FIELD(dsName.bytes));
    v.record(RecordName{"pushScanPref"}, offsetof(Rec, pushScanPref), r.pushScanPref);
    // Unused areas are listed, unlike gaps, so their content is carried along and need not be
    // zero.
    v.bytes(TSR_FIELD(_unused470360));
    v.value(TSR_FIELD(_unused470392));
    v.bytes(TSR_FIELD(macAddress.bytes));
    // The index is the OneClickKind value, so reordering that enum would change which job a stored
    // record belongs to.
    for (int k = 0; k < kNumOneClickKinds; ++k)
        v.record(RecordName{"oneClickPref[%1]", k}, offsetof(Rec, oneClickPref) + k * sizeof(ScanActionInfo),
                 r.oneClickPref[k]);
    v.slot(TSR_FIELD(launchAppURL));
    v.bytes(TSR_FIELD(_unused594528));
    v.value(TSR_FIELD(curRegion));
    v.value(TSR_FIELD(isCombine));
    v.value(TSR_FIELD(curItem));
    v.value(TSR_FIELD(numItems));
    v.bytes(TSR_FIELD(_unused596592));
    v.value(TSR_FIELD(linkButtonCopy));
    v.value(TSR_FIELD(linkButtonMail));
    v.value(TSR_FIELD(linkButtonPhoto));
    v.value(TSR_FIELD(linkButtonPdf));
}

#undef TSR_FIELD

} // namespace PrinterPrefFields
