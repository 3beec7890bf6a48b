#include "ScanActionSaveServices.h"

#include "mfpUtil.h"

#include "COutfoldry.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSaveServices, "tessaro.scanaction.save")

std::unique_ptr<ScanActionSaveServices>& instance()
{
    static std::unique_ptr<ScanActionSaveServices> services;
    return services;
}

StatusCode convert(const QString& source, const QString& destPath)
{
    return COutfoldry::ConvertFileNA(QUrl::fromLocalFile(source), QUrl::fromLocalFile(destPath));
}

} // namespace

ScanActionSaveServices& ScanActionSaveServices::shared()
{
    if (!instance())
        instance() = std::make_unique<ScanActionSaveServices>();
    return *instance();
}

void ScanActionSaveServices::setSharedForTest(std::unique_ptr<ScanActionSaveServices> services)
{
    instance() = std::move(services);
}

ScanActionSaveServices::~ScanActionSaveServices() = default;

StatusCode ScanActionSaveServices::mExe_SaveJPEG(const QString& source, const QString& destPath)
{
    return convert(source, destPath);
}

StatusCode ScanActionSaveServices::mExe_SaveTIFF(const QString& source, const QString& destPath)
{
    return convert(source, destPath);
}

StatusCode ScanActionSaveServices::mExe_SavePICT(const QString& source, const QString& destPath)
{
    return convert(source, destPath);
}

StatusCode ScanActionSaveServices::mExe_SavePDF(const QString& source, const QString& destPath, bool searchable,
                                                std::int32_t regCode)
{
    return COutfoldry::ExportToPDFNA({QUrl::fromLocalFile(source)}, 1, QUrl::fromLocalFile(destPath), searchable,
                                     regCode, 0);
}

StatusCode ScanActionSaveServices::mExe_SaveMultiPDF(const QList<QUrl>& sources, std::int32_t numOfSrc,
                                                     const QUrl& destURL, bool searchable, std::int32_t regCode,
                                                     const QUrl& addFileURL)
{
    if (addFileURL.isEmpty())
        return COutfoldry::ExportToPDFNA(sources, numOfSrc, destURL, searchable, regCode, 0);
    // The pages go into a PDF of their own first; the target stays intact
    // until the appended copy is complete.
    StatusCode status = COutfoldry::ExportToPDFNA(sources, numOfSrc, destURL, searchable, regCode, 0);
    if (status == kNoErr)
        status = COutfoldry::AddToPDFNA(addFileURL, destURL);
    QFile::remove(destURL.toLocalFile());
    return status;
}

void ScanActionSaveServices::mSavingProgressSheet_Start(std::int64_t steps, const QString& dirPath,
                                                        const QString& fileName)
{
    qCInfo(lcSaveServices) << "saving" << steps << "steps into" << dirPath << "as" << fileName;
}

void ScanActionSaveServices::mSavingProgressSheet_FileStart(const QString& fileName, const QString& destDir)
{
    qCInfo(lcSaveServices) << "writing" << fileName << "in" << destDir;
}

bool ScanActionSaveServices::mSavingProgressSheet_FileEnd()
{
    return true;
}

void ScanActionSaveServices::mSavingProgressSheet_End() { }

void ScanActionSaveServices::addItemToHistory(const QString& path, bool forSendMail, bool forSendApp,
                                              std::int32_t mediaMode)
{
    qCInfo(lcSaveServices) << "history:" << path << "mail" << forSendMail << "application" << forSendApp << "mode"
                           << mediaMode;
}

void ScanActionSaveServices::mSetOpenDirAfterSaveAction(const QString& folder)
{
    openDirAfterSave = folder;
}

void ScanActionSaveServices::mSetSaveFileKind(std::int32_t) { }

void ScanActionSaveServices::openFinder()
{
    if (!openDirAfterSave.isEmpty())
        mfp_Util_OpenSelectionByFinder_FSRef(openDirAfterSave);
}
