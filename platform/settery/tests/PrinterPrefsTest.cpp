/*
 * Checks that printer records are saved and loaded again byte for byte, and what happens when a
 * record or the whole file is unusable. The FormatVersion of the file tells how its records are
 * stored: as they are in 1, compressed in 2, and in 3 as the stretches that are not zero. Helpers
 * here build these forms themselves, so the reader is tried on bytes that the manager did not
 * write. A bad record is left out while its neighbours load, whereas a file that cannot be used is
 * moved aside and the read reports false. Writing is all or nothing: a list that is refused leaves
 * the stored file as it was.
 */
#include "PreferenceManager.h"

#include "PropertyList.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// A stand-in for the core's fixed-layout record: a signature, then an object
// slot at offset 8 (the layer never looks inside).
QByteArray record(const char signature[4], char fill = 'r')
{
    // Bytes 0 to 3 hold the signature, 4 to 7 keep the fill, 8 to 15 are the zeroed slot and 16 to
    // 63 are fill again. In the packed form this gives two stretches, 8 bytes at offset 0 and 48
    // bytes at offset 16.
    QByteArray bytes(64, fill);
    std::memcpy(bytes.data(), signature, 4);
    std::memset(bytes.data() + 8, 0, 8);
    return bytes;
}

// The caller's validation hook: the record must start with 'S800'.
bool signatureS800(const StoredPrinterRecord& stored, QString* reason)
{
    // The reason is written only on refusal; an accepted record leaves it untouched.
    if (stored.record.startsWith("S800"))
        return true;
    *reason = QStringLiteral("signature is not S800");
    return false;
}

// One printer as the file stores it.
QVariantMap entry(const QVariant& name, const QByteArray& bytes, const QVariantMap& objects = {})
{
    // The name is a QVariant so that a row can store something other than a string. Keys in
    // Objects are offsets written as text, such as "60".
    return {{QStringLiteral("PrinterName"), name},
            {QStringLiteral("MACAddress"), QString()},
            {QStringLiteral("Record"), bytes},
            {QStringLiteral("Objects"), objects}};
}

class PrinterPrefsTest : public TempHome {
protected:
    QString file() const { return home() + QStringLiteral("/.config/Tessaro/PrinterPrefs.plist"); }

    // Writes the file without the manager, which lets a test store entries the manager would
    // refuse. The version applies to the whole file, so the records passed in must already be in
    // the matching form.
    void writeStored(const QVariantList& printers, qint64 version = 1)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        ASSERT_TRUE(PropertyList::writeFile(
            file(), QVariantMap{{QStringLiteral("FormatVersion"), version}, {QStringLiteral("Printers"), printers}}));
    }
};

TEST_F(PrinterPrefsTest, RecordsComeBackByteForByteWithTheirObjects)
{
    // The two records use the extreme byte values, 0xFF and 0x00, and one has an object and no
    // address while the other has an address and no object.
    StoredPrinterRecord usb{QStringLiteral("Tessaro Virtual MFP A4"), QString(), record("S800", '\xff'),
                            {{8, QStringLiteral("file:///home/u/Pictures/Tessaro")}}};
    StoredPrinterRecord network{QStringLiteral("Tessaro Network MFP (Office)"), QStringLiteral("0A1B2C3D4E01"),
                                record("S800", '\x00'), {}};
    PreferenceManager manager;
    ASSERT_TRUE(manager.writePrinterPrefs({usb, network}));

    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].printerName, usb.printerName);
    EXPECT_EQ(read[0].record, usb.record);
    EXPECT_EQ(read[0].objects, usb.objects);
    EXPECT_EQ(read[1].macAddress, QStringLiteral("0A1B2C3D4E01"));
    EXPECT_EQ(read[1].record, network.record);

    // A record whose object slot lies outside it is refused, and with it the whole write.
    StoredPrinterRecord broken = usb;
    // A slot takes 8 bytes, so one at offset 60 would end at 68, beyond the 64 bytes of the
    // record.
    broken.objects.insert(60, QStringLiteral("x"));
    // The sound record comes first, so a writer that stored records until it met a bad one would
    // leave one printer in the file instead of two.
    EXPECT_FALSE(manager.writePrinterPrefs({network, broken}));
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    EXPECT_EQ(read.size(), 2) << "the stored records are untouched";
}

