// The files the send-to-application controller hands over: a copy of each
// picture in a kind the application takes, trimmed, turned and flipped as the
// picture is shown, under a free name.

#include "mfpPicViewManage.h"

#include "CoreAccess.h"
#include "MFPExifListManager.h"
#include "MFPGlobalRecord.h"
#include "SaveFolders.h"
#include "mfpAlert.h"
#include "mfpUtil.h"

#include "CIntakery.h"
#include "COutfoldry.h"
#include "LocalizedString.h"
#include "ObjectTable.h"
#include "Outfoldry.h"
#include "mfpFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

// A null list means any kind is taken, so the source keeps its own suffix, the part after the last
// dot: "a.tar.gz" gives ".gz". A file without a suffix gives a null string rather than a lone dot.
QString extensionFor(const QUrl& source, const QList<FourCharCode>* supportTypes)
{
    if (supportTypes)
        return CIntakery::GetMatchExtentionFromURL(source, *supportTypes);
    const QString suffix = QFileInfo(source.toLocalFile()).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// Extensions compare without regard to case or accents.
bool sameExtension(const QString& a, const QString& b)
{
    // Compatibility decomposition splits an accented letter into its base letter and a non-spacing
    // mark, so dropping the marks leaves the base letter; full-width letters become plain ones in
    // the same step. ".JPG" thus equals ".jpg", but ".jpeg" and ".jpg" stay different and lead to
    // a conversion.
    auto plain = [](const QString& text) {
        QString folded = text.normalized(QString::NormalizationForm_KD);
        folded.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
        return folded.toCaseFolded();
    };
    return plain(a) == plain(b);
}

// Read from the global record at each call, so callers run SaveFolders::resolveTessaroDir first
// and use the path that stands afterwards.
QString todayFolder()
{
    return gMFPGlobal.todaySaveDir.pathNSStr;
}

// A URL that is not local yields an empty path and so counts as no file; a folder is refused too.
bool isExistingFile(const QUrl& source)
{
    const QFileInfo info(source.toLocalFile());
    return info.exists() && !info.isDir();
}

// Any non-null trimRatio counts as a retouch, even one that covers the whole picture.
bool retouched(const QRectF* trimRatio, int rotateKind, bool reverseH, bool reverseV)
{
    return trimRatio || rotateKind != 0 || reverseH || reverseV;
}

StatusCode copyFile(const QString& source, const QString& destination)
{
    return CopyFileAtURLforResult(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destination), true);
}

// The current push-scan action; false when the printer has no settings.
bool currentPushScanAction(ScanActionInfo* action)
{
    auto pref = std::make_unique<PushScanPref>();
    Str255 dsName;
    dsName.assign(gMFPGlobal.scannerName);
    if (!CoreAccess::current().mGetPushScanPrefByDSName(pref.get(), dsName))
        return false;
    // The event is used as an index into pushScanInfo[0], so it must be range-checked before the
    // read. An event outside the table also gives false and leaves the caller's action untouched.
    const std::int32_t event = gMFPGlobal.pushScanEvent;
    if (event < 0 || event >= kNumPushScanOperations)
        return false;
    *action = pref->pushScanInfo[0][event];
    return true;
}

// The folder is held in two forms: a local URL found through the object table wins, and the raw
// bytes in folderCStr serve when there is none.
QString actionFolderPath(const ScanActionInfo& action)
{
    const QUrl url = ObjectTable::shared().value(action.folderURL).toUrl();
    if (url.isLocalFile())
        return url.toLocalFile();
    // strnlen stops at the size of the field, so a completely filled buffer without a terminating
    // zero is not read past its end. This relies on folderCStr being an array, as sizeof would
    // give the wrong bound for a pointer.
    return QFile::decodeName(QByteArray(action.folderCStr, static_cast<qsizetype>(::strnlen(action.folderCStr, sizeof action.folderCStr))));
}

} // namespace

// Returns a bare file name without its folder and reserves nothing on disk. mSetupAESendFileNA
// works the name out afresh, so the two can differ if the folder's contents change in between.
QString mfpPicViewManage::mGetAESendFileName(const QUrl& source, const QList<FourCharCode>* supportTypes)
{
    const QString extension = extensionFor(source, supportTypes);
    // The name is wanted even when the folder cannot be made: the preparation
    // then reports the failure.
    SaveFolders::resolveTessaroDir(true);
    return mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(todayFolder()),
                                                   LocalizedString(QStringLiteral("IMG")), extension);
}

