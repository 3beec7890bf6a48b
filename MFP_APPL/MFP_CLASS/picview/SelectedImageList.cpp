/*
 * Keeps three lists side by side and sends each question or change to the one mMode picks. A list
 * holds its items itself and reaches its records through the roster of its picture view; adding,
 * moving and removing act on both and announce the result through `changed`. The hidden view and
 * roster of a list are made on the first non-const access and released when the application or the
 * model goes. On the inert model the changing methods return without effect.
 */
#include "SelectedImageList.h"

#include "IntakeryImageExt.h"
#include "LocalizedString.h"
#include "NSImageImporter.h"
#include "PicData.h"
#include "PicView.h"
#include "Rosterkeep.h"
#include "mfpPicView.h"
#include "mfpUtil.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

// One side's state. picView is not owned: it points to ownView or to a view set from outside.
// ownRoster is declared after ownView, so it is destroyed before the view it was made with.
struct SelectedImageList::List {
    std::unique_ptr<PicView> ownView;
    std::unique_ptr<Rosterkeep> ownRoster;
    PicView* picView = nullptr;
    QList<ImageFile> images;
    qint64 hilited = -1;
    qint64 dropDest = -1;
    bool drawDestIndication = true;
};

namespace {

// The QPointer turns null when the wired model is destroyed, so current() then falls back to the
// inert one instead of a dangling pointer.
QPointer<SelectedImageList>& wiredList()
{
    static QPointer<SelectedImageList> wired;
    return wired;
}

// The models alive, so their hidden views go with the application and not
// after it: a model may be owned by an object that outlives it.
// Never destroyed: models owned by singletons of other libraries leave it
// while the program exits, after this library's statics are gone.
std::vector<SelectedImageList*>& liveLists()
{
    static auto* lists = new std::vector<SelectedImageList*>;
    return *lists;
}

// Once set, makeOwnList makes nothing more, so a late call cannot create a widget while the
// application is going.
bool ownListsReleased = false;

// The tasks take the checked records of the list: a listed picture is a
// checked one, whatever the copy it came from said.
PicData listedCopy(const PicData& record)
{
    PicData listed = record;
    listed.checked = true;
    return listed;
}

QString sizeTips(QSize size)
{
    return LocalizedString(QStringLiteral("IDS_SCAN2_MSG_8"))
        .arg(QString::number(size.width()), QString::number(size.height()));
}

} // namespace