// The version comes last and defaults to 1, so rows about uncompressed records can leave it out.
struct DroppedRecordCase {
    const char* name;
    // A QVariant rather than a map, because one row stores a plain string where a dictionary
    // belongs.
    QVariant entry;
    qint64 version = 1;   // 2: records are stored compressed, 3: packed
};

// A compressed record: its length as 4 bytes big-endian, then the stream.
QByteArray packed(quint32 length, const QByteArray& stream)
{
    // qCompress puts the same four length bytes before its stream. The rows cut those off with
    // mid(4) and put a length of their own in front; 65, for instance, becomes 00 00 00 41.
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(length >> (24 - 8 * i));
    return bytes + stream;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// The usual CRC-32, as zlib computes it, one bit at a time: it starts with all bits set, uses the
// reflected polynomial and inverts the result.
quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Without the cast a byte of 0x80 or more could be negative as a char and disturb the
        // upper bits of crc as well.
        crc ^= quint8(byte);
        // The subtraction makes a mask from the lowest bit, all ones when it is set and zero when
        // it is not, so the polynomial is applied only in the first case.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct Stretch {
    quint32 offset;
    QByteArray bytes;
};

// A record in the packed form of version 3: "TZR1", its length, each
// stretch as offset, size and bytes, then the CRC-32 of all before it.
QByteArray packedForm(quint32 length, const QList<Stretch>& stretches)
{
    // The length is that of the unpacked record. It is what brings back zeros after the last
    // stretch, which are not stored at all.
    QByteArray bytes = "TZR1" + bigEndian(length);
    // Stretches are written as given, without a check of order, overlap or bounds, so the rows
    // below can build forms that break these rules.
    for (const Stretch& stretch : stretches)
        bytes += bigEndian(stretch.offset) + bigEndian(quint32(stretch.bytes.size())) + stretch.bytes;
    // The checksum is right even for a malformed list of stretches, so such a record has to be
    // refused for its stretches and not for its checksum.
    return bytes + bigEndian(crc32Of(bytes));
}

// The stretches of 8-byte words that are not all zero.
QByteArray packedForm(const QByteArray& record)
{
    QList<Stretch> stretches;
    for (qsizetype at = 0; at < record.size(); at += 8) {
        // The last word is shorter when the length is no multiple of eight, which is why the zeros
        // are counted against word.size() and not against 8.
        const QByteArray word = record.mid(at, 8);
        if (word.count('\0') == word.size())
            continue;
        // A word that starts where the last stretch ends extends it. For record("S800") the word
        // at 8 is all zero and is skipped, so the word at 16 opens a second stretch, and the words
        // from 24 to 56 join that one.
        if (!stretches.isEmpty() && stretches.back().offset + stretches.back().bytes.size() == quint32(at))
            stretches.back().bytes += word;
        else
            stretches.append({quint32(at), word});
    }
    return packedForm(quint32(record.size()), stretches);
}

// Gives a good record in the form that goes with a file version, so the sound entries of a test
// match the file around them.
QByteArray storedForm(const QByteArray& record, qint64 version)
{
    return version == 1 ? record : version == 2 ? qCompress(record) : packedForm(record);
}

class DroppedRecord : public PrinterPrefsTest, public ::testing::WithParamInterface<DroppedRecordCase> {};