// Writes sendFile only on success. An unresolved folder or a missing source returns false without
// an alert from here, whereas a missing name or a failed write is reported first.
bool mfpPicViewManage::mSetupAESendFileNA(const QUrl& source, QUrl* sendFile, const QRectF* trimRatio, int rotateKind,
                                          bool reverseH, bool reverseV, const QList<FourCharCode>* supportTypes)
{
    const QString extension = extensionFor(source, supportTypes);
    if (!SaveFolders::resolveTessaroDir(true))
        return false;
    const QString name = mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(todayFolder()),
                                                                 LocalizedString(QStringLiteral("IMG")), extension);
    if (!isExistingFile(source))
        return false;
    if (name.isNull()) {
        mfp_Alert_ForWriteFile(kFnfErr, nullptr, todayFolder());
        return false;
    }
    QUrl destination = QUrl::fromLocalFile(todayFolder() + QLatin1Char('/') + name);
    const QString ownExtension = QLatin1Char('.') + QFileInfo(source.toLocalFile()).suffix();
    StatusCode status = kNoErr;
    // The retouch test must come first, since a plain copy or conversion would lose the trim, turn
    // and flip. Otherwise the extensions decide: "a.JPG" wanted as ".jpg" is copied, while "a.bmp"
    // wanted as ".jpg" is converted.
    if (retouched(trimRatio, rotateKind, reverseH, reverseV))
        status = Outfoldry::exportRetouchedFileFromURL(source, trimRatio ? *trimRatio : QRectF(), false, rotateKind,
                                                       reverseH, reverseV, destination);
    else if (!sameExtension(extension, ownExtension))
        status = COutfoldry::ConvertFileNA(source, destination);
    else
        status = copyFile(source.toLocalFile(), destination.toLocalFile());
    if (status != kNoErr) {
        mfp_Alert_ForWriteFile(status, nullptr, todayFolder());
        return false;
    }
    *sendFile = destination;
    return true;
}

// The name starts from the last path component of displayName, suffix included, instead of the
// localized "IMG".
QString mfpPicViewManage::mGetAESendFileName4(const QUrl& source, const QUrl& displayName,
                                              const QList<FourCharCode>* supportTypes)
{
    const QString extension = extensionFor(source, supportTypes);
    SaveFolders::resolveTessaroDir(true);
    return mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(todayFolder()),
                                                   QFileInfo(displayName.toLocalFile()).fileName(), extension);
}

// sendFile works both ways: on entry its last path component is the wanted name, so the caller
// must fill it in, and on success it becomes the URL of the written file. On failure it keeps the
// wanted name.
bool mfpPicViewManage::mSetupAESendFile4(const QUrl& source, QUrl* sendFile, const QList<FourCharCode>* supportTypes)
{
    const QString extension = extensionFor(source, supportTypes);
    if (!SaveFolders::resolveTessaroDir(true))
        return false;
    const QString name = mfp_Util_NSGetDocumentFileNameForPCSave(
        QUrl::fromLocalFile(todayFolder()), QFileInfo(sendFile->toLocalFile()).fileName(), extension);
    if (!isExistingFile(source))
        return false;
    if (name.isNull()) {
        mfp_Alert_ForWriteFile(kFnfErr, nullptr, todayFolder());
        return false;
    }
    const QString destination = todayFolder() + QLatin1Char('/') + name;
    const QString ownExtension = QLatin1Char('.') + QFileInfo(source.toLocalFile()).suffix();
    const StatusCode status = sameExtension(extension, ownExtension)
        ? copyFile(source.toLocalFile(), destination)
        : COutfoldry::ConvertFileNA(source, QUrl::fromLocalFile(destination));
    if (status != kNoErr) {
        mfp_Alert_ForWriteFile(status, nullptr, todayFolder());
        return false;
    }
    *sendFile = QUrl::fromLocalFile(destination);
    return true;
}

