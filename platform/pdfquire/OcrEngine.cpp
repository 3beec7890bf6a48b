/*
 * Forwards language questions to OcrLanguages and recognition to the OCR module's entry points,
 * passing along the resolution read from the picture.
 */
#include "OcrEngine.h"

#include "JpegCodec.h"
#include "OcrLanguages.h"
#include "OcrModule_p.h"
#include "PdfStatus.h"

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
    const OcrModule::EntryPoints& module = OcrModule::entryPoints();
    // Without the module a picture counts as upright and the caller carries on with it unturned,
    // whereas writeTextLayer() reports the same lack as kPdfOcrErr.
    return module.uprightTurns ? module.uprightTurns(image, JpegCodec::imageDpi(image)) : 0;
}

StatusCode writeTextLayer(const QImage& image, int regionCode, const QString& pdfPath)
{
    const OcrModule::EntryPoints& module = OcrModule::entryPoints();
    if (!module.writeTextLayer)
        return kPdfOcrErr;
    return module.writeTextLayer(image, JpegCodec::imageDpi(image), languageForRegion(regionCode), pdfPath);
}

} // namespace OcrEngine