TEST_P(DroppedRecord, IsLeftOutWholeAndTheOthersLoad)
{
    // The good record uses the row's version because one file holds a single version for its
    // records.
    const QVariantMap good = entry(QStringLiteral("Good"), storedForm(record("S800"), GetParam().version));
    // The bad entry stands between two good ones, so a reader that stopped at it would return one
    // record instead of two.
    writeStored({good, GetParam().entry, good}, GetParam().version);
    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].printerName, QStringLiteral("Good"));
    EXPECT_EQ(read[1].printerName, QStringLiteral("Good"));
}

// Each row breaks one rule. In version 2 the stated length may be enormous, or 65 where the stream
// holds 64 bytes. In version 3 a stretch at offset 60 with 5 bytes ends at 65, past a record of
// 64, and one at offset 20 falls inside a stretch that already covers 0 to 63.
INSTANTIATE_TEST_SUITE_P(
    Settery, DroppedRecord,
    ::testing::Values(
        DroppedRecordCase{"failsTheCallersValidation", entry(QStringLiteral("Bad"), record("S700"))},
        DroppedRecordCase{"objectSlotOutsideTheRecord",
                          entry(QStringLiteral("Bad"), record("S800"), {{QStringLiteral("60"), QStringLiteral("x")}})},
        DroppedRecordCase{"objectKeyNotAnOffset",
                          entry(QStringLiteral("Bad"), record("S800"), {{QStringLiteral("eight"), QStringLiteral("x")}})},
        DroppedRecordCase{"nameLongerThan255Bytes", entry(QString(256, QLatin1Char('n')), record("S800"))},
        DroppedRecordCase{"nameNotAString", entry(qint64(5), record("S800"))},
        DroppedRecordCase{"noRecordBytes", entry(QStringLiteral("Bad"), QByteArray())},
        DroppedRecordCase{"notADictionary", QVariant(QStringLiteral("Bad"))},
        DroppedRecordCase{"compressedBeyondWhatARecordMayBe",
                          entry(QStringLiteral("Bad"), packed(0x7FFFFFFF, qCompress(record("S800")).mid(4))), 2},
        DroppedRecordCase{"compressedLengthDiffersFromTheStream",
                          entry(QStringLiteral("Bad"), packed(65, qCompress(record("S800")).mid(4))), 2},
        DroppedRecordCase{"compressedStreamDamaged", entry(QStringLiteral("Bad"), packed(64, QByteArray(40, 'z'))), 2},
        DroppedRecordCase{"compressedChecksumWrong",
                          entry(QStringLiteral("Bad"), [] {
                              // The stream ends with its own checksum, so changing the last byte
                              // leaves the compressed data intact and makes only the checksum
                              // disagree.
                              QByteArray bytes = qCompress(record("S800"));
                              bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
                              return bytes;
                          }()), 2},
        DroppedRecordCase{"compressedStreamWithBytesAfterIt",
                          entry(QStringLiteral("Bad"), qCompress(record("S800")) + "x"), 2},
        DroppedRecordCase{"compressedRecordOnlyALength", entry(QStringLiteral("Bad"), packed(64, QByteArray())), 2},
        DroppedRecordCase{"packedWithoutItsMark", entry(QStringLiteral("Bad"), qCompress(record("S800"))), 3},
        DroppedRecordCase{"packedChecksumWrong",
                          entry(QStringLiteral("Bad"), [] {
                              // Mark and length take bytes 0 to 7, the first stretch 8 to 23, and
                              // the second has its offset and size at 24 to 31 and its data from
                              // 32. Byte 40 is therefore byte 24 of the record, and the checksum
                              // at the end no longer fits.
                              QByteArray bytes = packedForm(record("S800"));
                              bytes[40] = char(bytes[40] ^ 1);   // a byte of the fill
                              return bytes;
                          }()), 3},
        DroppedRecordCase{"packedCutShort", entry(QStringLiteral("Bad"), packedForm(record("S800")).left(3)), 3},
        DroppedRecordCase{"packedBeyondWhatARecordMayBe",
                          entry(QStringLiteral("Bad"), packedForm(0x7FFFFFFF, {{0, record("S800")}})), 3},
        DroppedRecordCase{"packedStretchBeyondTheRecord",
                          entry(QStringLiteral("Bad"), packedForm(64, {{0, record("S800").left(32)}, {60, "abcde"}})), 3},
        DroppedRecordCase{"packedStretchesOverlap",
                          entry(QStringLiteral("Bad"), packedForm(64, {{0, record("S800")}, {20, "abcd"}})), 3},
        DroppedRecordCase{"packedStretchLongerThanWhatFollows",
                          entry(QStringLiteral("Bad"), [] {
                              // The stretch claims 64 bytes but 40 follow, and the checksum after
                              // them is correct. The claimed size has to be compared with what is
                              // left before it is used.
                              QByteArray bytes = "TZR1" + bigEndian(64) + bigEndian(0) + bigEndian(64) + record("S800").left(40);
                              return bytes + bigEndian(crc32Of(bytes));
                          }()), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Records of the core's real size (596,608 bytes, mostly empty path
// buffers), each printer's own bytes scattered through it.
QList<StoredPrinterRecord> fullSizePrinters(int count)
{
    QList<StoredPrinterRecord> printers;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(596608, '\0');
        std::memcpy(bytes.data(), "S800", 4);
        // Starts behind the object slot and marks 63 places, each in a different 8-byte word. The
        // value i + 1 is never zero for the counts used here, so the marks count as data and
        // differ from printer to printer.
        for (qsizetype at = 16; at < bytes.size(); at += 9528)
            bytes[at] = char(i + 1);
        // The path is 23 characters plus one letter, exactly the 24 bytes it replaces, so the size
        // of the record does not change.
        bytes.replace(470700, 24, QByteArray("/home/u/Pictures/Scans/") + char('A' + i));
        printers.append({QStringLiteral("Tessaro MFP %1").arg(i), QString(), bytes, {{8, QStringLiteral("file:///x")}}});
    }
    return printers;
}

TEST_F(PrinterPrefsTest, TwentyFivePrintersOfFullSizeLoadAgain)
{
    // Twenty-five records are 14,915,200 bytes, and nearly 20 million as the base64 text of an XML
    // property list. Stored as they are they would not fit the 16 MiB file that a later test
    // speaks of.
    const QList<StoredPrinterRecord> printers = fullSizePrinters(25);
    ASSERT_TRUE(PreferenceManager().writePrinterPrefs(printers));
    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), printers.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].printerName, printers[i].printerName);
        // Compared inside EXPECT_TRUE, so a failure names the printer instead of printing two
        // records of half a megabyte.
        EXPECT_TRUE(read[i].record == printers[i].record) << "printer " << i;
        EXPECT_EQ(read[i].objects, printers[i].objects);
    }
    // No .bad file may appear: loading must not have treated the large file as damaged.
    EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral(".bad")));
}

