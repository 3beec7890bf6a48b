/*
 * Checks the record in both directions: what createUserData puts in the map, and what
 * getExifInfoForPath takes from real JPEG bytes. The reading test needs no sample pictures:
 * jpegWithExif builds a small TIFF structure with exactly the tags under test and slips it into a
 * JPEG that Qt encodes. The remaining tests hold the value lists to their sizes and the copy to
 * the user items.
 */
#include "MFPEXIFManager.h"
#include "TempHome.h"

#include <QBuffer>
#include <QImage>

#include <initializer_list>

namespace {

// One entry of the Exif IFD: tag, type (3 SHORT, 7 UNDEFINED) and a value
// that fits the entry itself.
struct ExifEntry {
    quint16 tag;
    quint16 type;
    quint16 value;
};

// A JPEG with the given Exif IFD entries (ascending tags), built byte by
// byte: a little-endian TIFF structure with IFD0 pointing at the Exif IFD.
QByteArray jpegWithExif(std::initializer_list<ExifEntry> entries)
{
    // The length is given because the text contains zero bytes, which would otherwise end it. The
    // last four bytes place IFD0 at offset 8, right behind this header.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto u16 = [&tiff](quint16 value) { tiff.append(char(value & 0xFF)).append(char(value >> 8)); };
    const auto u32 = [&](quint32 value) { u16(quint16(value & 0xFFFF)); u16(quint16(value >> 16)); };
    u16(1);                                   // IFD0: one entry
    // 8 bytes of header, 2 of entry count, 12 for this entry and 4 for the next-IFD offset make
    // 26, so another IFD0 entry would move the Exif IFD by 12.
    u16(0x8769), u16(4), u32(1), u32(26);     // the Exif IFD is at offset 26
    u32(0);
    u16(quint16(entries.size()));
    // An entry takes 12 bytes and has a count of 1. In little-endian order the value's low byte
    // comes first, where both a SHORT and a single UNDEFINED byte begin, so one layout serves both
    // types.
    for (const ExifEntry& entry : entries)
        u16(entry.tag), u16(entry.type), u32(1), u32(entry.value);
    u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length is big-endian, unlike the TIFF data, and counts its own two bytes but not
    // the marker. Two entries give 56 bytes of TIFF, a payload of 62 and a length of 64.
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF)).append(payload);

    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "jpeg");
    // The first two bytes are the start-of-image marker; the Exif segment goes directly behind it,
    // ahead of the rest that Qt wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

constexpr ExifEntry kCameraSource {0xA300, 7, 3};        // FileSource: digital still camera
constexpr ExifEntry kDirectlyPhotographed {0xA301, 7, 1}; // SceneType, on nearly every camera picture
ExifEntry captureType(quint16 value) { return {0xA406, 3, value}; }

TEST(MFPEXIFManager, UserDataCarriesTheFactsAndOnlyTheEnabledItems)
{
    MFPEXIFManager record;
    record.setModelName(QStringLiteral("MFP-A4"));
    record.setImageSize(QSizeF(2480.7, 3508.2));
    record.setResolution(300, 300);
    record.setPenetration(true);
    record.setSceneType(3);
    // Indices count from 0 within each list: shutter 5 is 1/125, aperture 2 is 28/10 and ISO 3 is
    // 400.
    record.setShutterSpeed(5);
    record.setAperture(2);
    record.setISOSpeed(3);
    record.setExposureMode(7);   // beyond the list: never written
    // Filled in but never enabled, so its key has to be missing.
    record.setTitle(QStringLiteral("Receipts"));
    for (int tag : {MFPEXIFManager::kSceneTypeTag, MFPEXIFManager::kShutterSpeedTag, MFPEXIFManager::kApertureTag,
                    MFPEXIFManager::kISOSpeedTag, MFPEXIFManager::kExposureModeTag})
        record.setExifItemEnabled(true, tag);

    const QVariantMap data = record.createUserData();
    const struct {
        const char* key;
        const char* value;   // nullptr: must be absent
    } rows[] = {
        {"Exif.Image.Model", "MFP-A4"},
        {"Exif.Photo.PixelXDimension", "2480"},
        {"Exif.Photo.PixelYDimension", "3508"},
        {"Exif.Image.XResolution", "300/1"},
        {"Exif.Photo.FileSource", "1"},
        {"Exif.Photo.SceneCaptureType", "3"},
        {"Exif.Photo.ExposureTime", "1/125"},
        {"Exif.Photo.FNumber", "28/10"},
        {"Exif.Photo.ISOSpeedRatings", "400"},
        {"Exif.Photo.ExposureMode", nullptr},
        {"Exif.Image.ImageDescription", nullptr},
        {"Exif.Photo.Flash", nullptr},
    };
    for (const auto& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        if (row.value)
            EXPECT_EQ(data.value(key).toString(), QLatin1String(row.value)) << row.key;
        else
            EXPECT_FALSE(data.contains(key)) << row.key;
    }
    EXPECT_EQ(MFPEXIFManager().createUserData().value(QStringLiteral("Exif.Photo.FileSource")).toString(),
              QStringLiteral("2"))
        << "a fresh record describes a reflective scan";
}

