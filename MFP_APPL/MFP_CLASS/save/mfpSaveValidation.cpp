/*
 * Walks the checked pictures with status 0, measures what would be written of each and compares
 * that with the limits of the chosen file kind. The first picture that is too large ends the walk
 * with an alert and a false answer, while the PDF flags are gathered over the pictures as it goes.
 * The records stay locked during the walk, and missing URLs are filled in on them. The list of
 * offered kinds is worked out separately, from its arguments alone.
 */
#include "mfpSaveValidation.h"

#include "CIntakery.h"
#include "LocalizedString.h"
#include "OutputLimits.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "mfpAlert.h"

#include <QFileInfo>

namespace {

// Pixels on a side up to which a PDF page still carries the creator marks.
constexpr int kCreatorMaxSide = 9'600;

bool sixteenBitsPerSample(const QUrl& file)
{
    std::int32_t depth = 0;
    if (CIntakery::GetImageDepthFromURL(file, &depth) != kNoErr)
        return false;
    // The depth counts a whole pixel: one, three or four samples of 16 bits give 16, 48 or 64. A
    // file whose depth cannot be read counts as not 16-bit.
    return depth == 16 || depth == 48 || depth == 64;
}

// The pixel rectangle the save would write: the trimmed part of a scan, the
// whole file otherwise. Empty when it cannot be read.
QSize savedPixels(const PicData& picture, MediaMode mediaMode)
{
    QRect bounds;
    if (mediaMode == MediaMode::Document || mediaMode == MediaMode::Film) {
        const QRectF trim = picture.isTrimmed() ? picture.trimRect : PicData::wholeRect();
        if (CIntakery::GetTrimmingRect(picture.url, trim, &bounds) == kNoErr)
            return bounds.size();
        return {};
    }
    qint64 bytes = 0;
    if (CIntakery::GetFileInfoFromURL(picture.url, &bounds, &bytes) == kNoErr)
        return bounds.size();
    // A default QSize is -1 x -1, so a picture that cannot be read exceeds no limit and does not
    // stop the save.
    return {};
}

} // namespace

namespace mfpSaveValidation {

bool mValidateImageSize(Rosterkeep* list, MediaMode mediaMode, SaveFileKind fileKind, QWidget* dialog,
                        bool* pdfHighCompression, bool* pdfDetailSetting, bool* pdfIsCreate)
{
    if (!list || !list->getPicDataH())
        return true;
    // Work goes on in local copies, so null pointers need no further tests in the loop. A flag the
    // caller passes in as false stays false.
    bool highCompression = pdfHighCompression ? *pdfHighCompression : true;
    bool detail = pdfDetailSetting ? *pdfDetailSetting : true;
    bool creator = pdfIsCreate ? *pdfIsCreate : true;
    bool warnedSixteen = false;
    bool fits = true;
    {
        HandleLock pictures(*list->getPicDataH());
        for (PicData& picture : pictures.records()) {
            if (!picture.checked || picture.status != 0)
                continue;
            // The record is held by reference, so the URL made from the path stays in the list for
            // later users. Everything below reads the file through the URL.
            if (picture.url.isEmpty() && !picture.path.isEmpty() && QFileInfo::exists(picture.path))
                picture.url = QUrl::fromLocalFile(picture.path);
            if (SaveKinds::isPdf(fileKind)) {
                const QSize size = savedPixels(picture, mediaMode);
                if (size.width() > OutputLimits::kPdfMaxSide || size.height() > OutputLimits::kPdfMaxSide) {
                    fits = false;
                    mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_TESRX_MSG_105"),
                                                LocalizedString(QStringLiteral("IDS_TESRX_MSG_105"))
                                                    .arg(QString::number(OutputLimits::kPdfMaxSide)),
                                                dialog);
                    // Later pictures are not looked at, so the flags written back then cover only
                    // those before this one.
                    break;
                }
                if (size.width() > kCreatorMaxSide || size.height() > kCreatorMaxSide)
                    creator = false;
                if (highCompression && !OutputLimits::pdfHighCompressionAvailable(picture.url))
                    highCompression = false;
                if (detail)
                    detail = OutputLimits::resolutionAvailable(picture.url);
            } else if (fileKind == SaveFileKind::Pict) {
                const QSize size = savedPixels(picture, mediaMode);
                // An odd rotateKind swaps the sides: a file of 3000 x 5000 pixels is tested with a
                // width of 5000. Only the width is limited for PICT.
                const int width = picture.rotateKind % 2 ? size.height() : size.width();
                if (width > OutputLimits::kPictMaxWidth) {
                    fits = false;
                    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_2"), QString(), dialog, nullptr);
                    break;
                }
            }
            if (fileKind == SaveFileKind::Jpeg || fileKind == SaveFileKind::Pict) {
                const bool sixteen = sixteenBitsPerSample(picture.url);
                if (sixteen && !warnedSixteen)
                    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_107"), QString(), dialog, nullptr);
                // Remembering just the previous picture makes the warning return after a gap: 16,
                // 16, 8, 16 bits warns at the first and the fourth.
                warnedSixteen = sixteen;
            }
        }
    }
    if (pdfHighCompression)
        *pdfHighCompression = highCompression;
    if (pdfDetailSetting)
        *pdfDetailSetting = detail;
    if (pdfIsCreate)
        *pdfIsCreate = creator;
    return fits;
}

std::vector<SaveFileKind> savePCOfferedKinds(MediaMode mediaMode, bool anyAutoCorrected, bool jpegOK)
{
    if (mediaMode == MediaMode::Film) {
        if (anyAutoCorrected)
            return {SaveFileKind::Jpeg};
        return {SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::Pict};
    }
    if (mediaMode == MediaMode::Document) {
        // This comes before the jpegOK test, so JPEG is offered here even when jpegOK is false.
        if (anyAutoCorrected)
            return {SaveFileKind::Jpeg};
        std::vector<SaveFileKind> kinds;
        if (jpegOK)
            kinds.push_back(SaveFileKind::Jpeg);
        kinds.push_back(SaveFileKind::Tiff);
        return kinds;
    }
    return {};
}

} // namespace mfpSaveValidation
