// Row image files written off the main thread: a write that is waited for
// leaves the row's picture in its file; a file removed before its write ran
// stays removed, so a row that took several pictures meanwhile is written
// once, and no file outlives the row that owned it.

#include "NSImageImporter.h"
#include "RowImageWriter.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage rowPicture(int hue)
{
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue, 180, 200));
    return image;
}

// The file as the grid reads a row image back.
QImage readBack(const QString& file)
{
    QImage image;
    if (NSImageImporter::getNSImagePhotoFromURL(QUrl::fromLocalFile(file), &image) != kNoErr)
        return {};
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

class RowFiles : public TempHome {
protected:
    // A created, empty file, as the grid makes it before asking for the write.
    QString emptyFile(int n)
    {
        QDir().mkpath(path(QStringLiteral("rows")));
        const QString file = path(QStringLiteral("rows/LI%1.tiff").arg(n));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return file;
    }
};

TEST_F(RowFiles, WrittenFilesHoldTheirPicturesAndRemovedOnesAreGone)
{
    RowImageWriter writer;
    struct Row {
        QString file;
        int hue;
        bool removed;
    };
    std::vector<Row> rows;
    for (int n = 0; n < 12; ++n)
        rows.push_back({ emptyFile(n), n * 30, n % 3 == 1 });
    // Asked for all at once and removed at once: some removals meet a
    // waiting write, some a running one, some a finished one.
    for (const Row& row : rows)
        writer.write(row.file, rowPicture(row.hue));
    for (const Row& row : rows) {
        if (row.removed)
            writer.remove(row.file);
    }
    writer.waitForDone();
    for (const Row& row : rows) {
        EXPECT_EQ(QFile::exists(row.file), !row.removed) << row.file.toStdString();
        if (!row.removed) {
            EXPECT_EQ(readBack(row.file), rowPicture(row.hue).convertToFormat(QImage::Format_RGB888))
                << row.file.toStdString();
        }
    }
}

TEST_F(RowFiles, TheWriterFinishesItsWritesBeforeItGoes)
{
    const QString file = emptyFile(0);
    {
        RowImageWriter writer;
        writer.write(file, rowPicture(90));
    }
    EXPECT_EQ(readBack(file), rowPicture(90).convertToFormat(QImage::Format_RGB888));
    EXPECT_EQ(QDir(path(QStringLiteral("rows"))).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("LI0.tiff") })
        << "no temporary left";
}