// What the packed form must carry over: zeros at either end, a record with
// no zero word, a length that is no multiple of eight. Each row is read back
// from the file, and its stored form holds no more than its non-zero words.
struct PackedRecordCase {
    const char* name;
    QByteArray record;
    // The exact size of the stored form: those 12 bytes, and for each stretch 8 for its offset and
    // size plus its data.
    qsizetype storedBytes;   // mark, length and checksum are 12
};

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed start value gives the same bytes in each run, which the expected sizes rely on:
    // they assume one unbroken stretch, so no aligned word may come out all zero.
    quint32 state = 777;
    // Takes the top eight bits of the state, since the low bits of such a generator repeat after
    // short periods.
    for (char& byte : bytes)
        byte = char((state = state * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// A record of zeros with single bytes set at the given offsets, so a row can say exactly which
// words must be stored.
QByteArray withBytes(qsizetype size, const QList<QPair<qsizetype, char>>& bytes)
{
    QByteArray record(size, '\0');
    for (const auto& [at, value] : bytes)
        record[at] = value;
    return record;
}

class PackedRecord : public PrinterPrefsTest, public ::testing::WithParamInterface<PackedRecordCase> {};

TEST_P(PackedRecord, ComesBackWhole)
{
    const StoredPrinterRecord printer{QStringLiteral("Packed"), QString(), GetParam().record, {}};
    // The record is written twice, so the second copy also shows that unpacking one record does
    // not disturb the next.
    ASSERT_TRUE(PreferenceManager().writePrinterPrefs({printer, printer}));
    QList<StoredPrinterRecord> read;
    // An empty hook means no validation by the caller; these records do not carry the S800
    // signature.
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, {}));
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0].record == GetParam().record);
    EXPECT_TRUE(read[1].record == GetParam().record);

    QString error;
    // Looks at the file itself, because a round trip alone would also succeed if the records were
    // stored unpacked.
    const std::optional<QVariant> stored = PropertyList::readFile(file(), &error);
    ASSERT_TRUE(stored) << error.toStdString();
    EXPECT_EQ(stored->toMap().value(QStringLiteral("FormatVersion")), QVariant(qint64(3)));
    const QByteArray bytes =
        stored->toMap().value(QStringLiteral("Printers")).toList().value(0).toMap().value(QStringLiteral("Record")).toByteArray();
    EXPECT_TRUE(bytes.startsWith("TZR1"));
    EXPECT_EQ(bytes.size(), GetParam().storedBytes);
}

