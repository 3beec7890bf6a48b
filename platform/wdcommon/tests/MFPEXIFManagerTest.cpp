#include "MFPEXIFManager.h"
#include "TempHome.h"

#include <QBuffer>
#include <QImage>

namespace {

// A JPEG whose Exif holds FileSource 3 and SceneType 1, built byte by byte:
// a little-endian TIFF structure with IFD0 pointing at an Exif IFD of two
// one-byte UNDEFINED entries.
QByteArray jpegWithSourceAndScene()
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto u16 = [&tiff](quint16 value) { tiff.append(char(value & 0xFF)).append(char(value >> 8)); };
    const auto u32 = [&](quint32 value) { u16(quint16(value & 0xFFFF)); u16(quint16(value >> 16)); };
    u16(1);                                   // IFD0: one entry
    u16(0x8769), u16(4), u32(1), u32(26);     // the Exif IFD is at offset 26
    u32(0);
    u16(2);                                   // Exif IFD: two entries
    u16(0xA300), u16(7), u32(1), u32(3);      // FileSource: digital still camera
    u16(0xA301), u16(7), u32(1), u32(1);      // SceneType: directly photographed
    u32(0);
    static_assert(8 + 2 + 12 + 4 + 2 + 24 + 4 == 56);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF)).append(payload);

    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "jpeg");
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST(MFPEXIFManager, UserDataCarriesTheFactsAndOnlyTheEnabledItems)
{
    MFPEXIFManager record;
    record.setModelName(QStringLiteral("MFP-A4"));
    record.setImageSize(QSizeF(2480.7, 3508.2));
    record.setResolution(300, 300);
    record.setPenetration(true);
    record.setSceneType(3);
    record.setShutterSpeed(5);
    record.setAperture(2);
    record.setISOSpeed(3);
    record.setExposureMode(7);   // beyond the list: never written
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
    record.setExifItemEnabled(true, MFPEXIFManager::kUserCommentTag);
    record.copyExifDataAtMgr(remembered);
    EXPECT_EQ(record.artist(), QStringLiteral("Office"));
    EXPECT_TRUE(record.flash());
    EXPECT_TRUE(record.isExifItemEnabledAtTag(MFPEXIFManager::kArtistTag));
    EXPECT_FALSE(record.isExifItemEnabledAtTag(MFPEXIFManager::kUserCommentTag));
    EXPECT_EQ(record.modelName(), QStringLiteral("MFP-A4"));
    EXPECT_FALSE(record.isExifItemEnabledAtTag(10));
    EXPECT_FALSE(record.isExifItemEnabledAtTag(-1));
}

class MFPEXIFManagerFiles : public TempHome {};

TEST_F(MFPEXIFManagerFiles, ReadsFileSourceAndSceneTypeFromAFile)
{
    const QString camera = path(QStringLiteral("camera.jpg"));
    writeTestFile(camera, jpegWithSourceAndScene());
    MFPEXIFManager record;
    ASSERT_TRUE(record.getExifInfoForPath(camera));
    EXPECT_EQ(record.fileSource(), 3);
    EXPECT_EQ(record.sceneType(), 1);

    QImage plain(8, 8, QImage::Format_RGB888);
    plain.fill(Qt::white);
    const QString noExif = path(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(plain.save(noExif, "jpeg"));
    writeTestFile(path(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF\xE1\x00\x10", 6));
    for (const QString& file : {noExif, path(QStringLiteral("broken.jpg")), path(QStringLiteral("missing.jpg"))}) {
        MFPEXIFManager other;
        EXPECT_FALSE(other.getExifInfoForPath(file)) << file.toStdString();
        EXPECT_EQ(other.fileSource(), 0);
    }
}

} // namespace