// A picture of 4000 x 3000 has the scale max(31.25, 23.44) = 31.25 and becomes 128 x 96; one of
// 100 x 80 keeps its size.
void ImageFile::setThumb(const QImage& image)
{
    float width = float(image.width());
    float height = float(image.height());
    if (width > 128 || height > 128) {
        const float scale = std::max(width / 128, height / 128);
        width /= scale;
        height /= scale;
    }
    // The floor of one pixel keeps very narrow pictures visible: 2000 x 4 would come to 128 x 0.26
    // and is made 128 x 1.
    const QSize scaled(int(std::max(1.0f, width) + 0.5f), int(std::max(1.0f, height) + 0.5f));
    thumb = image.isNull() ? QImage() : image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString ImageFile::tooltip() const
{
    // Only a null text falls back to the size; an empty but non-null one is returned as it is.
    if (!tips.isNull())
        return tips;
    return sizeTips(size);
}

SelectedImageList::SelectedImageList(QObject* parent)
    : QObject(parent)
{
    for (std::unique_ptr<List>& list : mLists)
        list = std::make_unique<List>();
    liveLists().push_back(this);
}

SelectedImageList::SelectedImageList(InertTag)
    : SelectedImageList()
{
    mInert = true;
}

SelectedImageList::~SelectedImageList()
{
    std::erase(liveLists(), this);
    releaseOwnLists();
}

SelectedImageList& SelectedImageList::current()
{
    if (SelectedImageList* wired = wiredList())
        return *wired;
    // Made on first need and not deleted, so current() still has something to return during
    // program exit.
    static SelectedImageList* inert = new SelectedImageList(InertTag {});
    return *inert;
}

void SelectedImageList::setCurrent(SelectedImageList* model)
{
    wiredList() = model;
}

void SelectedImageList::releaseAllOwnLists()
{
    // Set before the loop, so a list released here is not made again by a later access.
    ownListsReleased = true;
    for (SelectedImageList* model : liveLists())
        model->releaseOwnLists();
}

// Does nothing for a list that has its view. The cast asks for a QApplication and not just a
// QCoreApplication, because the view is a widget. A view set from outside earlier stays the
// current one.
void SelectedImageList::makeOwnList(List& list)
{
    if (mInert || list.ownView || ownListsReleased || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static bool postRoutineAdded = false;
    if (!postRoutineAdded) {
        // Qt runs the routine while the application object is being destroyed, when widgets can
        // still be deleted properly. The static flag registers it once for all models.
        qAddPostRoutine(&SelectedImageList::releaseAllOwnLists);
        postRoutineAdded = true;
    }
    list.ownView = std::make_unique<PicView>();
    // A new picture list makes itself the current one; the grid's stays current.
    Rosterkeep* previous = Rosterkeep::currentRosterkeep();
    std::int32_t error = 0;
    list.ownRoster = std::make_unique<Rosterkeep>(0, &error, list.ownView.get());
    Rosterkeep::setCurrentRosterkeep(previous);
    list.ownView->mSetRoster(list.ownRoster.get());
    if (!list.picView)
        list.picView = list.ownView.get();
}

void SelectedImageList::releaseOwnLists()
{
    for (std::unique_ptr<List>& list : mLists) {
        if (!list->ownView)
            continue;
        // Only a pointer to the own view is cleared, as that view is about to go; a view set from
        // outside stays.
        if (list->picView == list->ownView.get())
            list->picView = nullptr;
        // The view lets go of the roster before the roster is deleted, and the view itself goes
        // last.
        list->ownView->mSetRoster(nullptr);
        list->ownRoster.reset();
        // Without the application its widgets are gone with it.
        if (QCoreApplication::instance())
            list->ownView.reset();
        else
            (void)list->ownView.release();
    }
}

// Being the non-const way in, this makes the hidden view when it is lacking. A method that needs
// the records has to come through here.
SelectedImageList::List& SelectedImageList::currentList()
{
    List& list = *mLists[std::size_t(mMode)];
    makeOwnList(list);
    return list;
}

// Creates nothing, so const questions such as images() or hilitedIndex() do not bring a widget
// into being.
const SelectedImageList::List& SelectedImageList::currentList() const
{
    return *mLists[std::size_t(mMode)];
}

void SelectedImageList::setMode(std::int32_t mode)
{
    if (mInert || mode < 0 || mode >= std::int32_t(mLists.size()) || mode == mMode)
        return;
    mMode = mode;
    emit changed();
}

PicView* SelectedImageList::picView()
{
    return currentList().picView;
}

void SelectedImageList::setPicView(PicView* view)
{
    if (mInert)
        return;
    List& list = currentList();
    // currentList() has already tried to make the own view, so nullptr finds it here; before a
    // QApplication exists the result is still null.
    list.picView = view ? view : list.ownView.get();
    list.hilited = -1;
    emit changed();
}

Rosterkeep* SelectedImageList::rosterkeep()
{
    PicView* view = picView();
    return view ? view->mGetRoster() : nullptr;
}

const QList<ImageFile>& SelectedImageList::images() const
{
    return currentList().images;
}

qint64 SelectedImageList::indexAtPath(const QString& path) const
{
    const QList<ImageFile>& items = images();
    for (qint64 i = 0; i < items.size(); ++i) {
        if (items[i].path == path)
            return i;
    }
    return -1;
}

// Searches the records by path instead of trusting the item's position, and returns the first
// match. The lock is held for the search only.
qint64 SelectedImageList::picNum(const ImageFile& item)
{
    Rosterkeep* list = rosterkeep();
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block)
        return -1;
    const HandleLock<PicData> lock(*block);
    for (std::size_t i = 0; i < lock.size(); ++i) {
        if (lock[i].path == item.path)
            return qint64(i);
    }
    return -1;
}

qint64 SelectedImageList::hilitedIndex() const
{
    return currentList().hilited;
}

void SelectedImageList::setHilitedIndex(qint64 index)
{
    if (mInert)
        return;
    List& list = currentList();
    // An index outside the list becomes -1: with 3 items, 2 is kept and 3 is not. Setting the same
    // value again emits nothing.
    const qint64 hilited = index >= 0 && index < list.images.size() ? index : -1;
    if (hilited == list.hilited)
        return;
    list.hilited = hilited;
    emit changed();
}

QString SelectedImageList::selectedImagePath() const
{
    // The item's path: a record need not carry its URL.
    const List& list = currentList();
    if (list.hilited < 0 || list.hilited >= list.images.size())
        return {};
    return list.images[list.hilited].path;
}

void SelectedImageList::removeSelectedImages()
{
    const QString path = selectedImagePath();
    if (mInert || path.isEmpty())
        return;
    removeImageFile(path);
    // After the removal the old index would point to the following picture: with item 1 of 3
    // removed, index 1 is the former item 2. The second `changed` reports that the highlight is
    // gone.
    currentList().hilited = -1;
    emit changed();
}

void SelectedImageList::addImage(const PicData& record)
{
    if (mInert)
        return;
    const bool added = !hasImage(record.path);
    // Read before the highlight is cleared: for a picture already listed, it decides whether
    // anything changed that needs a signal.
    const bool wasHilited = hilitedIndex() >= 0;
    currentList().hilited = -1;
    if (added) {
        ImageFile item;
        item.path = record.path;
        // The full image comes before the thumbnail. It is stored without the scaling of setThumb,
        // and its size is what tooltip() shows when the record has no text.
        const QImage& image = record.image.isNull() ? record.thumbnail : record.image;
        item.thumb = image;
        item.size = image.size();
        item.tips = record.toolTip;
        item.pdfType = record.pdfKind;
        addImageFile(item, record);
    }
    if (added)
        emit pictureAdded(record.path);
    else if (wasHilited)
        emit changed();
}

// Builds the record that a grid would otherwise supply, then takes the same route as addImage
// through addImageFile. It emits `changed` but not pictureAdded. A path that is empty or already
// listed only loses the highlight.
void SelectedImageList::addFile(const QString& path, const QImage& image, std::int32_t pdfType, FileTips tips,
    mfpPicView* grid)
{
    if (mInert)
        return;
    const bool wasHilited = hilitedIndex() >= 0;
    currentList().hilited = -1;
    if (!path.isEmpty() && !hasImage(path)) {
        PicData record;
        record.path = path;
        record.checked = true;
        record.cacheIndex = -1;
        record.pixelSize = QSizeF(image.size());
        record.image = image;
        record.scanImageID = -1;
        record.trimRect = PicData::wholeRect();
        record.savedTrimRect = PicData::wholeRect();
        record.loadState = PicData::kLoaded;
        record.pdfKind = pdfType;
        record.url = QUrl::fromLocalFile(path);
        ImageFile item;
        item.path = path;
        item.thumb = image;
        item.size = image.size();
        item.pdfType = pdfType;
        if (tips == FileTips::Grid) {
            record.name = QFileInfo(path).fileName();
            const QDateTime taken = ImageExt::dateInExif(path);
            // No valid date, or one before 1970, is stored as 0, since the field is unsigned.
            record.date = taken.isValid() ? quint64(std::max<qint64>(0, taken.toSecsSinceEpoch())) : 0;
            // Without a grid the tips stay null, and tooltip() builds the text from the item's
            // size.
            if (grid) {
                grid->mGetToolTip(record);
                item.tips = record.toolTip;
            }
        } else {
            // Only the header is read, for the size.
            const QSize size = QImageReader(path).size();
            // When the header cannot be read, the size of the passed image stays in the record and
            // the tips stay null.
            if (size.isValid()) {
                record.pixelSize = QSizeF(size);
                item.tips = sizeTips(size);
            }
        }
        addImageFile(item, record);
    } else if (wasHilited) {
        emit changed();
    }
}

// Does not look for duplicates; addImage and addFile do that before they call. Item and record go
// in at the same index, which keeps record i in step with item i. Without a roster only the item
// is added.
void SelectedImageList::addImageFile(const ImageFile& item, const PicData& record)
{
    if (mInert)
        return;
    Rosterkeep* records = rosterkeep();
    List& list = currentList();
    if (list.dropDest < 0) {
        list.images.append(item);
        if (records)
            records->addData(listedCopy(record));
    } else {
        // The next item of the same drop follows this one.
        const qint64 at = std::min<qint64>(list.dropDest, list.images.size());
        list.images.insert(at, item);
        if (records)
            records->insertData(listedCopy(record), std::int32_t(at));
        list.dropDest = at + 1;
    }
    emit changed();
}

// `to` is the index in the finished list: in A B C D, moving 0 to 2 first leaves B C D and then
// gives B C A D.
void SelectedImageList::moveImage(qint64 from, qint64 to)
{
    List& list = currentList();
    if (mInert || from < 0 || from >= list.images.size() || to < 0 || to >= list.images.size() || from == to)
        return;
    const ImageFile item = list.images.takeAt(from);
    list.images.insert(to, item);
    if (Rosterkeep* records = rosterkeep()) {
        // The record is copied out so that the lock ends with its scope; deleteData and insertData
        // change the block and run after that.
        std::optional<PicData> moved;
        if (Handle<PicData>* block = records->getPicDataH()) {
            const HandleLock<PicData> lock(*block);
            for (const PicData& record : lock.records()) {
                if (record.path == item.path) {
                    moved = record;
                    break;
                }
            }
        }
        if (moved) {
            records->deleteData(item.path);
            records->insertData(*moved, std::int32_t(to));
        }
    }
    emit changed();
}

void SelectedImageList::removeImageFile(const QString& path)
{
    if (mInert)
        return;
    Rosterkeep* records = rosterkeep();
    // Counted before the deletion, so a record that went without a matching item still leads to a
    // signal. A path that is in neither emits nothing, so callers may pass any path.
    const qint64 listedRecords = records ? records->numOfItems() : 0;
    if (records)
        records->deleteData(path);
    List& list = currentList();
    const qsizetype removed = list.images.removeIf([&path](const ImageFile& item) { return item.path == path; });
    if (list.hilited >= list.images.size())
        list.hilited = -1;
    if (removed > 0 || (records && records->numOfItems() != listedRecords))
        emit changed();
}

void SelectedImageList::removeAllImages()
{
    if (mInert)
        return;
    List& list = currentList();
    list.images.clear();
    if (Rosterkeep* records = rosterkeep())
        records->deleteAll();
    list.hilited = -1;
    // The insertion point goes too, so the next picture is simply appended.
    list.dropDest = -1;
    emit changed();
}

void SelectedImageList::validateAllImages()
{
    if (mInert)
        return;
    const QList<ImageFile>& items = images();
    for (qint64 i = 0; i < items.size();) {
        // A copy, because the item it comes from is destroyed by removeImageFile while the path is
        // still in use.
        const QString path = items[i].path;
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            ++i;
            continue;
        }
        removeImageFile(path);
        // Starts over, since a removal takes all items with that path and may shift those already
        // passed. The item just tested is gone by then, so the list shrinks with each restart.
        i = 0;
    }
}

