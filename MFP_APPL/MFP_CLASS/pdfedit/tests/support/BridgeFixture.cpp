/*
 * Sets up a run of the image-fix bridge against a scripted window and collects what the run
 * announces. SetUp installs a new shared controller and the fake start-up, makeList supplies the
 * pictures, and run stores a script before it calls the controller. Copies and close notices then
 * gather in the fixture's members, where a test compares them. The controller, the lists and the
 * managers are shared by the whole process, so TearDown has to undo each replacement.
 */
#include "BridgeFixture.h"

#include "MFPPCInfoManager.h"
#include "NotificationCenter.h"
#include "PicData.h"
#include "PreferenceManager.h"

#include <exiv2/exiv2.hpp>

#include <QImage>
#include <QUrl>

// GoogleTest finds this overload through the argument's type and uses it when a comparison fails,
// so the message reads like "a.jpg, b.jpg -> c.jpg".
void PrintTo(const WrittenCopy& written, std::ostream* out)
{
    *out << written.sources.join(QStringLiteral(", ")).toStdString() << " -> " << written.copy.toStdString();
}

void fillSelectedImageList(SelectedImageList& selected, const QStringList& paths)
{
    selected.removeAllImages();
    for (const QString& path : paths) {
        ImageFile item;
        item.path = path;
        PicData record;
        record.path = path;
        selected.addImageFile(item, record);
    }
}

void BridgeFixture::SetUp()
{
    TempHome::SetUp();
    SelectedImageList::setCurrent(&selected);
    MendpixControler::setSharedForTest(std::make_unique<MendpixControler>());
    // The connection belongs to one controller object, so it can be made only after the new
    // controller is in place.
    noteCopies(MendpixControler::sharedMendpixControler(), observer, copies);
    MendpixControler::setStartUpForTest(FakeMendpix::startUp);
    FakeMendpix::reset();
    PreferenceManager::setSharedForTest(nullptr);
    MFPPCInfoManager::setSharedForTest(nullptr);
    NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(kMFPMendpixClose), nullptr,
        [this](const Notification&) { ++closes; });
}

void BridgeFixture::TearDown()
{
    // The callback captures this fixture, so it must be gone from the notification centre before
    // the fixture is.
    NotificationCenter::defaultCenter().removeObserver(&observer);
    list.reset();
    MendpixControler::setSharedForTest(nullptr);
    MendpixControler::setStartUpForTest(nullptr);
    FakeMendpix::reset();
    // `selected` is a member and dies with the fixture; the shared pointer to it must not outlive
    // it.
    SelectedImageList::setCurrent(nullptr);
    PreferenceManager::setSharedForTest(nullptr);
    MFPPCInfoManager::setSharedForTest(nullptr);
    TempHome::TearDown();
}

QString BridgeFixture::writeJpegWithExif(const QString& relative, QSize size, QColor color, const QString& model)
{
    const QString file = path(relative);
    // QImage::save creates no folders, so the file is first put in place empty and then
    // overwritten by the picture.
    writeTestFile(file, QByteArray());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    // A darker left quarter shows which way the picture was turned.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 4; ++x)
            image.setPixelColor(x, y, Qt::black);
    EXPECT_TRUE(image.save(file, "JPEG", 95));
    auto exif = Exiv2::ImageFactory::open(file.toStdString());
    exif->readMetadata();
    Exiv2::ExifData data;
    data["Exif.Image.Model"] = model.toStdString();
    data["Exif.Photo.DateTimeOriginal"] = std::string("2024:03:09 10:11:12");
    // This replaces the whole Exif block in memory; the file changes only with writeMetadata.
    exif->setExifData(data);
    exif->writeMetadata();
    return file;
}

void BridgeFixture::makeList(const QStringList& paths, const QList<bool>& checked)
{
    std::int32_t status = 0;
    list = std::make_unique<Rosterkeep>(std::int32_t(paths.size()), &status, nullptr);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(status, 0);
    auto records = list->getPicDataH()->lock();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        records[std::size_t(i)].path = paths[i];
        records[std::size_t(i)].url = QUrl::fromLocalFile(paths[i]);
        // QList::value answers false past the end, so a flag list shorter than `paths` leaves the
        // remaining pictures unchecked.
        records[std::size_t(i)].checked = checked.value(i);
    }
    list->getPicDataH()->unlock();
    // The selected list takes all the paths, whether checked or not.
    fillSelectedImageList(selected, paths);
}

bool BridgeFixture::run(bool task, FakeMendpix::Script script)
{
    FakeMendpix::setScript(std::move(script));
    return MendpixControler::sharedMendpixControler().mendpixAction(task);
}

std::int32_t BridgeFixture::usageCount(const QString& name) const
{
    for (const QVariant& entry : MFPPCInfoManager::sharedMFPPCInfoManager().pcInfoList()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("ALMID")).toString() == name)
            return map.value(QStringLiteral("ALMCount")).toInt();
    }
    // A name without an entry counts as 0, the same as an entry whose count is 0.
    return 0;
}
