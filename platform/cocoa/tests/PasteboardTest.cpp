#include "Pasteboard.h"

#include <QMimeData>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using Pasteboard::ImageFileItem;

QByteArray le32(quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), 4);
}

QByteArray le64(qint64 value)
{
    const qint64 little = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&little), 8);
}

QByteArray item(qint64 number, quint32 flags, const QByteArray& path)
{
    return le64(number) + le32(flags) + le32(quint32(path.size())) + path;
}

TEST(ImageFilePayload, RoundTripKeepsNumbersPathsAndFlagsInOrder)
{
    const QList<ImageFileItem> items {
        { 3, QStringLiteral("/home/me/Pictures/IMG_0003.jpg"), Pasteboard::kImageFileChecked },
        { 1, QStringLiteral("/home/me/Bilder/Ära – café.tif"), Pasteboard::kImageFileSelected },
        { 7, QString(), 0 },
    };
    const auto decoded = Pasteboard::decodeImageFiles(Pasteboard::encodeImageFiles(items));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, items);

    const auto none = Pasteboard::decodeImageFiles(Pasteboard::encodeImageFiles({}));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

struct RefusedPayload {
    const char* name;
    QByteArray data;
};

class RefusedImageFilePayload : public ::testing::TestWithParam<RefusedPayload> {};

TEST_P(RefusedImageFilePayload, IsNotRead)
{
    EXPECT_FALSE(Pasteboard::decodeImageFiles(GetParam().data).has_value());
}

const QByteArray kOurs = Pasteboard::processToken();
const QByteArray kOnePicture = le32(1) + item(1, 0, "/a.jpg");

INSTANTIATE_TEST_SUITE_P(Pasteboard, RefusedImageFilePayload,
    ::testing::Values(
        RefusedPayload{"empty", QByteArray()},
        RefusedPayload{"shortToken", kOurs.first(8)},
        RefusedPayload{"foreignToken", QByteArray(16, '\x5a') + kOnePicture},
        // What another program would send: the old form, raw record bytes without any token.
        RefusedPayload{"rawRecordBytes", QByteArray(296, '\x01')},
        RefusedPayload{"tokenOnly", kOurs},
        RefusedPayload{"countBeyondData", kOurs + le32(2) + item(1, 0, "/a.jpg")},
        RefusedPayload{"countBeyondBound", kOurs + le32(quint32(Pasteboard::kMaxImageFileItems + 1))},
        RefusedPayload{"pathBeyondData", kOurs + le32(1) + le64(1) + le32(0) + le32(50) + "/a.jpg"},
        RefusedPayload{"pathBeyondBound",
            kOurs + le32(1) + item(1, 0, QByteArray(Pasteboard::kMaxPathBytes + 1, 'a'))},
        RefusedPayload{"invalidUtf8", kOurs + le32(1) + item(1, 0, "/\xff\xfe.jpg")},
        RefusedPayload{"nulInPath", kOurs + le32(1) + item(1, 0, QByteArray("/a\0b", 4))},
        RefusedPayload{"trailingByte", kOurs + kOnePicture + "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistryIdPayload, RoundTripKeepsIdsInOrderAndRidesOnItsOwnType)
{
    const QList<quint64> ids { 7, 1, 0xffffffffffffffffULL, 7 };
    EXPECT_EQ(Pasteboard::decodeRegistryIds(Pasteboard::encodeRegistryIds(ids)), ids);
    EXPECT_EQ(Pasteboard::decodeRegistryIds(Pasteboard::encodeRegistryIds({})), QList<quint64>());

    QMimeData data;
    EXPECT_FALSE(Pasteboard::wdcImageFiles(data).has_value());
    Pasteboard::setWdcImageFiles(data, ids);
    EXPECT_EQ(Pasteboard::wdcImageFiles(data), ids);
    EXPECT_FALSE(Pasteboard::imageFiles(data).has_value()) << "the grid's type is another one";
}

class RefusedRegistryIdPayload : public ::testing::TestWithParam<RefusedPayload> {};

TEST_P(RefusedRegistryIdPayload, IsNotRead)
{
    EXPECT_FALSE(Pasteboard::decodeRegistryIds(GetParam().data).has_value());
}

INSTANTIATE_TEST_SUITE_P(Pasteboard, RefusedRegistryIdPayload,
    ::testing::Values(
        RefusedPayload{"empty", QByteArray()},
        RefusedPayload{"foreignToken", QByteArray(16, '\x5a') + le32(1) + le64(1)},
        // What the old form carried: the decimal addresses of the items, no token.
        RefusedPayload{"decimalAddresses", QByteArray("(\"140234987654320\")")},
        RefusedPayload{"tokenOnly", kOurs},
        RefusedPayload{"countBeyondData", kOurs + le32(2) + le64(1)},
        RefusedPayload{"countBeyondBound", kOurs + le32(quint32(Pasteboard::kMaxRegistryIds + 1))},
        RefusedPayload{"partialId", kOurs + le32(1) + le64(1).first(5)},
        RefusedPayload{"trailingByte", kOurs + le32(1) + le64(1) + "x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrivatePayload, OnlyOurOwnTokenUnwraps)
{
    const QByteArray wrapped = Pasteboard::wrapPrivate("body");
    EXPECT_EQ(Pasteboard::unwrapPrivate(wrapped), QByteArray("body"));
    QByteArray tampered = wrapped;
    tampered[3] = char(tampered[3] ^ 1);
    EXPECT_FALSE(Pasteboard::unwrapPrivate(tampered).has_value());
    EXPECT_EQ(Pasteboard::processToken(), Pasteboard::processToken()) << "fixed for the process";
}

TEST(FilePasteboard, FilesGoOutForFileManagersAndOnlyLocalOnesComeIn)
{
    QMimeData out;
    Pasteboard::setFiles(out, { QStringLiteral("/tmp/a b.jpg"), QStringLiteral("/tmp/c.pdf") });
    EXPECT_EQ(out.data(QStringLiteral("text/uri-list")).trimmed(), QByteArray("file:///tmp/a%20b.jpg\r\nfile:///tmp/c.pdf"));
    EXPECT_EQ(out.data(QString::fromLatin1(kCopiedFilesPasteboardType)),
        QByteArray("copy\nfile:///tmp/a%20b.jpg\nfile:///tmp/c.pdf"));
    EXPECT_EQ(Pasteboard::files(out), QStringList({ QStringLiteral("/tmp/a b.jpg"), QStringLiteral("/tmp/c.pdf") }));

    QMimeData mixed;
    mixed.setUrls({ QUrl(QStringLiteral("https://example.org/x.jpg")), QUrl::fromLocalFile(QStringLiteral("/tmp/d.tif")) });
    EXPECT_EQ(Pasteboard::files(mixed), QStringList { QStringLiteral("/tmp/d.tif") });

    QMimeData copiedOnly;
    copiedOnly.setData(QString::fromLatin1(kCopiedFilesPasteboardType), "cut\nfile:///tmp/e.png\n");
    EXPECT_EQ(Pasteboard::files(copiedOnly), QStringList { QStringLiteral("/tmp/e.png") });

    QMimeData text;
    text.setText(QStringLiteral("/tmp/f.jpg"));
    EXPECT_TRUE(Pasteboard::files(text).isEmpty()) << "plain text is no file";
}

} // namespace