void SelectedImageList::setImagePath(qint64 index, const QString& path)
{
    List& list = currentList();
    // A null path is refused. Only the item changes here; its record is not touched.
    if (mInert || index < 0 || index >= list.images.size() || path.isNull())
        return;
    list.images[index].path = path;
    emit changed();
}

void SelectedImageList::setImageTips(qint64 index, const QString& tips)
{
    List& list = currentList();
    if (mInert || index < 0 || index >= list.images.size())
        return;
    list.images[index].tips = tips;
    emit changed();
}

void SelectedImageList::setImageItem(qint64 index, const ImageFile& item)
{
    List& list = currentList();
    if (mInert || index < 0 || index >= list.images.size())
        return;
    const QString path = list.images[index].path;
    list.images[index] = item;
    list.images[index].path = path;
    emit changed();
}

// Overwrites the first match in place and emits nothing, so a caller that wants the change shown
// has to signal it, as renameImage does. listedCopy keeps the record checked even when `record` is
// not.
void SelectedImageList::updatePicData(const QString& path, const PicData& record)
{
    Rosterkeep* records = mInert ? nullptr : rosterkeep();
    Handle<PicData>* block = records && !path.isEmpty() ? records->getPicDataH() : nullptr;
    if (!block)
        return;
    const HandleLock<PicData> lock(*block);
    for (PicData& listed : lock.records()) {
        if (listed.path == path) {
            listed = listedCopy(record);
            break;
        }
    }
}

