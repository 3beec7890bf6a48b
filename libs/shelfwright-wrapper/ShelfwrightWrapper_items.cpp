// The wrapper's operations: index-item dictionaries to records and back,
// enumerations, names, scene detection and the convenience calls.

#include "ShelfwrightWrapper.h"

#include "IndexBus.h"
#include "IndexRecord_p.h"
#include "MFPConvertImageForSHWM.h"

#include "LocalizedString.h"

#include <QDBusConnection>
#include <QFileInfo>

#include <cstdlib>

namespace {

// The same constants key the dictionaries callers pass in and the results written back, so every
// operation below reads and writes the same text.
const QString kName = QLatin1String(kFileNameOfIndexItem);
const QString kIndex = QLatin1String(kIndexOfIndexItem);
const QString kAttribute = QLatin1String(kAttributeOfIndexItem);
const QString kState = QLatin1String(kStateOfIndexItem);
const QString kFolder = QLatin1String(kFilePathOfIndexItem);

// Tells readKeys how to treat the name: a picture's name is a path to resolve, a category's name
// is plain text that must stay as typed.
enum class Name { Picture, Category };

// The keys an operation reads become the record's fields and valid bits.
void readKeys(IndexRecord& record, const QVariantMap& item, Name name, bool withState)
{
    // A key the dictionary lacks leaves its field untouched, so a caller can change the attribute
    // alone by leaving the index out.
    if (item.contains(kName)) {
        const QString text = item.value(kName).toString();
        // Resolving here makes a filing through a symbolic link and one through the real path meet
        // at the same entry.
        record.setName(name == Name::Picture ? ShelfwrightWrapper::indexPath(text) : text);
    }
    if (item.contains(kIndex))
        record.setIndex(item.value(kIndex).toInt());
    // Attribute and state are narrowed to eight bits: 255 is kept, 256 becomes 0.
    if (item.contains(kAttribute))
        record.setAttribute(std::uint8_t(item.value(kAttribute).toUInt()));
    if (withState && item.contains(kState))
        record.setState(std::uint8_t(item.value(kState).toUInt()));
}

} // namespace