// The sizes follow from 8-byte words. Bytes 470700 and 470708 lie in the neighbouring words at
// 470696 and 470704, which form one stretch of 16, so 12 + 8 + 16 = 36. A length of 1003 ends in a
// word of 3 bytes at offset 1000, hence 12 + 8 + 8 + 8 + 3 = 39. A record of zeros has no stretch
// and takes just the 12.
INSTANTIATE_TEST_SUITE_P(
    Settery, PackedRecord,
    ::testing::Values(
        PackedRecordCase{"allZero", QByteArray(596616, '\0'), 12},
        PackedRecordCase{"nonZeroAtTheVeryStartAndEnd", withBytes(596616, {{0, 'S'}, {596615, 'e'}}), 12 + 2 * (8 + 8)},
        PackedRecordCase{"nonZeroInTheMiddle", withBytes(596616, {{470700, '/'}, {470708, 'x'}}), 12 + 8 + 16},
        PackedRecordCase{"noise", noise(100000), 12 + 8 + 100000},
        PackedRecordCase{"oddLengthEndingInAShortWord", withBytes(1003, {{3, 'a'}, {1002, 'z'}}), 12 + 8 + 8 + 8 + 3},
        PackedRecordCase{"oddLengthNoise", noise(100003), 12 + 8 + 100003},
        PackedRecordCase{"oneByte", QByteArray(1, 'x'), 12 + 8 + 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Files written by earlier versions: records kept as they are (version 1),
// and records packed one by one with qCompress at level 9 or in the same
// form at the fastest level (version 2); and by this one (version 3).
struct StoredFileCase {
    const char* name;
    qint64 version;
    // A plain function pointer is enough, since the lambdas in the rows capture nothing.
    QByteArray (*store)(const QByteArray& record);
};

class StoredFile : public PrinterPrefsTest, public ::testing::WithParamInterface<StoredFileCase> {};

TEST_P(StoredFile, LoadsEveryRecord)
{
    const QList<StoredPrinterRecord> printers = fullSizePrinters(3);
    QVariantList entries;
    // Each record is put into its stored form by the row and not by the manager, which itself
    // writes version 3.
    for (const StoredPrinterRecord& printer : printers)
        entries.append(entry(printer.printerName, GetParam().store(printer.record)));
    writeStored(entries, GetParam().version);
    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), printers.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        EXPECT_TRUE(read[i].record == printers[i].record) << "printer " << i;
}

// The two rows of version 2 differ in compression level alone. The level changes the stream but
// not how it is unpacked, so the reader needs no hint about it.
INSTANTIATE_TEST_SUITE_P(
    Settery, StoredFile,
    ::testing::Values(StoredFileCase{"uncompressed", 1, [](const QByteArray& bytes) { return bytes; }},
                      StoredFileCase{"levelNine", 2, [](const QByteArray& bytes) { return qCompress(bytes, 9); }},
                      StoredFileCase{"fastestLevel", 2, [](const QByteArray& bytes) { return qCompress(bytes, 1); }},
                      StoredFileCase{"nonZeroStretches", 3, [](const QByteArray& bytes) { return packedForm(bytes); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterPrefsTest, AListTheReaderWouldRefuseIsNotWrittenAndTheOldFileStays)
{
    PreferenceManager manager;
    const QList<StoredPrinterRecord> kept = fullSizePrinters(2);
    // Puts a good file in place first; the refused writes below must leave exactly this one
    // behind.
    ASSERT_TRUE(manager.writePrinterPrefs(kept));

    // Bytes that do not compress: 17 MiB of them cannot fit a 16 MiB file.
    QList<StoredPrinterRecord> tooMuch = kept;
    // The state runs on from one record to the next, so the 17 records differ from each other.
    // Each is 1 MiB, well below the limit for a single record, so it is their sum that has to be
    // refused.
    quint32 state = 12345;
    for (int i = 0; i < 17; ++i) {
        QByteArray bytes(1024 * 1024, '\0');
        std::memcpy(bytes.data(), "S800", 4);
        // Starting at 16 keeps the signature and leaves the object slot at 8 zero.
        for (qsizetype at = 16; at < bytes.size(); ++at)
            bytes[at] = char((state = state * 1664525u + 1013904223u) >> 24);
        tooMuch.append({QStringLiteral("Noise %1").arg(i), QString(), bytes, {}});
    }
    EXPECT_FALSE(manager.writePrinterPrefs(tooMuch));
    // One record beyond what a record may unpack to is refused too.
    EXPECT_FALSE(manager.writePrinterPrefs({{QStringLiteral("Huge"), QString(), QByteArray(4 * 1024 * 1024 + 1, 'S'), {}}}));

    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].printerName, kept[0].printerName);
    EXPECT_TRUE(read[1].record == kept[1].record);
}

TEST_F(PrinterPrefsTest, AnUnreadableFileIsKeptAsBadAndNeverOverwritten)
{
    const QByteArray damaged = "<plist version=\"1.0\"><dict><key>Printers</key><array>";
    writeTestFile(file(), damaged);
    PreferenceManager manager;
    // Starts with one element, so the empty list checked below proves that a failed read clears
    // what the caller passed in.
    QList<StoredPrinterRecord> read{StoredPrinterRecord{}};
    EXPECT_FALSE(manager.readPrinterPrefs(&read, signatureS800));
    EXPECT_TRUE(read.isEmpty());

    // The damaged file was moved aside by the read, so this write starts a new one and the manager
    // is usable again.
    ASSERT_TRUE(manager.writePrinterPrefs({{QStringLiteral("New"), QString(), record("S800"), {}}}));
    QFile bad(file() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), damaged);
    ASSERT_TRUE(manager.readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].printerName, QStringLiteral("New"));
}

// Writing reads the file under its lock first: a file damaged since the
// last read is kept aside before the new records take its place, and one that
// cannot be kept aside (every .bad name taken) is left alone, nothing written.
TEST_F(PrinterPrefsTest, AFileDamagedSinceTheLastReadIsKeptAsideBeforeAWrite)
{
    // Well-formed, but its top is an array, so there are no printer records to be found in it.
    const QByteArray damaged = "<plist version=\"1.0\"><array/></plist>";
    PreferenceManager manager;
    ASSERT_TRUE(manager.writePrinterPrefs({{QStringLiteral("Old"), QString(), record("S800"), {}}}));
    // The file changes behind the manager's back after its own successful write, so what it
    // remembers from then no longer holds.
    writeTestFile(file(), damaged);
    ASSERT_TRUE(manager.writePrinterPrefs({{QStringLiteral("New"), QString(), record("S800"), {}}}));
    QFile bad(file() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), damaged);
    QList<StoredPrinterRecord> read;
    ASSERT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].printerName, QStringLiteral("New"));

    // The name .bad itself was taken by the step above; with .bad.1 to .bad.99 filled here, no
    // name is left to move the file to.
    for (int i = 1; i < 100; ++i)
        writeTestFile(file() + QStringLiteral(".bad.%1").arg(i), "taken");
    writeTestFile(file(), damaged);
    // Refusing to write is the only way to keep the damaged bytes now, so they must still be in
    // place afterwards.
    EXPECT_FALSE(manager.writePrinterPrefs({{QStringLiteral("Newer"), QString(), record("S800"), {}}}));
    QFile stays(file());
    ASSERT_TRUE(stays.open(QIODevice::ReadOnly));
    EXPECT_EQ(stays.readAll(), damaged);
}

