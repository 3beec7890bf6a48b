// The stored form of the per-printer scan records: fields land at their fixed
// offsets, a stored record reads back identical, and damaged or out-of-range
// records are refused whole.

#include "FixedRecord.h"
#include "PrinterPrefCodec.h"
#include "PropertyList.h"
#include "ScanCodes.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The signature is the one value set here, so tests that change a single field know that the bytes
// around it are zero.
std::unique_ptr<PrinterPref> newRecord()
{
    auto pref = std::make_unique<PrinterPref>();   // value-initialised: every byte zero
    pref->signature = kS800;
    return pref;
}

// Taking the array by reference keeps sizeof at the full field size. strncpy fills at most all but
// the last byte, so the terminator of a long path is there only because newRecord() zeroed the
// field.
void copyPath(char (&field)[kActionPathBytes], const char* text)
{
    std::strncpy(field, text, sizeof(field) - 1);
}

// A record with something in every kind of field, including object slots.
std::unique_ptr<PrinterPref> filledRecord()
{
    auto pref = newRecord();
    pref->inUse = 1;
    pref->printerName.assign(QStringLiteral("Virtual MFP A4"));
    pref->modelName.assign(QStringLiteral("MFP A4 Model"));
    pref->dbFileName.assign(QStringLiteral("VirtualMFP"));
    pref->dsName.assign(QStringLiteral("tessaro:mfp-a4"));
    pref->macAddress.assign(QStringLiteral("0123456789AB"));
    ScanPref& platen = pref->scanPref[0];
    platen.enable = 1;
    platen.numTypes = 6;
    platen.sheetType = 3;
    platen.copyZoomCustom = 100;
    ScanTypeInfo& type = platen.typeInfo[3];
    type.enable = 1;
    type.numSizes = 12;
    type.sheetSize = 24;
    type.sheetSizeCustom = Rect {0, 0, 2970, -2100};
    type.customScanSize_MaxWidth = 2159.5f;
    type.resolution = -1;
    type.moire = 3;
    type.regCode = 14;
    type.threshold = 72;
    type.copyZoom = 4;
    ScanActionInfo& action = pref->oneClickPref[static_cast<int>(OneClickKind::Pdf)];
    action.enable = 1;
    // The slot receives just an id; the URL itself stays in the shared ObjectTable. This slot, the
    // next one and pref->launchAppURL are the three objects that encode() has to store separately.
    action.folderURL = ObjectTable::shared().intern(QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/My Scans")));
    action.launchAppURL = ObjectTable::shared().intern(QUrl::fromLocalFile(QStringLiteral("/usr/bin/viewer")));
    copyPath(action.folderCStr, "/home/user/Pictures/My Scans");
    action.supportFileTypes[0] = fourcc("JPEG");
    action.supportFileTypes[1] = fourcc("PDFM");
    action.curSpportFileID = 1;
    action.curAutoSaveID_Text = static_cast<std::int16_t>(SaveFileKind::Pdf);
    action.fileName.assign(QStringLiteral("IMG"));
    action.applicationList[9] = fourcc("TEXT");
    action.pdfRegCode = -3;
    // Index 8 is the last of the nine type entries: 40 + 9 * 328 gives the 2992 bytes of a
    // ScanPref.
    action.scanInfo.typeInfo[8].useForPlaten = 1;
    pref->pushScanPref.pushScanEnable[2] = 1;
    pref->pushScanPref.curPushScanOperationID[1] = 12;
    // Sheet type 8 is the highest code accepted; the refusal rows below use 9. It sits in the last
    // push-scan record, so the whole nested array has to be walked to reach it.
    pref->pushScanPref.pushScanInfo[2][15].scanInfo.sheetType = 8;
    pref->launchAppURL = ObjectTable::shared().intern(QUrl::fromLocalFile(QStringLiteral("/opt/app/bin/launcher")));
    // Bytes without a meaning are filled too, so that the byte comparison below shows they are
    // carried along and not zeroed.
    pref->_unused594528[7] = 0x5A;
    pref->curRegion = 49;
    pref->isCombine = 1;
    pref->numItems = -1;
    pref->linkButtonPdf = 7;
    return pref;
}

// Kind 1 starts at 470656 + 9528 = 480184, so its folder slot, 8 bytes further in, is at 480192.
// The thirteen records end at 594520, where the slot of the record's own launchAppURL follows.
std::size_t oneClickOffset(int kind)
{
    return 470656 + static_cast<std::size_t>(kind) * 9528;
}

// Where the stored bytes must carry a field, stated from the record layouts
// rather than from the structs.
struct StoredBytesCase {
    const char* name;
    // Applied to a fresh newRecord(), so the signature is already in place.
    std::function<void(PrinterPref&)> set;
    std::size_t offset;
    // Expected bytes in stored order, low byte first; their number also decides how many bytes are
    // compared.
    QByteArray bytes;
};

class StoredBytes : public ::testing::TestWithParam<StoredBytesCase> {};

TEST_P(StoredBytes, FieldIsWrittenLittleEndianAtItsOffset)
{
    auto pref = newRecord();
    GetParam().set(*pref);
    const auto stored = PrinterPrefCodec::encode(*pref);
    ASSERT_EQ(stored.record.size(), 596616);
    // Both sides are compared as hex text, which keeps a mismatch in binary bytes readable in the
    // test output.
    EXPECT_EQ(stored.record.mid(static_cast<qsizetype>(GetParam().offset), GetParam().bytes.size()).toHex(),
              GetParam().bytes.toHex());
}

// Nested offsets are spelled out as sums: 776 for the first ScanPref, 2992 per ScanPref, 40 bytes
// before its type entries and 328 per entry. For feederCustomRectLeft that is 776 + 2992 + 40 +
// 656 + 26 = 4490, and -2 in 16 bits is 0xFFFE, stored as fe ff. Four-character codes are numbers
// with the first character in the high byte, so PICT is stored as 54 43 49 50. Strings begin with
// a length byte: "ab" becomes 02 61 62.
INSTANTIATE_TEST_SUITE_P(PrinterPrefCodec, StoredBytes,
    ::testing::Values(
        StoredBytesCase{"signature", [](PrinterPref&) {}, 0, QByteArray::fromHex("30303853")},
        StoredBytesCase{"platenResolution", [](PrinterPref& p) { p.scanPref[0].typeInfo[0].resolution = 0x0258; },
                        776 + 40 + 64, QByteArray::fromHex("5802000000000000")},
        StoredBytesCase{"feederCustomRectLeft", [](PrinterPref& p) { p.scanPref[1].typeInfo[2].sheetSizeCustom.left = -2; },
                        776 + 2992 + 40 + 2 * 328 + 24 + 2, QByteArray::fromHex("feff")},
        StoredBytesCase{"customMaxWidthFloat", [](PrinterPref& p) { p.scanPref[3].typeInfo[8].customScanSize_MaxWidth = 1.0f; },
                        776 + 3 * 2992 + 40 + 8 * 328 + 44, QByteArray::fromHex("0000803f")},
        StoredBytesCase{"dataSourceName", [](PrinterPref& p) { p.dsName.assign(QStringLiteral("ab")); },
                        12744, QByteArray::fromHex("026162")},
        StoredBytesCase{"pushScanOperation", [](PrinterPref& p) { p.pushScanPref.curPushScanOperationID[2] = 12; },
                        13000 + 4 + 8, QByteArray::fromHex("0c000000")},
        StoredBytesCase{"lastPushScanTypeByte", [](PrinterPref& p) { p.pushScanPref.pushScanInfo[2][15].scanInfo.typeInfo[8].useForPlaten = 1; },
                        13000 + 16 + 2 * 152448 + 15 * 9528 + 6536 + 40 + 8 * 328 + 322, QByteArray::fromHex("01")},
        StoredBytesCase{"macAddress", [](PrinterPref& p) { p.macAddress.assign(QStringLiteral("0A")); },
                        470393, QByteArray::fromHex("023041")},
        StoredBytesCase{"oneClickFileKind", [](PrinterPref& p) { p.oneClickPref[12].supportFileTypes[6] = fourcc("PICT"); },
                        oneClickOffset(12) + 6176 + 24, QByteArray::fromHex("54434950")},
        StoredBytesCase{"oneClickJpegQuality", [](PrinterPref& p) { p.oneClickPref[5].jpegQuality_device = -2; },
                        oneClickOffset(5) + 6532, QByteArray::fromHex("feff")},
        StoredBytesCase{"highSpeedItems", [](PrinterPref& p) { p.numItems = -1; },
                        596584, QByteArray::fromHex("ffffffffffffffff")},
        StoredBytesCase{"pdfLinkButton", [](PrinterPref& p) { p.linkButtonPdf = 7; },
                        596608, QByteArray::fromHex("07000000")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterPrefCodec, ObjectSlotsAreStoredBesideTheBytesNotInThem)
{
    const auto pref = filledRecord();
    const auto stored = PrinterPrefCodec::encode(*pref);
    // The folder slot of the PDF one-click record, 480184 + 8 = 480192. The same number, written
    // in decimal, is its key in stored.objects.
    const auto slotOffset = static_cast<qsizetype>(oneClickOffset(1) + 8);
    EXPECT_EQ(stored.record.mid(slotOffset, 8), QByteArray(8, '\0')) << "an object id means nothing to a later run";
    EXPECT_EQ(stored.objects.value(QString::number(slotOffset)).toString(),
              QStringLiteral("file:///home/user/Pictures/My%20Scans"));
    EXPECT_EQ(stored.objects.value(QStringLiteral("594520")).toString(), QStringLiteral("file:///opt/app/bin/launcher"));
    // Two URLs from the PDF action and the launcher of the record itself; slots that hold no
    // object get no entry.
    EXPECT_EQ(stored.objects.size(), 3);
}

// Takes the whole way a record travels: entry map, list, XML and back, then a comparison with the
// record it started from.
TEST(PrinterPrefCodec, StoredRecordReadsBackIdenticalThroughThePropertyListFile)
{
    const auto pref = filledRecord();
    const QVariantMap entry = PrinterPrefCodec::toPropertyList(*pref);
    // The printer name and MAC address stand beside the record bytes in plain form. They duplicate
    // what is inside, and a name that disagrees is refused, as the last refusal row shows.
    EXPECT_EQ(entry.value(QStringLiteral("PrinterName")).toString(), QStringLiteral("Virtual MFP A4"));
    EXPECT_EQ(entry.value(QStringLiteral("MACAddress")).toString(), QStringLiteral("0123456789AB"));

    QString error;
    const auto xml = PropertyList::toXml(QVariantList {entry}, &error);
    ASSERT_TRUE(xml.has_value()) << error.toStdString();
    const auto back = PropertyList::fromXml(*xml, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    const auto read = PrinterPrefCodec::fromPropertyList(back->toList().value(0).toMap(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(sameRecord(*read, *pref));
    // Goes through the object table, because the record holds just an id. The stored URL had its
    // space written as %20, and toLocalFile() must give the plain path again.
    EXPECT_EQ(ObjectTable::shared().value(read->oneClickPref[1].folderURL).toUrl().toLocalFile(),
              QStringLiteral("/home/user/Pictures/My Scans"));
}

// Leaves freed blocks of a record's size full of stale bytes, where the
// codec's next buffers are likely to be carved from.
void soilFreedRecordBlocks()
{
    for (int i = 0; i < 3; ++i) {
        // The 64 bytes on top of the record's size let a freed block also fit a buffer that needs
        // a small header besides the record.
        const std::size_t size = sizeof(PrinterPref) + 64;
        // The block is freed at the end of the pass, still holding the 0xA5 bytes, since freeing
        // does not have to clear memory.
        const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::memset(block.get(), 0xA5, size);
    }
}

// The codec does not clear its buffers before writing them: padding inside
// the records must still come out zero, on the way out and on the way in.
TEST(PrinterPrefCodec, StaleHeapBytesReachNeitherTheStoredNorTheReadRecord)
{
    const auto pref = filledRecord();
    // The record's own memory serves as the expected image, which works on a little-endian machine
    // because the stored form is little-endian too. It is copied before the heap is soiled, so it
    // does not depend on what encode() finds there.
    QByteArray expected(reinterpret_cast<const char*>(pref.get()), sizeof(PrinterPref));
    soilFreedRecordBlocks();
    const auto stored = PrinterPrefCodec::encode(*pref);
    // In memory these slots hold ids, but encode() writes zeros there and moves the objects out.
    // The keys are decimal byte offsets, so they say directly which 8 bytes to blank before
    // comparing.
    for (auto it = stored.objects.cbegin(); it != stored.objects.cend(); ++it)
        expected.replace(it.key().toLongLong(), 8, QByteArray(8, '\0'));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two arrays of 596616 bytes.
    EXPECT_TRUE(stored.record == expected) << "a stored record differs from the record's own bytes";

    // The heap is soiled again before each decode, since the allocations of the round before may
    // have used up or overwritten the stale blocks.
    for (int round = 0; round < 3; ++round) {
        soilFreedRecordBlocks();
        QString error;
        const auto read = PrinterPrefCodec::decode(stored.record, stored.objects, &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_TRUE(sameRecord(*read, *pref)) << "round " << round;
    }
}

// Each row damages one thing; the record must be refused whole, naming the
// field.
struct RefusalCase {
    const char* name;
    // Changes the record before it becomes an entry; null for rows that damage the entry instead.
    std::function<void(PrinterPref&)> damageRecord;
    // Changes the finished property list entry, for damage that a PrinterPref cannot express, such
    // as a wrong length or an object at a strange offset.
    std::function<void(QVariantMap&)> damageEntry;
    // Must occur somewhere in the error text, so a row can give a full field path or just the
    // field's name.
    const char* reason;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// toPropertyList() has no error result and takes the damaged record as it is; the refusal under
// test is the one that fromPropertyList() makes on reading.
TEST_P(Refusal, DamagedRecordIsRefusedWhole)
{
    auto pref = filledRecord();
    // A std::function made from nullptr is empty, and calling it would throw, hence the test
    // before the call here and below.
    if (GetParam().damageRecord)
        GetParam().damageRecord(*pref);
    QVariantMap entry = PrinterPrefCodec::toPropertyList(*pref);
    if (GetParam().damageEntry)
        GetParam().damageEntry(entry);
    QString error;
    EXPECT_FALSE(PrinterPrefCodec::fromPropertyList(entry, &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().reason))) << error.toStdString();
}

// An entry damage that adds or replaces one object.
std::function<void(QVariantMap&)> withObject(const char* offset, const char* value)
{
    // Copies the two pointers, not the text. The callers pass string literals, which live as long
    // as the program, so the function can safely run later.
    return [=](QVariantMap& entry) {
        // toMap() returns a separate map, so the change has to be put back into the entry to have
        // an effect.
        QVariantMap objects = entry.value(QStringLiteral("Objects")).toMap();
        objects.insert(QLatin1String(offset), QString::fromUtf8(value));
        entry.insert(QStringLiteral("Objects"), objects);
    };
}

// Range rows use the nearest value outside the limit: index 10 for a ten-entry list, -2 where -1
// still stands for none, 65 characters where 64 pass. When adding a row, keep the rest of the
// record valid, or another field may be named first. Cutting 8 bytes from the record leaves
// 596608, and the error gives that size. Offset 594520 is the slot of the record's own
// launchAppURL and 480192 the folder slot of one-click record 1, so those two rows replace
// existing objects, while 777 belongs to no slot.
INSTANTIATE_TEST_SUITE_P(PrinterPrefCodec, Refusal,
    ::testing::Values(
        RefusalCase{"wrongSignature", [](PrinterPref& p) { p.signature = fourcc("S700"); }, nullptr, "signature"},
        RefusalCase{"sheetTypeBeyondNine", [](PrinterPref& p) { p.scanPref[2].sheetType = 9; }, nullptr,
                    "scanPref[2].sheetType"},
        RefusalCase{"moreSizesThanTheList", [](PrinterPref& p) { p.scanPref[0].typeInfo[4].numSizes = 29; }, nullptr,
                    "scanPref[0].typeInfo[4].numSizes"},
        RefusalCase{"moreResolutionsThanTheList", [](PrinterPref& p) { p.oneClickPref[0].scanInfo.typeInfo[0].numResolusions = 21; },
                    nullptr, "oneClickPref[0].scanInfo.typeInfo[0].numResolusions"},
        RefusalCase{"threeEntryOnOffList", [](PrinterPref& p) { p.scanPref[1].typeInfo[6].numShadows = 3; }, nullptr, "numShadows"},
        RefusalCase{"sizeCodeBeyondTable", [](PrinterPref& p) { p.scanPref[1].typeInfo[6].sheetSize_ADFAuto = 26; }, nullptr,
                    "sheetSize_ADFAuto"},
        RefusalCase{"optionByteWithUnknownBit", [](PrinterPref& p) { p.scanPref[0].typeInfo[0].tiltCorrection = 8; }, nullptr,
                    "tiltCorrection"},
        RefusalCase{"plainByteNotZeroOrOne", [](PrinterPref& p) { p.scanPref[0].typeInfo[0].nowMerge = 2; }, nullptr, "nowMerge"},
        RefusalCase{"unknownColourMode", [](PrinterPref& p) { p.scanPref[3].typeInfo[0].color = 3; }, nullptr, "color"},
        RefusalCase{"notANumberLimit", [](PrinterPref& p) { p.scanPref[0].typeInfo[0].customScanSize_MiniHeight = NAN; }, nullptr,
                    "customScanSize_MiniHeight"},
        RefusalCase{"pathWithoutTerminator", [](PrinterPref& p) { std::memset(p.oneClickPref[3].launchAppCStr, 'a', kActionPathBytes); },
                    nullptr, "oneClickPref[3].launchAppCStr"},
        RefusalCase{"saveNameLeavingItsFolder", [](PrinterPref& p) { p.oneClickPref[1].fileName.assign(QStringLiteral("../x")); },
                    nullptr, "oneClickPref[1].fileName"},
        RefusalCase{"saveNameWithColon", [](PrinterPref& p) { p.pushScanPref.pushScanInfo[0][2].fileName.assign(QStringLiteral("a:b")); },
                    nullptr, "pushScanPref.pushScanInfo[0][2].fileName"},
        RefusalCase{"hiddenSaveName", [](PrinterPref& p) { p.oneClickPref[0].fileName.assign(QStringLiteral(".scan")); }, nullptr,
                    "oneClickPref[0].fileName"},
        RefusalCase{"saveNameOf65Characters", [](PrinterPref& p) { p.oneClickPref[2].fileName.assign(QString(65, QLatin1Char('n'))); },
                    nullptr, "oneClickPref[2].fileName"},
        RefusalCase{"saveNameNotUtf8",
                    [](PrinterPref& p) {
                        // assign() takes a QString, so the malformed text is written straight into
                        // the bytes, with the length in byte 0.
                        p.oneClickPref[2].fileName.bytes = {};
                        p.oneClickPref[2].fileName.bytes[0] = 2;
                        // 0xC3 opens a two-byte UTF-8 sequence, but '/' cannot continue one. A
                        // reader that took both bytes as one character would miss the folder
                        // separator.
                        p.oneClickPref[2].fileName.bytes[1] = 0xC3;
                        p.oneClickPref[2].fileName.bytes[2] = '/';
                    },
                    nullptr, "oneClickPref[2].fileName"},
        RefusalCase{"unknownFileKindCode", [](PrinterPref& p) { p.oneClickPref[2].supportFileTypes[3] = fourcc("GIF "); }, nullptr,
                    "supportFileTypes"},
        RefusalCase{"applicationIndexBeyondList", [](PrinterPref& p) { p.oneClickPref[0].curApplicationID = 10; }, nullptr,
                    "oneClickPref[0].curApplicationID"},
        RefusalCase{"mailerIndexBelowNone", [](PrinterPref& p) { p.oneClickPref[2].curApplicationID = -2; }, nullptr,
                    "oneClickPref[2].curApplicationID"},
        RefusalCase{"pushOperationBeyondSixteen", [](PrinterPref& p) { p.pushScanPref.curPushScanOperationID[0] = 16; }, nullptr,
                    "curPushScanOperationID"},
        RefusalCase{"pushRecordDeepInside", [](PrinterPref& p) { p.pushScanPref.pushScanInfo[1][14].scanInfo.typeInfo[7].bindDirection = 2; },
                    nullptr, "pushScanPref.pushScanInfo[1][14].scanInfo.typeInfo[7].bindDirection"},
        RefusalCase{"recordOfAnotherSize", nullptr,
                    [](QVariantMap& e) { e.insert(QStringLiteral("Record"), e.value(QStringLiteral("Record")).toByteArray().chopped(8)); },
                    "596608 bytes"},
        RefusalCase{"unknownFormatVersion", nullptr, [](QVariantMap& e) { e.insert(QStringLiteral("FormatVersion"), qint64(2)); },
                    "FormatVersion"},
        RefusalCase{"idLeftInASlot", nullptr,
                    [](QVariantMap& e) {
                        QByteArray bytes = e.value(QStringLiteral("Record")).toByteArray();
                        // The slot lies at 470656 + 4 * 9528 + 16 = 508784. Its stored bytes have
                        // to be zero, because an id from an earlier run points at nothing in this
                        // one.
                        bytes[static_cast<qsizetype>(oneClickOffset(4) + 16)] = 1;
                        e.insert(QStringLiteral("Record"), bytes);
                    },
                    "oneClickPref[4].addSrcFileURL"},
        RefusalCase{"objectAtNoSlot", nullptr, withObject("777", "file:///tmp"), "offset \"777\""},
        RefusalCase{"objectNotAFileUrl", nullptr, withObject("594520", "https://example.org/app"), "launchAppURL"},
        RefusalCase{"nestedObjectNotAFileUrl", nullptr, withObject("480192", "https://example.org/scans"),
                    "oneClickPref[1].folderURL: object is not a file URL"},
        RefusalCase{"nameBesideRecordDiffers", nullptr,
                    [](QVariantMap& e) { e.insert(QStringLiteral("PrinterName"), QStringLiteral("Other")); }, "PrinterName"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrinterPrefCodec, ZeroRecordWithSignatureIsValid)
{
    // What the core creates before it fills a record: every count 0, every
    // code 0. Must pass, or new printers could never be stored.
    EXPECT_EQ(PrinterPrefCodec::validate(*newRecord()), QString());
}

// These names come close to the refused ones and must still pass: a dot inside instead of in
// front, letters beyond ASCII, and exactly 64 characters.
TEST(PrinterPrefCodec, PlainSaveNamesAreKept)
{
    for (const QString& name : {QStringLiteral("IMG"), QStringLiteral("scan.2024"), QStringLiteral("Ä-Übersicht 1"),
                                QString(64, QLatin1Char('n'))}) {
        auto pref = filledRecord();
        pref->oneClickPref[1].fileName.assign(name);
        // validate() returns the reason for a refusal, so an empty string means that the record is
        // accepted.
        EXPECT_EQ(PrinterPrefCodec::validate(*pref), QString()) << name.toStdString();
    }
}

// The mail kind's index points into the mailer list, which may hold more
// than ten entries: an eleventh mailer must not cost the printer its record.
TEST(PrinterPrefCodec, MailRecordTakesAnyMailerIndex)
{
    // Index 10 is refused for one-click record 0 but must pass here for record 2, the mail kind.
    // -1 is the lowest value allowed; -2 is refused above.
    for (const std::int16_t index : {std::int16_t(-1), std::int16_t(10), std::int16_t(11), std::int16_t(300)}) {
        auto pref = filledRecord();
        pref->oneClickPref[2].curApplicationID = index;
        EXPECT_EQ(PrinterPrefCodec::validate(*pref), QString()) << index;
    }
}

} // namespace