void SelectedImageList::renameImage(const QString& path, const QString& dstPath, const PicData& record)
{
    const qint64 index = indexAtPath(path);
    if (mInert || index < 0)
        return;
    List& list = currentList();
    list.images[index].tips = record.toolTip;
    // The records are searched under the old path; whatever path `record` carries takes its place.
    updatePicData(path, record);
    if (!dstPath.isNull())
        list.images[index].path = dstPath;
    emit changed();
}

// Goes through the records and changes the item of the same path with each. With /Pics/Old renamed
// to /Pics/New, /Pics/Old/a.jpg becomes /Pics/New/a.jpg in both.
void SelectedImageList::updatePathsFrom(const QString& oldFolder, const QString& newFolder)
{
    Rosterkeep* records = mInert ? nullptr : rosterkeep();
    Handle<PicData>* block = records ? records->getPicDataH() : nullptr;
    if (!block || oldFolder.isEmpty())
        return;
    List& list = currentList();
    bool moved = false;
    {
        const HandleLock<PicData> lock(*block);
        for (PicData& record : lock.records()) {
            // Brought to composed form, so an accented letter stored as letter plus mark compares
            // equal to the single character.
            QString path = record.path.normalized(QString::NormalizationForm_C);
            const qint64 index = indexAtPath(path);
            if (index < 0 || !mfp_Util_IsChildFolder(path, oldFolder))
                continue;
            const qsizetype at = path.indexOf(oldFolder, 0, Qt::CaseInsensitive);
            if (at >= 0)
                path.replace(at, oldFolder.size(), newFolder);
            record.path = path;
            // A record whose file is not found at the new path gets an empty URL, but still takes
            // the path.
            record.url = QFileInfo::exists(path) ? QUrl::fromLocalFile(path) : QUrl();
            if (!path.isNull())
                list.images[index].path = path;
            moved = true;
        }
    }
    // Emitted after the lock's scope has ended, so receivers can lock the records themselves.
    if (moved)
        emit changed();
}

