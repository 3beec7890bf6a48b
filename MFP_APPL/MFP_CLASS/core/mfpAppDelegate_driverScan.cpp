// The scan through the driver's window: what its pages may be saved as.

#include "mfpAppDelegate.h"

#include "OutputLimits.h"
#include "mfpAlert.h"
#include "mfpSaveFileParam.h"

#include "CIntakery.h"
#include "LocalizedString.h"

namespace {

// Pages wider than this are offered no PDF.
constexpr int kDriverScanPdfMaxWidth = 5'104;
constexpr int kPictWidthLimit = OutputLimits::kPictMaxWidth + 1;

} // namespace

DriverScanOffer mfpAppDelegate::mDriverScanOffer() const
{
    DriverScanOffer offer;
    bool oversized = false;
    bool bilevel = false;
    for (std::int32_t i = 0; i < mLSG_NumScanedFiles && i < mLSG_ScanedFilesBuffer_URL.size(); ++i) {
        const QUrl& file = mLSG_ScanedFilesBuffer_URL.at(i);
        if (!oversized) {
            QSize size;
            if (OutputLimits::pixelSize(file, &size) == kNoErr && size.width() > kDriverScanPdfMaxWidth) {
                oversized = true;
                offer.pdfHighCompression = false;
            }
        }
        std::int32_t depth = 0;
        if (CIntakery::GetImageDepthFromURL(file, &depth) == kNoErr && depth == 1) {
            // Bilevel pages never get high compression (see OutputLimits):
            // the offer must not promise it for them.
            bilevel = true;
            offer.pdfHighCompression = false;
            break;
        }
        if (offer.pdfHighCompression)
            offer.pdfHighCompression = OutputLimits::pdfHighCompressionAvailable(file);
    }
    if (!bilevel)
        offer.kinds << kSaveKindJPEG;
    offer.kinds << kSaveKindTIFF << kSaveKindPICT;
    if (!oversized) {
        offer.kinds << kSaveKindPDF;
        if (mLSG_NumScanedFiles > 1)
            offer.kinds << kSaveKindMultiPDF;
    }
    return offer;
}

bool mfpAppDelegate::mLaunchVexlorCheckImage(std::int32_t kind, QWidget* dialog)
{
    for (std::int32_t i = 0; i < mLSG_NumScanedFiles && i < mLSG_ScanedFilesBuffer_URL.size(); ++i) {
        QSize size;
        if (OutputLimits::pixelSize(mLSG_ScanedFilesBuffer_URL.at(i), &size) != kNoErr)
            continue;
        const bool pdf = kind == kSaveKindPDF || kind == kSaveKindMultiPDF;
        if (pdf && size.width() > OutputLimits::kPdfMaxSide) {
            const QString key = QStringLiteral("IDS_TESRX_MSG_105");
            mfp_Alert_StdOkAlert_Filled(2, key, LocalizedString(key).arg(OutputLimits::kPdfMaxSide), dialog);
            return false;
        }
        if (kind == kSaveKindPICT && size.width() >= kPictWidthLimit) {
            mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), dialog, nullptr);
            return false;
        }
    }
    return true;
}
