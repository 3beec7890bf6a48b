#include "LeptonicaPix_p.h"
#include "OcrLanguages.h"
#include "OcrModule_p.h"
#include "PdfStatus.h"

#include <QFile>
#include <QLoggingCategory>

#include <tesseract/baseapi.h>
#include <tesseract/renderer.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcOcr, "tessaro.pdfquire.ocr")

namespace {

// Below this OSD confidence the page is left as it is.
constexpr float kMinOrientationConfidence = 1.5f;
// A tilt under this is invisible on a page and not worth a re-encode.
constexpr double kMinSkewDegrees = 0.1;
// leptonica's ratio of best to mean score; lower values are noise.
constexpr float kMinSkewConfidence = 2.5f;

bool initEngine(tesseract::TessBaseAPI& api, const QString& language)
{
    if (!OcrLanguages::isInstalled(language))
        return false;
    const QByteArray folder = QFile::encodeName(OcrLanguages::dataDirectory());
    if (api.Init(folder.constData(), language.toLatin1().constData()) != 0)
        return false;
    api.SetVariable("debug_file", "/dev/null");
    return true;
}

} // namespace

extern "C" {

int tsrOcrUprightTurns(const QImage& image, const QSizeF& dpi)
{
    tesseract::TessBaseAPI api;
    if (!initEngine(api, QStringLiteral("osd")))
        return 0;
    api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    PixPtr pix = greyPix(image, dpi);
    if (!pix)
        return 0;
    api.SetImage(pix.get());
    int degrees = 0;
    float confidence = 0;
    const char* script = nullptr;
    float scriptConfidence = 0;
    if (!api.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence)
        || confidence < kMinOrientationConfidence)
        return 0;
    // The engine reports how far the text is turned counter-clockwise.
    return ((360 - degrees) / 90) % 4;
}

StatusCode tsrOcrWriteTextLayer(const QImage& image, const QSizeF& dpi, const QString& language,
                                const QString& pdfPath)
{
    tesseract::TessBaseAPI api;
    if (!initEngine(api, language)) {
        qCWarning(lcOcr) << "text recognition language not installed:" << language;
        return kPdfOcrErr;
    }
    PixPtr pix = greyPix(image, dpi);
    if (!pix)
        return kMemFullErr;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // The engine takes ownership of its input picture: hand it a reference.
    api.SetInputImage(pixClone(pix.get()));
    api.SetImage(pix.get());
    api.SetSourceResolution(static_cast<int>(std::lround(dpi.height())));
    // The renderer appends ".pdf" to the name it is given.
    QString base = pdfPath;
    if (base.endsWith(QStringLiteral(".pdf")))
        base.chop(4);
    tesseract::TessPDFRenderer renderer(QFile::encodeName(base).constData(), api.GetDatapath(), true);
    const bool ok = renderer.BeginDocument("") && api.Recognize(nullptr) == 0 && renderer.AddImage(&api)
        && renderer.EndDocument() && renderer.happy();
    if (!ok) {
        qCWarning(lcOcr) << "text recognition failed for a page";
        return kPdfOcrErr;
    }
    return kNoErr;
}

double tsrOcrSkewDegrees(const QImage& image, const QSizeF& dpi)
{
    PixPtr grey = greyPix(image, dpi);
    PixPtr binary(grey ? pixConvertTo1(grey.get(), 128) : nullptr);
    if (!binary)
        return 0;
    l_float32 angle = 0;
    l_float32 confidence = 0;
    if (pixFindSkew(binary.get(), &angle, &confidence) != 0 || confidence < kMinSkewConfidence
        || std::abs(angle) < kMinSkewDegrees)
        return 0;
    return angle;
}

} // extern "C"