bool SelectedImageList::updateImageFile(const QString& path, const QImage& image)
{
    const qint64 index = indexAtPath(path);
    if (mInert || index < 0)
        return false;
    ImageFile& item = currentList().images[index];
    // Taken from the image as passed, before setThumb scales it down, so the text shows the full
    // size.
    if (item.tips.isNull())
        item.tips = sizeTips(image.size());
    item.setThumb(image);
    // Only the exact lower-case extension marks a PDF here.
    if (item.pdfType == 0 && QFileInfo(path).suffix() == QLatin1String("pdf") && QFileInfo(path).isFile())
        item.pdfType = NSImageImporter::getPDFNumOfPagesNA(path) == 1 ? 1 : 2;
    emit changed();
    return true;
}

void SelectedImageList::setDropDest(qint64 index, bool drawIndication)
{
    if (mInert)
        return;
    List& list = currentList();
    // With 3 items, 7 is stored as 3. A negative value is kept as given, and addImageFile reads
    // any negative one as "append".
    list.dropDest = index >= 0 && index > list.images.size() ? list.images.size() : index;
    list.drawDestIndication = drawIndication;
    emit changed();
}

qint64 SelectedImageList::dropDest() const
{
    return currentList().dropDest;
}

bool SelectedImageList::drawsDestIndication() const
{
    return currentList().drawDestIndication;
}

// The flag belongs to the model and not to one list, so it stays as it is when the mode changes.
void SelectedImageList::setSelectingMultiImage(bool on)
{
    if (mInert || on == mSelectingMultiImage)
        return;
    mSelectingMultiImage = on;
    emit changed();
}
