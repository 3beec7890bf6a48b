// Filing by content on the Classify button's own call, with real pixels and
// nothing scripted: the shipped recogniser data, the committed face
// detector, the wrapper's loading and the index. One picture of each kind a
// user files: a portrait the face detector's trainer never saw, a face-free
// landscape, a small web picture, a business card, a postcard, a page
// written on its upper half only, a page scanned to TIFF in black and white,
// and a page and a card whose files state no resolution. The drawn ones use seeds neither the recogniser's
// calibration nor the evaluation set draws.

#include "IndexHome.h"
#include "MFPIndexManager.h"
#include "SceneSet.h"
#include "ShelfwrightWrapper.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class FilingByContent : public IndexHome {
protected:

    // The category the Classify button files `file` under.
    IndexCode classified(const QString& file)
    {
        EXPECT_EQ(MFPIndexManager::sharedMFPIndexManager().autoClassificationForPath(file), 0) << qPrintable(file);
        IndexCode code = kUnclassifiedIndex;
        EXPECT_EQ(ShelfwrightWrapper::sharedShelfwrightWrapper().easySearchImage(file, &code), kIndexNoErr);
        return code;
    }

    QString copied(const QString& source, const QString& name)
    {
        const QString target = path(QStringLiteral("pictures/") + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        EXPECT_TRUE(QFile::copy(source, target)) << qPrintable(source);
        return target;
    }

    QString drawn(SceneSet::Kind kind, std::uint32_t seed, int layout, int dpi, SceneSet::Format format,
        const QString& name)
    {
        SceneSet::Sample sample {name, kind, SceneSet::renderDocument(kind, seed, layout, dpi), dpi, format, false, {}};
        const QString file = SceneSet::write(sample, path(QStringLiteral("pictures")));
        EXPECT_FALSE(file.isEmpty()) << qPrintable(name);
        return file;
    }

};

TEST_F(FilingByContent, APortraitIsFiledWithPeople)
{
    // A photo of a person the face detector's trainer never saw
    // (python3-skimage's astronaut) as a JPEG without Exif: the recogniser
    // judges it a photo and the face stage keeps her face (SceneFacesTest
    // checks its place).
    const QImage photo(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
    ASSERT_FALSE(photo.isNull());
    const QString file = path(QStringLiteral("pictures/portrait.jpg"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(photo.save(file, "JPEG", 90));
    EXPECT_EQ(classified(file), 1010000);
}

TEST_F(FilingByContent, AFaceFreeLandscapeIsFiledWithoutPeople)
{
    // A forest path (plasma-workspace-wallpapers), as a camera-less JPEG.
    EXPECT_EQ(classified(copied(QStringLiteral("/usr/share/wallpapers/Path/contents/images/1920x1080.jpg"),
                  QStringLiteral("forest-path.jpg"))),
        1090000);
}

TEST_F(FilingByContent, SmallWebPicturesAreFiledAsPhotos)
{
    // The middle of a photo of cups (plasma-workspace-wallpapers) at 200
    // pixels, as web pages and account settings keep pictures: one file
    // stating no resolution, one stating 72 dpi. Read at 72 dpi it is smaller
    // than any paper, and the recogniser leaves its steep rims open.
    const QImage photo(QStringLiteral("/usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg"));
    ASSERT_FALSE(photo.isNull());
    const int side = std::min(photo.width(), photo.height());
    const QImage square = photo.copy((photo.width() - side) / 2, (photo.height() - side) / 2, side, side)
                              .scaled(200, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    struct Row {
        const char* name;
        int dpi;   // 0: the file states none
        SceneSet::Format format;
    };
    const Row rows[] = {
        {"cups-without-resolution", 0, SceneSet::Format::Png},
        {"cups-at-72-dpi", 72, SceneSet::Format::Jpeg},
    };
    for (const Row& row : rows) {
        const SceneSet::Sample sample {QString::fromLatin1(row.name), SceneSet::Kind::PhotoWithoutPeople, square, row.dpi,
            row.format, false, {}};
        const QString file = SceneSet::write(sample, path(QStringLiteral("pictures")));
        ASSERT_FALSE(file.isEmpty()) << row.name;
        EXPECT_EQ(classified(file), 1090000) << row.name;
    }
}

TEST_F(FilingByContent, DocumentsAreFiledByTheirPaper)
{
    struct Row {
        const char* name;
        SceneSet::Kind kind;
        int layout;     // 4: text on the upper half only
        int dpi;        // 0: the file states none
        SceneSet::Format format;
        IndexCode expected;
    };
    const Row rows[] = {
        {"business-card", SceneSet::Kind::Card, 0, 300, SceneSet::Format::Png, 2010000},
        {"postcard", SceneSet::Kind::Postcard, 0, 300, SceneSet::Format::Jpeg, 2020000},
        {"upper-half-a5", SceneSet::Kind::A5, 4, 300, SceneSet::Format::Png, 2030000},
        {"bilevel-tiff-a4", SceneSet::Kind::A4, 0, 200, SceneSet::Format::TiffBilevel, 2030000},
        {"letter-without-resolution", SceneSet::Kind::Letter, 1, 0, SceneSet::Format::Png, 2030000},
        {"card-without-resolution", SceneSet::Kind::Card, 0, 0, SceneSet::Format::Png, 2010000},
    };
    std::uint32_t seed = 40000;
    for (const Row& row : rows) {
        const QString file = drawn(row.kind, seed++, row.layout, row.dpi, row.format, QString::fromLatin1(row.name));
        EXPECT_EQ(classified(file), row.expected) << row.name;
    }
}

} // namespace
