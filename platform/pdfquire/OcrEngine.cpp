#include "OcrEngine.h"

#include "JpegCodec.h"
#include "LeptonicaPix_p.h"
#include "OcrLanguages.h"
#include "PdfStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <tesseract/baseapi.h>
#include <tesseract/renderer.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcOcr, "tessaro.pdfquire.ocr")

namespace {

// Below this OSD confidence the page is left as it is.
constexpr float kMinOrientationConfidence = 1.5f;

bool initEngine(tesseract::TessBaseAPI& api, const QString& language)
{
    if (!OcrEngine::hasLanguage(language))
        return false;
    const QByteArray folder = QFile::encodeName(OcrEngine::dataDirectory());
    if (api.Init(folder.constData(), language.toLatin1().constData()) != 0)
        return false;
    api.SetVariable("debug_file", "/dev/null");
    return true;
}

} // namespace

namespace OcrEngine {

QString dataDirectory()
{
    return OcrLanguages::dataDirectory();
}

bool hasLanguage(const QString& language)
{
    return OcrLanguages::isInstalled(language);
}

QString languageForRegion(int regionCode)
{
    return OcrLanguages::languageForRegion(regionCode);
}

int uprightTurns(const QImage& image)
{
    tesseract::TessBaseAPI api;
    if (!initEngine(api, QStringLiteral("osd")))
        return 0;
    api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    PixPtr pix = greyPix(image);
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

StatusCode writeTextLayer(const QImage& image, int regionCode, const QString& pdfPath)
{
    const QString language = languageForRegion(regionCode);
    tesseract::TessBaseAPI api;
    if (!initEngine(api, language)) {
        qCWarning(lcOcr) << "text recognition language not installed:" << language;
        return kPdfOcrErr;
    }
    PixPtr pix = greyPix(image);
    if (!pix)
        return kMemFullErr;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // The engine takes ownership of its input picture: hand it a reference.
    api.SetInputImage(pixClone(pix.get()));
    api.SetImage(pix.get());
    api.SetSourceResolution(static_cast<int>(std::lround(JpegCodec::imageDpi(image).height())));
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

} // namespace OcrEngine