QString mfpPicViewManage::getExtTypeForPushScan(const ScanActionInfo& action)
{
    const std::int32_t sheet = gMFPGlobal.pushScanSheetType;
    // Sheet types 5 and 6 take the file type chosen for the ADF, the others the general one. The
    // id then indexes supportFileTypes, hence the range check before the read.
    const std::int16_t id = sheet == 5 || sheet == 6 ? action.curSpportFileID_ADF : action.curSpportFileID;
    if (id < 0 || id >= kNumSupportFileTypes)
        return {};
    const FourCharCode type = action.supportFileTypes[id];
    if (type == fourcc("JPEG"))
        return QStringLiteral(".jpg");
    if (type == fourcc("TIFF"))
        return QStringLiteral(".tif");
    if (type == fourcc("PICT"))
        return QStringLiteral(".pct");
    if (type == fourcc("PDF "))
        return QStringLiteral(".pdf");
    // An unknown type gives an empty extension, which mSetupAESendFileFromPushScan treats as a
    // failure.
    return {};
}

QString mfpPicViewManage::getNewURL(const ScanActionInfo& action)
{
    QString path = actionFolderPath(action);
    // The fallback folder is resolved only when the action's own folder is missing; if that fails,
    // the action's path is kept.
    if (!QFileInfo(path).isDir() && SaveFolders::resolveTessaroDir(false)) {
        path = gMFPGlobal.autoSaveDir.pathNSStr;
        QDir().mkdir(path);
    }
    if (action.makeTodayDir) {
        path = mfp_File_MakePathTodaySubDir(0, path);
        // mkpath also creates missing parents, so a kept path that did not exist can come into
        // being here, but only when the action asks for a day folder.
        QDir().mkpath(path);
    }
    return path;
}

// Asking for the name can already create folders, because getNewURL makes them. Without a usable
// action both results are cleared.
void mfpPicViewManage::mGetAESendFileNameFromPushScan(QString* outName, QString* outSavePath)
{
    ScanActionInfo action {};
    if (!currentPushScanAction(&action)) {
        outName->clear();
        outSavePath->clear();
        return;
    }
    const QString folder = getNewURL(action);
    *outSavePath = folder;
    *outName = mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(folder), action.fileName.toString(),
                                                       getExtTypeForPushScan(action));
}

bool mfpPicViewManage::mSetupAESendFileFromPushScan(const QUrl& source, QUrl* sendFile, const QRectF* trimRatio,
                                                    int rotateKind, bool reverseH, bool reverseV)
{
    ScanActionInfo action {};
    if (!currentPushScanAction(&action))
        return false;
    const QString extension = getExtTypeForPushScan(action);
    // Checked before getNewURL, so a missing source leaves no new folder behind.
    if (!isExistingFile(source))
        return false;
    const QString folder = getNewURL(action);
    const QString name =
        mfp_Util_NSGetDocumentFileNameForPCSave(QUrl::fromLocalFile(folder), action.fileName.toString(), extension);
    if (name.isNull() || extension.isEmpty()) {
        mfp_Alert_ForWriteFile(kFnfErr, nullptr, folder);
        return false;
    }
    QUrl destination = QUrl::fromLocalFile(folder + QLatin1Char('/') + name);
    // The suffix keeps its case for the exact comparison below: "a.tif" wanted as ".tif" is
    // copied, "a.TIF" is converted, and a wanted ".jpg" is converted even from "a.jpg".
    const QString ownExtension = QLatin1Char('.') + QFileInfo(source.toLocalFile()).suffix();
    StatusCode status = kNoErr;
    if (retouched(trimRatio, rotateKind, reverseH, reverseV)) {
        status = Outfoldry::exportRetouchedFileFromURL(source, trimRatio ? *trimRatio : QRectF(), false, rotateKind,
                                                       reverseH, reverseV, destination);
    } else if (extension == ownExtension && extension != QLatin1String(".jpg")) {
        // Case counts here: "JPG" is converted so that the Exif goes in.
        status = copyFile(source.toLocalFile(), destination.toLocalFile());
    } else {
        // The Exif must be turned into user data before the conversion, which receives it through
        // the options. Without current Exif the options stay at their defaults.
        MFPExifListManager& exifList = MFPExifListManager::sharedMFPExifListManager();
        MFPEXIFManager* exif = exifList.currentExifData();
        ExportOptions options;
        if (exif)
            options.userData = exif->createUserData();
        status = COutfoldry::ConvertFileNA(source, destination, options);
        // The current item is reset to -1 whether or not the conversion worked, so this Exif
        // selection is not carried over to the next picture.
        if (exif)
            exifList.setCurrentExifDataAtItemID(-1);
    }
    if (status != kNoErr) {
        mfp_Alert_ForWriteFile(status, nullptr, folder);
        return false;
    }
    *sendFile = destination;
    return true;
}
