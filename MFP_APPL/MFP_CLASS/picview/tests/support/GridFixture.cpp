/*
 * Builds the surroundings in which a picture grid can be tested without the rest of the program.
 * Recorders stand in for the selected image list and the grid's neighbours and note what the grid
 * reports, while a folder watcher lists file accesses. Pictures are drawn and written to disk,
 * then read through a cache that fills the grid. SetUp must run before makeGrid, since a new grid
 * picks up the wiring and view modes set there, and makeGrid must run before fillFromFolder.
 */
#include "GridFixture.h"

#include "CIntakery.h"
#include "ImageFileWriter.h"
#include "MFPGlobalRecord.h"
#include "PicData.h"
#include "Rosterkeep.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QFile>
#include <QScrollBar>

#include <sys/inotify.h>
#include <unistd.h>

RecordingList::RecordingList()
{
    SelectedImageList::setCurrent(&model);
    QObject::connect(&model, &SelectedImageList::changed, [this] {
        if (watchedList)
            listLockedDuringChanges.append(watchedList->isLocked());
        const QStringList now = listed();
        // The signal does not say what was removed, so the paths seen last time are compared with
        // those present now. If a and b were seen and only a is left, b is appended to the removed
        // paths.
        for (const QString& path : std::as_const(mSeen)) {
            if (!now.contains(path))
                removed.append(path);
        }
        mSeen = now;
    });
}

RecordingList::~RecordingList()
{
    SelectedImageList::setCurrent(nullptr);
}

QStringList RecordingList::listed() const
{
    QStringList paths;
    for (const ImageFile& item : model.images())
        paths.append(item.path);
    return paths;
}

void RecordingList::list(const QStringList& paths)
{
    for (const QString& path : paths) {
        // The record carries only a path; its other fields keep their defaults.
        PicData record;
        record.path = path;
        model.addImage(record);
    }
}

void RecordingNeighbours::watch(mfpPicView& grid)
{
    // The grid is the context object, so these connections end with it. They write into this
    // recorder, which must therefore live at least as long as the grid.
    QObject::connect(&grid, &PicView::countsChanged, &grid, [this](qint64 items, qint64 checked) {
        reportedItems = items;
        reportedChecked = checked;
    });
    QObject::connect(&grid, &mfpPicView::trimmingButtonPushRequested, &grid, [this](bool pushed) { trimmingPushed = pushed; });
    const auto action = [this, &grid](auto signal, const char* name) {
        QObject::connect(&grid, signal, &grid, [this, name] { actions.append(QLatin1String(name)); });
    };
    action(&mfpPicView::checkAllRequested, "checkAll");
    action(&mfpPicView::uncheckAllRequested, "uncheckAll");
    action(&mfpPicView::refreshRequested, "refresh");
}

bool RecordingNeighbours::mAct_Detail(mfpPicView*, qint64 item, bool)
{
    detailItem = item;
    return true;
}

FileActivity::FileActivity(const QStringList& folders)
{
    // Non-blocking, because seen() reads until nothing is left; on a blocking descriptor that last
    // read would wait for the next event.
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    for (const QString& folder : folders) {
        // A watch covers the folder and its direct entries but not the contents of subfolders, so
        // those have to be passed separately.
        const int watch = ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
            IN_OPEN | IN_ACCESS | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO);
        EXPECT_GE(watch, 0) << folder.toStdString();
    }
}

FileActivity::~FileActivity()
{
    if (fd >= 0)
        ::close(fd);
}

QStringList FileActivity::seen()
{
    QStringList events;
    // The bytes are read as inotify_event structures, so the buffer must have their alignment.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // An empty queue makes read return -1, which ends the collection. Events already returned
        // are gone from the queue, so a later call gives only newer ones.
        if (got <= 0)
            return events;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A length of 0 means that the event concerns the watched folder itself and carries no
            // name.
            const QString name = event->len ? QString::fromUtf8(event->name) : QStringLiteral("(folder)");
            const char* what = (event->mask & (IN_OPEN | IN_ACCESS)) ? "read" : "written";
            events.append(name + QStringLiteral(": ") + QLatin1String(what));
            // Each event is followed by a name field of its own length, so the step to the next
            // one differs from event to event.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

namespace {

// A small picture that looks like a photo: a sky-to-ground gradient whose
// hue follows `index`, a sun and a horizon.
QImage picture(int index, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // Each index moves the hue on by 37 degrees and wraps at 360, so index 10 gives 370, which
    // becomes 10.
    const QColor sky = QColor::fromHsv((index * 37) % 360, 120, 235);
    const QColor ground = QColor::fromHsv((index * 37 + 120) % 360, 160, 140);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky);
    gradient.setColorAt(0.6, sky.lighter(120));
    // The stops at 0.6 and 0.61 lie so close together that the colour jumps there, which draws the
    // horizon.
    gradient.setColorAt(0.61, ground);
    gradient.setColorAt(1, ground.darker(140));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 230, 120));
    painter.setPen(Qt::NoPen);
    const int sun = std::max(3, size.height() / 5);
    // The sun moves through five places across the width: on a picture 60 wide, index 0 puts it at
    // 10 and index 4 at 50, and index 5 starts again at 10.
    painter.drawEllipse(QPoint(size.width() * (index % 5 + 1) / 6, size.height() / 3), sun, sun);
    return image;
}

} // namespace