// The model database's printer list has "FormatVersion" 1 and "Printers" as
// the record file has: put in its place, it is not taken for a file whose
// records were all dropped and then overwritten.
struct OtherKindCase {
    const char* name;
    // Entries for a file of version 1, none of which has the form of a printer record.
    QVariantList printers;
};

class PropertyListOfAnotherKind : public PrinterPrefsTest, public ::testing::WithParamInterface<OtherKindCase> {};

TEST_P(PropertyListOfAnotherKind, IsRefusedAndKeptAside)
{
    writeStored(GetParam().printers);
    QFile stored(file());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The bytes are read before the manager sees the file, to compare them with the copy kept
    // aside.
    const QByteArray original = stored.readAll();
    stored.close();

    QList<StoredPrinterRecord> read{StoredPrinterRecord{}};
    // The result is false rather than true with an empty list. A caller that took such a file for
    // an empty one could go on to save over it.
    EXPECT_FALSE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file()));
    QFile bad(file() + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), original);
}

// The first row shares PrinterName and MACAddress with a real record but has no Record; the second
// has strings for entries. A string between two good records is merely dropped, as the row
// notADictionary shows; here no entry is a record, and the whole file is refused.
INSTANTIATE_TEST_SUITE_P(
    Settery, PropertyListOfAnotherKind,
    ::testing::Values(
        OtherKindCase{"modelDatabasePrinterList",
                      {QVariantMap{{QStringLiteral("PrinterName"), QStringLiteral("Tessaro Virtual MFP A4")},
                                   {QStringLiteral("ModelNameForPopupMenu"), QStringLiteral("Virtual MFP A4")},
                                   {QStringLiteral("DBFileName"), QStringLiteral("TessaroMFPA4")},
                                   {QStringLiteral("IsNetwork"), false},
                                   {QStringLiteral("MACAddress"), QString()},
                                   {QStringLiteral("SaneDevice"), QStringLiteral("tessaro:mfp-a4")}}}},
        OtherKindCase{"printersAsNames", {QStringLiteral("Tessaro Virtual MFP A4"), QStringLiteral("Other")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is the normal state before the first save: the read succeeds and clears the list,
// unlike the read of a damaged file, which clears it and reports false.
TEST_F(PrinterPrefsTest, NoFileMeansNoRecords)
{
    QList<StoredPrinterRecord> read{StoredPrinterRecord{}};
    EXPECT_TRUE(PreferenceManager().readPrinterPrefs(&read, signatureS800));
    EXPECT_TRUE(read.isEmpty());
}

} // namespace
