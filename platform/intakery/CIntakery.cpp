/*
 * Answers questions about image files given by URL, composes the URL of a temporary folder and
 * looks for other running instances. The queries for bounds, depth, resolution and trimming go
 * through withFacts, which resolves the path, reads the facts once and hands them to a small
 * lambda. Results leave through output pointers, which may be null, and the status tells whether
 * they were filled. The class keeps no state between these calls.
 */
#include "CIntakery.h"

#include "ImageFacts_p.h"
#include "ImageGeometry_p.h"
#include "IntakeryLog_p.h"
#include "PlatformPaths.h"
#include "ProcessServices.h"

#include <QFileInfo>

namespace {

// An URL that is not a local file, or has no path, gives kParamErr; `path` may be used only after
// kNoErr.
StatusCode localPath(const QUrl& url, QString* path)
{
    if (!url.isLocalFile())
        return kParamErr;
    *path = url.toLocalFile();
    return path->isEmpty() ? kParamErr : kNoErr;
}

// Reads the facts of the file at `url` and hands them to `answer`.
template <typename Answer> StatusCode withFacts(const QUrl& url, Answer answer)
{
    QString path;
    StatusCode status = localPath(url, &path);
    ImageFacts facts;
    if (status == kNoErr)
        status = readImageFacts(path, &facts);
    // The answer runs only when both the path and the facts were obtained; otherwise the first
    // error is returned and the caller's outputs stay untouched.
    return status != kNoErr ? status : StatusCode(answer(facts));
}

// What a copy of each kind is named with.
struct KindExtension {
    FourCharCode type;
    const char* extension;
};

constexpr KindExtension kKindExtensions[] = {
    { kFileTypeJPEG, ".jpg" },
    { kFileTypeTIFF, ".tif" },
    { kFileTypePICT, ".pct" },
    { kFileTypePDF, ".pdf" },
};

// Null for a kind outside the table, so the result must be tested before a string is made of it.
const char* extensionOfKind(FourCharCode type)
{
    for (const auto& row : kKindExtensions) {
        if (row.type == type)
            return row.extension;
    }
    return nullptr;
}

} // namespace

CIntakery::CIntakery() = default;
CIntakery::~CIntakery() = default;

StatusCode CIntakery::GetTempFolderURL(QUrl* outURL, const Str255* subFolderName, std::int32_t create)
{
    QString folder = PlatformPaths::tempDir();
    // Without a name, or with an empty one, the result is the temporary folder itself.
    if (subFolderName && !subFolderName->isEmpty()) {
        const QString name = subFolderName->toString();
        // The name must stay a single folder below the temporary one: a slash or ".." could lead
        // out of it, "." would mean the folder itself, and a zero character would cut the path
        // short in system calls.
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QChar(0)))
            return kBadNameErr;
        folder += QLatin1Char('/') + name;
    }
    // With `create` 0 the path is only composed and need not exist. When creation fails, outURL is
    // left unset.
    if (create != 0 && !PlatformPaths::ensurePrivateDir(folder))
        return kAccessDeniedErr;
    if (outURL)
        *outURL = QUrl::fromLocalFile(folder);
    return kNoErr;
}

StatusCode CIntakery::GetFileInfoFromURL(const QUrl& url, QRect* outBounds, qint64* outSize)
{
    return withFacts(url, [&](const ImageFacts& facts) {
        if (outBounds)
            *outBounds = QRect(QPoint(0, 0), facts.size);
        if (outSize)
            *outSize = QFileInfo(url.toLocalFile()).size();
        return kNoErr;
    });
}

StatusCode CIntakery::GetFileTypeFromURL(const QUrl& url, FourCharCode* outType)
{
    QString path;
    StatusCode status = localPath(url, &path);
    if (status != kNoErr)
        return status;
    // Tested before detection, so that a missing file or a folder is told apart from a file of an
    // unknown kind.
    if (!QFileInfo(path).isFile())
        return kFnfErr;
    const FourCharCode type = detectFileType(path);
    // Also written when the kind is not recognised: the caller then gets 0 together with
    // kUnsupportedFileErr.
    if (outType)
        *outType = type;
    return type != 0 ? kNoErr : kUnsupportedFileErr;
}

StatusCode CIntakery::GetFileTypeStatic(const Str255& fileName, FourCharCode* outType)
{
    const FourCharCode type = fileTypeForName(fileName.toString());
    if (outType)
        *outType = type;
    return type != 0 ? kNoErr : kUnsupportedFileErr;
}

StatusCode CIntakery::GetImageDepthFromURL(const QUrl& url, std::int32_t* outDepth)
{
    return withFacts(url, [&](const ImageFacts& facts) {
        // A depth of 0 or less counts as unknown and is reported as an error, not handed out.
        if (facts.depth <= 0)
            return kUnsupportedFileErr;
        if (outDepth)
            *outDepth = facts.depth;
        return kNoErr;
    });
}

StatusCode CIntakery::GetFileResolutionFromURL(const QUrl& url, double* outHorizontal, double* outVertical)
{
    return withFacts(url, [&](const ImageFacts& facts) {
        if (outHorizontal)
            *outHorizontal = facts.dpi.x();
        if (outVertical)
            *outVertical = facts.dpi.y();
        return kNoErr;
    });
}

StatusCode CIntakery::GetTrimmingRect(const QUrl& url, const QRectF& trimRect, QRect* outBounds)
{
    return withFacts(url, [&](const ImageFacts& facts) {
        const QRect trimmed = trimmedPixelRect(facts.size, trimRect);
        // A trim that leaves no pixels is a parameter error, and outBounds keeps its value.
        if (trimmed.isEmpty())
            return kParamErr;
        if (outBounds)
            *outBounds = trimmed;
        return kNoErr;
    });
}

QString CIntakery::GetMatchExtentionFromURL(const QUrl& url, const QList<FourCharCode>& types)
{
    const QString path = url.toLocalFile();
    const QString ownSuffix = QFileInfo(path).suffix();
    // QFileInfo gives the suffix without its dot, and only the last one: "a.b.tif" yields ".tif".
    const QString ownExtension = ownSuffix.isEmpty() ? QString() : QLatin1Char('.') + ownSuffix;
    if (types.isEmpty())
        return ownExtension;
    // Detection goes by the path, and the name is compared with it below. TIFF data in "scan.jpg"
    // gives ".tif" when TIFF is among the types, and ".pdf" when PDF is the only one.
    const FourCharCode own = detectFileType(path);
    if (own != 0 && types.contains(own)) {
        // The copy keeps the file's bytes, so a fitting name ("IMG.JPG", "a.jpeg") stays.
        if (fileTypeForName(path) == own || !extensionOfKind(own))
            return ownExtension;
        return QString::fromLatin1(extensionOfKind(own));
    }
    // The file's own kind is not wanted or not known: the first listed kind that has an extension
    // wins, so the order of `types` matters. If none has one, the file's own extension is kept.
    for (const FourCharCode type : types) {
        if (const char* extension = extensionOfKind(type))
            return QString::fromLatin1(extension);
    }
    return ownExtension;
}

bool CIntakery::FindSameProcessFromOutOfPSNListInAllDomains(const QList<qint64>& ignoredPids)
{
    const QList<qint64> others = ProcessServices::otherInstances();
    for (const qint64 pid : others) {
        // One instance outside the ignored list is enough; with no other instance running the loop
        // does not run and the answer is false.
        if (!ignoredPids.contains(pid))
            return true;
    }
    return false;
}