TEST(MFPEXIFManager, ListsHoldAsManyValuesAsTheSettingsOffer)
{
    using Kind = MFPEXIFManager::ExifValueKind;
    EXPECT_EQ(MFPEXIFManager::exifValueCount(Kind::SceneType), 4);
    EXPECT_EQ(MFPEXIFManager::exifValueCount(Kind::ExposureMode), 3);
    EXPECT_EQ(MFPEXIFManager::exifValueCount(Kind::ShutterSpeed), 17);
    EXPECT_EQ(MFPEXIFManager::exifValueCount(Kind::Aperture), 11);
    EXPECT_EQ(MFPEXIFManager::exifValueCount(Kind::ISOSpeed), 7);
    EXPECT_EQ(MFPEXIFManager::exifValueText(Kind::Aperture, 2), QStringLiteral("F2.8"));
    // Seven ISO values use the indices 0 to 6, so 7 is the first one out of range.
    EXPECT_TRUE(MFPEXIFManager::exifValueText(Kind::ISOSpeed, 7).isEmpty());
}

TEST(MFPEXIFManager, CopyTakesUserItemsAndFlagsButNotTheScanFacts)
{
    MFPEXIFManager remembered;
    remembered.setArtist(QStringLiteral("Office"));
    remembered.setFlash(true);
    remembered.setExifItemEnabled(true, MFPEXIFManager::kArtistTag);
    remembered.setModelName(QStringLiteral("other model"));
    MFPEXIFManager record;
    record.setModelName(QStringLiteral("MFP-A4"));
    // Enabled only here, so a check below fails if the copy merges the flags instead of replacing
    // them.
    record.setExifItemEnabled(true, MFPEXIFManager::kUserCommentTag);
    record.copyExifDataAtMgr(remembered);
    EXPECT_EQ(record.artist(), QStringLiteral("Office"));
    EXPECT_TRUE(record.flash());
    EXPECT_TRUE(record.isExifItemEnabledAtTag(MFPEXIFManager::kArtistTag));
    EXPECT_FALSE(record.isExifItemEnabledAtTag(MFPEXIFManager::kUserCommentTag));
    EXPECT_EQ(record.modelName(), QStringLiteral("MFP-A4"));
    // 10 and -1 lie just outside the valid tags 0 to 9.
    EXPECT_FALSE(record.isExifItemEnabledAtTag(10));
    EXPECT_FALSE(record.isExifItemEnabledAtTag(-1));
}

class MFPEXIFManagerFiles : public TempHome {};

TEST_F(MFPEXIFManagerFiles, ReadsFileSourceAndSceneTypeFromAFile)
{
    // The scene is the capture type, never SceneType's "directly photographed".
    const struct {
        const char* name;
        QByteArray jpeg;
        std::int32_t scene;
    } rows[] = {
        {"standard", jpegWithExif({kCameraSource, kDirectlyPhotographed, captureType(0)}), 0},
        {"portrait", jpegWithExif({kCameraSource, kDirectlyPhotographed, captureType(2)}), 2},
        {"night", jpegWithExif({kCameraSource, captureType(3)}), 3},
        {"no capture type", jpegWithExif({kCameraSource, kDirectlyPhotographed}), 0},
        {"unknown capture type", jpegWithExif({kCameraSource, captureType(9)}), 0},
    };
    // A new record for each row keeps a scene read earlier from hiding a failed read.
    for (const auto& row : rows) {
        const QString camera = path(QString::fromLatin1(row.name) + QStringLiteral(".jpg"));
        writeTestFile(camera, row.jpeg);
        MFPEXIFManager record;
        ASSERT_TRUE(record.getExifInfoForPath(camera)) << row.name;
        EXPECT_EQ(record.fileSource(), 3) << row.name;
        EXPECT_EQ(record.sceneType(), row.scene) << row.name;
    }

    QImage plain(8, 8, QImage::Format_RGB888);
    plain.fill(Qt::white);
    const QString noExif = path(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(plain.save(noExif, "jpeg"));
    // The APP1 segment announces 16 bytes, its length field included, but the data ends right
    // after that field.
    writeTestFile(path(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF\xE1\x00\x10", 6));
    for (const QString& file : {noExif, path(QStringLiteral("broken.jpg")), path(QStringLiteral("missing.jpg"))}) {
        // A fresh record has source 0, so the second check shows that the failed read left it
        // alone.
        MFPEXIFManager other;
        EXPECT_FALSE(other.getExifInfoForPath(file)) << file.toStdString();
        EXPECT_EQ(other.fileSource(), 0);
    }
}

} // namespace
