// The image-file item: its reply, tooltip, dates, cut names and drag image.

#include "NotificationCenter.h"
#include "TableFixture.h"
#include "WDCFileManager.h"

#include <QCoreApplication>
#include <QFontMetricsF>

namespace {

// Catches the notice an item posts once its data is there. The observer is registered with no
// particular sender, so `posted` also gets notices of items other than the one under test. Each
// entry is the sender's address, which lets a test count the notices of its own item or compare
// the whole list.
class ImageFileReply : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(kWDCImageFilePrepared), nullptr,
            [this](const Notification& note) { posted.append(note.object); });
    }
    void TearDown() override
    {
        // The registered callback captures this fixture, so it has to be taken out before the
        // fixture goes.
        NotificationCenter::defaultCenter().removeObserver(&observer);
        TableFixture::TearDown();
    }
    QObject observer;
    QList<const void*> posted;
};

TEST_F(ImageFileReply, AFailedPreparationMarksTheItemInvalidAndStillNotifies)
{
    auto item = makeItem(QStringLiteral("a.jpg"), true);
    // A thumbnail is set first, so finding none afterwards shows that the invalid state hides it.
    item->setThumbnail(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_TRUE(item->isLoading());
    item->dataPrepared({ { QStringLiteral("result"), -43 } });
    EXPECT_TRUE(item->isInvalid());
    EXPECT_FALSE(item->isLoading());
    EXPECT_TRUE(item->tips().isEmpty());
    EXPECT_TRUE(item->thumbnail().isNull()) << "an invalid item shows no thumbnail";
    EXPECT_EQ(posted, (QList<const void*> { item.get() }));
}

TEST_F(ImageFileReply, AReplyWithoutThumbnailOnlyEndsTheLoading)
{
    auto item = makeItem(QStringLiteral("a.jpg"), true);
    // Result 0 means success even though the reply carries nothing else: the item is valid and
    // done loading, with no tooltip to show.
    item->dataPrepared({ { QStringLiteral("result"), 0 } });
    EXPECT_FALSE(item->isInvalid());
    EXPECT_FALSE(item->isLoading());
    EXPECT_TRUE(item->tips().isEmpty());
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(ImageFileReply, TheTooltipNamesTheFileItsSizeAndWholeKibibytes)
{
    // Sizes are cut to whole units of 1024 bytes: 1023 gives 0 KB and 2048 gives 2 KB.
    for (const auto& [bytes, kib] : { std::pair { 1023, "0 KB" }, std::pair { 2048, "2 KB" } }) {
        auto item = makeItem(QStringLiteral("size.jpg"), true);
        QVariantMap reply = preparedReply(QSize(8, 6));
        reply.insert(QStringLiteral("fileSize"), bytes);
        // A fractional width is cut, not rounded: 4000.9 shows as 4000. The 30 is the height
        // preparedReply() has already put in.
        reply.insert(QStringLiteral("width"), 4000.9);
        item->dataPrepared(reply);
        EXPECT_TRUE(item->tips().startsWith(QStringLiteral("size.jpg\n"))) << item->tips().toStdString();
        EXPECT_TRUE(item->tips().contains(QStringLiteral("4000 × 30"))) << item->tips().toStdString();
        EXPECT_TRUE(item->tips().endsWith(QString::fromLatin1(kib))) << item->tips().toStdString();
    }
}

TEST_F(ImageFileReply, TheRealFileManagerAnswersAnItemOnce)
{
    auto item = WDCImageFile::imageFileAtPath(writePicture(QStringLiteral("real.jpg"), Qt::red, QSize(60, 30)));
    ASSERT_NE(item, nullptr);
    // No item is made for a file that is not there, so callers have to expect null.
    EXPECT_EQ(WDCImageFile::imageFileAtPath(path(QStringLiteral("missing.txt"))), nullptr);
    // Served until answered, however slow the machine: no clock involved.
    for (int round = 0; round < 1000 && item->isLoading(); ++round) {
        WDCFileManager::defaultManager().waitForDone();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(item->isLoading());
    EXPECT_FALSE(item->isInvalid());
    EXPECT_EQ(item->thumbnail().size(), QSize(60, 30)) << "a small picture is its own thumbnail";
    // Only this item's notices count: a late reply to an item of an earlier
    // case may arrive meanwhile.
    EXPECT_EQ(posted.count(item.get()), 1);
}

TEST(ImageFileDate, TextFollowsTheGivenPartsAndTheLanguage)
{
    // The locales are given outright, so the expected texts do not depend on the machine's
    // language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString y = QStringLiteral("2009");
    const QString m = QStringLiteral("4");
    const QString d = QStringLiteral("7");
    EXPECT_EQ(WDCImageFile::makeDateString(y, {}, {}, english), QStringLiteral("2009"));
    EXPECT_EQ(WDCImageFile::makeDateString(y, {}, {}, japanese), QStringLiteral("2009年"));
    EXPECT_EQ(WDCImageFile::makeDateString(y, m, {}, english), QStringLiteral("April 2009")) << "month first";
    EXPECT_EQ(WDCImageFile::makeDateString(y, m, {}, japanese), QStringLiteral("2009年 4月"));
    EXPECT_EQ(WDCImageFile::makeDateString(y, m, {}, german), QStringLiteral("April 2009"));
    EXPECT_TRUE(WDCImageFile::makeDateString(y, m, d, english).contains(QStringLiteral("2009")))
        << "four digits of year";
    // Parts may be left off from the end, but not from the front or the middle: without a year, or
    // with a day but no month, the text is empty.
    EXPECT_EQ(WDCImageFile::makeDateString({}, m, d, english), QString());
    EXPECT_EQ(WDCImageFile::makeDateString(y, {}, d, english), QString()) << "a day without a month";
}

TEST_F(ImageFileReply, NamesAreCutToTheWidthWithThreeFullStops)
{
    auto item = makeItem(QStringLiteral("a-rather-long-picture-name.jpg"));
    QFont font;
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    EXPECT_EQ(item->ellipsedName(font, 0), QString());
    // One unit less than the three stops need: they are still returned although they do not fit,
    // and just a width of 0 gives an empty name.
    EXPECT_EQ(item->ellipsedName(font, metrics.horizontalAdvance(QStringLiteral("...")) - 1), QStringLiteral("..."));
    EXPECT_EQ(item->ellipsedName(font, 10000), item->name());
    const QString cut = item->ellipsedName(font, 80);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), 80);
    // With the three stops chopped off, what is left must be the beginning of the real name.
    EXPECT_TRUE(item->name().startsWith(cut.chopped(3)));
}

TEST_F(ImageFileReply, TheDragImageFitsTheSizeKeepingTheShape)
{
    // The scale follows the tighter side and also enlarges: 200 by 100 is halved to 100 by 50,
    // while 50 by 50 is doubled to 100 by 100.
    for (const auto& [thumbnail, fitted] :
        { std::pair { QSize(200, 100), QSize(100, 50) }, std::pair { QSize(50, 50), QSize(100, 100) } }) {
        auto item = makeItem(QStringLiteral("d.jpg"), false, thumbnail);
        const QImage image = item->draggingImage(QSizeF(100, 100));
        EXPECT_EQ(image.size(), fitted);
        // The picture is drawn at 70 percent. An 8-bit alpha cannot hold 0.7 exactly, as 178 and
        // 179 of 255 are about 0.698 and 0.702, hence the tolerance.
        EXPECT_NEAR(image.pixelColor(fitted.width() / 2, fitted.height() / 2).alphaF(), 0.7, 0.01);
    }
    // An item still loading has no picture to drag yet and answers a null image.
    auto loading = makeItem(QStringLiteral("e.jpg"), true);
    EXPECT_TRUE(loading->draggingImage(QSizeF(100, 100)).isNull());
}

} // namespace