QString ShelfwrightWrapper::indexPath(const QString& path)
{
    // canonicalFilePath gives an empty string when the file does not exist. Falling back to the
    // given text keeps a deleted picture's path usable for searching for and removing its entry.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

std::int32_t ShelfwrightWrapper::addImage(QVariantMap& item)
{
    IndexRecord record(kIDXOperationCondition);
    readKeys(record, item, Name::Picture, false);
    const std::int32_t result = IDXAddImage(record.get());
    // Noted only after the index accepted the picture, and under the resolved path, because
    // pending filings are keyed by the path the index uses.
    if (result == kIDXNoErr && item.contains(kName))
        noteChangedImage(indexPath(item.value(kName).toString()), sharedRegistration());
    return result;
}

std::int32_t ShelfwrightWrapper::changeImage(QVariantMap& item)
{
    return changeImage(item, Origin::ThisInstance, sharedRegistration());
}

// Every filing through changeImage or easyChangeImage ends here. The order matters: load and
// announce, change the index, note the filing, then write. The write reads the store again and
// lays the pending filings over it, so a filing not noted before writeIDXFile could be replaced by
// the store's older one.
std::int32_t ShelfwrightWrapper::changeImage(QVariantMap& item, Origin origin, Registration registration)
{
    // Both conditions must hold. A temporary filing in a push-scan instance changes this
    // instance's index but is neither announced nor written here.
    const bool announce = _isPushScanMode && registration == Registration::Permanent;
    if (announce) {
        // The normal instance's last store and ours merge first; the
        // announcement goes out before the change, whatever its outcome.
        if (_loadErr == kIDXNoErr) {
            // A failed load is remembered in _loadErr, so later filings skip this step. The filing
            // itself still goes ahead and is still announced.
            if (const std::int32_t loaded = loadIDXFile())
                _loadErr = loaded;
        }
        IndexBus::postChangeImage(QDBusConnection::sessionBus(), item);
    }
    IndexRecord record(kIDXOperationCondition);
    readKeys(record, item, Name::Picture, true);
    const std::int32_t result = IDXChangeImage(record.get());
    // A filing heard from the push-scan instance is in the store already.
    if (result == kIDXNoErr && item.contains(kName) && origin == Origin::ThisInstance)
        noteChangedImage(indexPath(item.value(kName).toString()), registration);
    // A store that cannot be written now (writeIDXFile logs it) keeps the
    // filing pending for the next write, at the latest at release; the
    // running normal instance has it from the announcement.
    if (result == kIDXNoErr && announce)
        writeIDXFile();
    return result;
}

std::int32_t ShelfwrightWrapper::removeImage(QVariantMap& item)
{
    IndexRecord record(kIDXOperationCondition);
    if (item.contains(kName))
        record.setName(indexPath(item.value(kName).toString()));
    if (item.contains(kState))
        record.setState(std::uint8_t(item.value(kState).toUInt()));
    const std::int32_t result = IDXRemoveImage(record.get());
    // The note is taken after the removal, so it records that the picture is gone. Without it the
    // merge of the next write would bring the picture back from the store.
    if (result == kIDXNoErr && item.contains(kName))
        noteChangedImage(indexPath(item.value(kName).toString()), sharedRegistration());
    return result;
}

std::int32_t ShelfwrightWrapper::searchImage(QVariantMap& item) const
{
    IndexRecord record(kIDXOperationFill);
    if (item.contains(kName))
        record.setName(indexPath(item.value(kName).toString()));
    // The keys present in the dictionary say which values the caller wants; what they hold
    // beforehand does not matter to the search. With neither key, only the result code tells
    // whether the picture is indexed.
    record.want((item.contains(kIndex) ? kIDXValidIndex : 0) | (item.contains(kAttribute) ? kIDXValidAttribute : 0));
    const std::int32_t result = IDXSearchImage(record.get());
    if (result == kIDXNoErr) {
        // A code or attribute of 0 is not written back, so the caller's own value stays in the
        // dictionary. Callers that need to see 0 must preset it, as easySearchImage does.
        if (record->index != 0)
            item.insert(kIndex, record->index);
        if (record->attribute != 0)
            item.insert(kAttribute, record->attribute);
    }
    return result;
}

std::int32_t ShelfwrightWrapper::addIndex(QVariantMap& item)
{
    // Both flags are set because the record carries values in and the new category's code back
    // out.
    IndexRecord record(kIDXOperationFill | kIDXOperationCondition);
    readKeys(record, item, Name::Category, false);
    const std::int32_t result = IDXAddIndex(record.get());
    if (result == kIDXNoErr && record->index != 0)
        item.insert(kIndex, record->index);
    if (result == kIDXNoErr)
        scheduleStoreWrite();
    return result;
}

std::int32_t ShelfwrightWrapper::changeIndex(QVariantMap& item)
{
    IndexRecord record(kIDXOperationCondition);
    readKeys(record, item, Name::Category, true);
    const std::int32_t result = IDXChangeIndex(record.get());
    // Category changes have no entry among the pending filings, which are kept by picture path;
    // asking for a store write is all they need.
    if (result == kIDXNoErr)
        scheduleStoreWrite();
    return result;
}

std::int32_t ShelfwrightWrapper::removeIndex(QVariantMap& item)
{
    IndexRecord record(kIDXOperationCondition);
    if (item.contains(kIndex))
        record.setIndex(item.value(kIndex).toInt());
    if (item.contains(kState))
        record.setState(std::uint8_t(item.value(kState).toUInt()));
    const std::int32_t result = IDXRemoveIndex(record.get());
    if (result == kIDXNoErr)
        scheduleStoreWrite();
    return result;
}

std::int32_t ShelfwrightWrapper::searchIndex(QVariantMap& item) const
{
    IndexRecord record(kIDXOperationFill);
    if (item.contains(kIndex))
        record.setIndex(item.value(kIndex).toInt());
    record.want((item.contains(kName) ? kIDXValidName : 0) | (item.contains(kAttribute) ? kIDXValidAttribute : 0));
    const std::int32_t result = IDXSearchIndex(record.get());
    if (result == kIDXNoErr) {
        if (item.contains(kName)) {
            // The name was asked for, so its key always ends up with a non-null string, even for a
            // category without a name.
            const QString name = record.takeName();
            item.insert(kName, name.isNull() ? QStringLiteral("") : name);
        }
        if (record->attribute != 0)
            item.insert(kAttribute, record->attribute);
    }
    return result;
}

std::int32_t ShelfwrightWrapper::getImages(QVariantList* items, const QVariantMap& condition, std::int32_t mask) const
{
    if (!items)
        return kIndexNoPathErr;
    IndexRecord record(kIDXOperationFill | kIDXOperationCondition);
    if (condition.contains(kFolder))
        record.setPath(indexPath(condition.value(kFolder).toString()));
    // A code asked for without a condition is 0, which restricts nothing.
    if (condition.contains(kIndex))
        record.setIndex(condition.value(kIndex).toInt());
    // The mask bits go to the record unchanged as its wanted values; bits other than these three
    // are dropped.
    record.want(std::uint32_t(mask & (kIndexItemName | kIndexItemIndex | kIndexItemAttribute)));
    IDXRESULT result = kIDXNoErr;
    SearchHandle walk = IDXFindFirstImage(record.get(), &result);
    // The loop ends on a non-zero code even after a full walk, so the first code is kept: it alone
    // tells a hit from no hit.
    const IDXRESULT first = result;
    while (result == kIDXNoErr) {
        QVariantMap hit;
        if (mask & kIndexItemName)
            hit.insert(kName, record.takeName());
        // A hit whose code or attribute is 0 lacks that key, so readers of the list must supply a
        // default.
        if ((mask & kIndexItemIndex) && record->index != 0)
            hit.insert(kIndex, record->index);
        if ((mask & kIndexItemAttribute) && record->attribute != 0)
            hit.insert(kAttribute, record->attribute);
        items->append(hit);
        result = IDXFindNextImage(walk, record.get());
    }
    IDXCloseFind(walk);
    return first;
}

std::int32_t ShelfwrightWrapper::getAllIndex(QVariantList* items, std::int32_t mask) const
{
    if (!items)
        return kIndexNoPathErr;
    IndexRecord record(kIDXOperationFill);
    record.want(std::uint32_t(mask & (kIndexItemName | kIndexItemIndex | kIndexItemAttribute)));
    IDXRESULT result = kIDXNoErr;
    SearchHandle walk = IDXFindFirstIndex(record.get(), &result);
    while (result == kIDXNoErr) {
        QVariantMap category;
        if (mask & kIndexItemName) {
            const QString name = record.takeName();
            category.insert(kName, name.isNull() ? QStringLiteral("") : name);
        }
        if ((mask & kIndexItemIndex) && record->index != 0)
            category.insert(kIndex, record->index);
        if ((mask & kIndexItemAttribute) && record->attribute != 0)
            category.insert(kAttribute, record->attribute);
        items->append(category);
        result = IDXFindNextIndex(walk, record.get());
    }
    IDXCloseFind(walk);
    // Unlike getImages, this reports success even when the walk found nothing; the caller sees
    // that from the list.
    return kIndexNoErr;
}

QString ShelfwrightWrapper::getIndexName(IndexCode code)
{
    IndexRecord record(kIDXOperationFill);
    record.setIndex(code);
    record.want(kIDXValidName);
    if (IDXSearchIndex(record.get()) != kIDXNoErr)
        return {};
    const QString name = record.takeName();
    return name.isNull() ? QStringLiteral("") : name;
}

QString ShelfwrightWrapper::categoryIndexName(IndexCode index) const
{
    if (index == kUnclassifiedIndex)
        return LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_4"));
    // Integer division cuts the code down to its levels: 2091234 gives 2000000 for the first name
    // and 2090000 for the second. Passing both names to one arg call keeps a percent sign in the
    // first from being taken as a place marker.
    return LocalizedString(QStringLiteral("IDS_ZOOM_MSG_13"))
        .arg(getIndexName(index / 1000000 * 1000000), getIndexName(index / 10000 * 10000));
}

std::int32_t ShelfwrightWrapper::detectScene(QVariantMap& item, IDXDSDATA data)
{
    // Detection writes its result into this copy, which still points at the caller's pixels. That
    // buffer stays the caller's and is not freed here.
    IDXDSDATA copy = data;
    std::int32_t result = IDXDetectScene(&copy);
    if (result != kIDXNoErr)
        return result;
    if (copy.result != kUnclassifiedIndex) {
        item.insert(kIndex, copy.result);
        return kIndexNoErr;
    }
    // Undecided, mostly for want of pixels: once more on the loaded picture.
    if (!item.contains(kName))
        return kIndexNoPathErr;
    // On success the copy holds newly allocated pixels, which this method must free.
    if (!MFPConvertImageForSHWM::loadImageForIDX(item.value(kName).toString(), &copy))
        return kIndexNoPathErr;
    result = IDXDetectScene(&copy);
    // Freed before the result is checked, so that a failed detection does not leak the pixels.
    std::free(copy.pixels);
    if (result != kIDXNoErr)
        return result;
    // The second answer is final: it may still be -1, which is stored and reported as success.
    item.insert(kIndex, copy.result);
    return kIndexNoErr;
}

std::int32_t ShelfwrightWrapper::easyDetectScene(const QString& path, IndexCode* index, IDXDSDATA data)
{
    if (path.isNull())
        return kIndexNoPathErr;
    QVariantMap item {{kName, path}};
    const std::int32_t result = detectScene(item, data);
    // The caller's index is written only on success, so a value set beforehand survives a failure.
    if (result == kIndexNoErr && index)
        *index = item.value(kIndex, kUnclassifiedIndex).toInt();
    return result;
}

std::int32_t ShelfwrightWrapper::setImageAutoClassificationToShelfwright(const QString& path, IDXDSDATA data)
{
    return setImageAutoClassificationToShelfwright(path, data, sharedRegistration());
}

std::int32_t ShelfwrightWrapper::setImageAutoClassificationToShelfwright(const QString& path, IDXDSDATA data,
    Registration registration)
{
    IndexCode code = kUnclassifiedIndex;
    const std::int32_t result = easyDetectScene(path, &code, data);
    // A temporary page takes this branch even when detection failed, and the error is dropped:
    // type 1 is filed under 2090000. With a type other than 0, 1 or 2 the code stays -1. A
    // permanent filing left undecided without an error also goes on with -1, which takes the
    // picture out of the index.
    if (code == kUnclassifiedIndex && registration == Registration::Temporary) {
        // A scanned page the detection leaves open gets its type's default.
        if (data.imageType == 0 || data.imageType == 2)
            code = 1090000;
        else if (data.imageType == 1)
            code = 2090000;
    } else if (result != kIndexNoErr) {
        return result;
    }
    return easyChangeImage(path, code, registration);
}

std::int32_t ShelfwrightWrapper::easyChangeImage(const QString& path, IndexCode index)
{
    return easyChangeImage(path, index, sharedRegistration());
}

std::int32_t ShelfwrightWrapper::easyChangeImage(const QString& path, IndexCode index, Registration registration)
{
    if (path.isEmpty())
        return kIndexNoPathErr;
    QVariantMap item {{kName, path}, {kIndex, index}};
    return changeImage(item, Origin::ThisInstance, registration);
}

std::int32_t ShelfwrightWrapper::easySearchImage(const QString& path, IndexCode* index) const
{
    if (path.isEmpty())
        return kIndexNoPathErr;
    // The 0 asks for the code and is also what the caller gets when the picture's code is 0, since
    // searchImage does not write that back.
    QVariantMap item {{kName, path}, {kIndex, 0}};
    const std::int32_t result = searchImage(item);
    if (result == kIndexNoErr && index)
        *index = item.value(kIndex).toInt();
    return result;
}

std::int32_t ShelfwrightWrapper::easySearchIndex(IndexCode index, QString* name) const
{
    // The null name only marks the key as wanted; searchIndex replaces it on success.
    QVariantMap item {{kIndex, index}, {kName, QString()}};
    const std::int32_t result = searchIndex(item);
    if (result == kIndexNoErr && name)
        *name = item.value(kName).toString();
    return result;
}

std::int32_t ShelfwrightWrapper::easyGetImages(const QString& folder, std::optional<IndexCode> index,
                                               QVariantList* items) const
{
    QVariantMap condition;
    if (!folder.isNull())
        condition.insert(kFolder, folder);
    // No value means any category, which differs from -1: that is passed on as a condition.
    if (index)
        condition.insert(kIndex, *index);
    return getImages(items, condition, kIndexItemName | kIndexItemIndex);
}

bool ShelfwrightWrapper::holdsImageAt(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // No values are requested, since only the result code counts. Skipping indexPath saves a file
    // system access per call, so a path through a link will not match an entry kept under its real
    // path.
    IndexRecord record(kIDXOperationFill);
    record.setName(path);
    return IDXSearchImage(record.get()) == kIDXNoErr;
}