QStringList writePictures(const QString& folder, const QStringList& kinds, QSize size)
{
    QList<QSize> sizes;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        sizes.append(size);
    return writePictures(folder, kinds, sizes);
}

// There must be at least as many sizes as kinds, because both are read with the same index.
QStringList writePictures(const QString& folder, const QStringList& kinds, const QList<QSize>& sizes)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // The number starts at 1 and is padded to four digits, so sorting by name keeps the order
        // of writing: IMG_0002 comes before IMG_0010.
        const QString path
            = folder + QStringLiteral("/IMG_%1.").arg(i + 1, 4, 10, QLatin1Char('0')) + kinds[i];
        const QImage image = picture(int(i), sizes[i]);
        bool written;
        if (kinds[i] == QLatin1String("jpg") || kinds[i] == QLatin1String("png"))
            written = image.save(path);
        else
            written = ImageFileWriter::write(image, path, {}) == kNoErr;
        EXPECT_TRUE(written) << path.toStdString();
        paths.append(path);
    }
    return paths;
}

QStringList writeMixedPictures(const QString& folder, int count, QSize landscape, int portraitEvery, int portraitFirst)
{
    const QStringList kinds { QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("pdf") };
    QStringList names;
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        names.append(kinds[i % kinds.size()]);
        // With portraitEvery 3 and portraitFirst 1, the indexes 1, 4, 7 and so on are upright.
        // portraitEvery must not be 0, and a portraitFirst that is not below it gives no upright
        // picture at all.
        sizes.append(i % portraitEvery == portraitFirst ? landscape.transposed() : landscape);
    }
    return writePictures(folder, names, sizes);
}

void GridFixture::SetUp()
{
    // The temporary home comes first, since the cache folder below is created inside it.
    TempHome::SetUp();
    PicViewNeighbours::setCurrent(&neighbours);
    mfpPicView::setWiring([this](mfpPicView& made) { neighbours.watch(made); });
    viewModes.setModes(6, 6);
    mfpPicView::setViewModes(&viewModes);
    const QString lineCache = path(QStringLiteral("cache/LINECACHE"));
    QDir().mkpath(lineCache);
    gMFPGlobal.lineCacheDir = DirInfo::forFolder(lineCache);
}

void GridFixture::TearDown()
{
    // The scroll view goes before the cache its grid was filled from, and the plain grid pointer
    // is cleared with it. The globals are then put back so that the next test does not inherit
    // this one's size level or mode.
    scroll.reset();
    grid = nullptr;
    cache.reset();
    PicViewNeighbours::setCurrent(nullptr);
    mfpPicView::setWiring({});
    mfpPicView::setViewModes(nullptr);
    gMFPGlobal.lineCacheDir = DirInfo {};
    gMFPGlobal.thumbnailSizeLevel = 1;
    gMFPGlobal.mediaMode = MediaMode::None;
    TempHome::TearDown();
}

void GridFixture::makeGrid(QSize visible, qint64 thumbnailSize)
{
    gMFPGlobal.thumbnailSizeLevel = thumbnailSize;
    scroll = std::make_unique<mfpPicScrollView>();
    // The visible area is the whole scroll view: no bar takes a share of it.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->resize(visible);
    grid = new mfpPicView;
    grid->resize(visible);
    scroll->setGrid(grid);
    scroll->show();
    ASSERT_EQ(scroll->viewport()->size(), visible);
}

void GridFixture::fillFromFolder(const QString& folder, std::int32_t mode)
{
    cache = std::make_unique<CIntakery>();
    const std::int32_t count = cache->CardInit(QUrl::fromLocalFile(folder), 0, 0, 0, CIntakery::kScopeFolder);
    // A negative count is a failure and stops here, before the grid is given a cache it could not
    // use.
    ASSERT_GE(count, 0);
    gMFPGlobal.mediaMode = MediaMode(mode);
    grid->mInitPicData(mode, cache.get(), count);
}

PicData& GridFixture::record(qint64 index)
{
    // The lock is released at once, so the code under test does not find the list locked. The
    // reference names a place in the list, not a particular picture: after a sort another record
    // may stand there, and adding records may make it invalid.
    PicData& found = records().lock()[std::size_t(index)];
    records().unlock();
    return found;
}

void GridFixture::markLoaded()
{
    for (qint64 i = 0; i < qint64(records().size()); ++i) {
        QRect bounds;
        // The cache counts images from 1 and the list counts records from 0, so record 0 is image
        // 1. This holds only while the list is still in the cache's order.
        ASSERT_EQ(cache->GetImageBoundsAt(std::int32_t(i + 1), &bounds), kNoErr);
        PicData& r = record(i);
        r.pixelSize = bounds.size();
        r.sizeKnown = true;
        r.loadState = PicData::kLoaded;
    }
}
