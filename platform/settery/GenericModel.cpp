/*
 * Builds a ModelData for a scanner that has no model file, from the sources, modes, resolutions
 * and scan area its SANE description reports. build turns free-text source and mode names into
 * numeric codes, then appends option rules whose device-derived code lists are cut to the limits
 * in kModelListCaps. The data source slots carry a placeholder instead of the device's name, which
 * ModelDescription fills in later. Nothing is kept between calls.
 */
#include "GenericModel_p.h"

#include "PrinterList_p.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::int32_t kCustomSize = 24;
constexpr double kFitToleranceMm = 0.5;
constexpr int kPreferredResolution = 300;
const QList<int> kStandardResolutions = {50, 75, 100, 150, 200, 240, 300, 400, 600, 1200, 2400, 4800, 9600};

// ScanType of a SANE "source" value; -1 when it is none we know.
int scanTypeOfSource(const QString& source)
{
    // Film words are tried first, so a name such as "Slide Feeder" gives 2, not 1.
    const QString text = source.toLower();
    for (const char* word : {"transparen", "film", "negative", "slide"}) {
        if (text.contains(QLatin1String(word)))
            return 2;
    }
    for (const char* word : {"adf", "feeder", "automatic document"}) {
        if (text.contains(QLatin1String(word)))
            return 1;
    }
    for (const char* word : {"flatbed", "platen", "normal"}) {
        if (text.contains(QLatin1String(word)))
            return 0;
    }
    return -1;
}

// Looks for parts of words, so "Color" and "Colour" both give 0 through "colo"; build skips a mode
// that gives -1.
std::int32_t colorModeOf(const QString& mode)
{
    const QString text = mode.toLower();
    if (text.contains(QLatin1String("colo")))
        return 0;
    if (text.contains(QLatin1String("gray")) || text.contains(QLatin1String("grey")))
        return 1;
    if (text.contains(QLatin1String("lineart")) || text.contains(QLatin1String("binary")))
        return 2;
    return -1;
}

ListRule rule(QList<std::int32_t> codes, std::int32_t defaultCode, QList<std::int32_t> sources = {},
              QList<FourCharCode> signatures = {})
{
    ListRule made;
    made.match.sources = std::move(sources);
    made.match.signatures = std::move(signatures);
    made.codes = std::move(codes);
    made.defaultCode = defaultCode;
    return made;
}

// Takes the device's own list first, without duplicates and values outside 1 to 19200. If that
// leaves none and a range is reported, the standard values inside it stand in: 75 to 300 gives 75,
// 100, 150, 200, 240 and 300. The result may be empty.
QList<std::int32_t> resolutionsOf(const SaneDeviceDescription& device)
{
    QList<std::int32_t> values;
    for (int dpi : device.resolutions) {
        if (dpi > 0 && dpi <= kModelListCaps[static_cast<int>(ModelList::Resolutions)].maxCode && !values.contains(dpi))
            values.append(dpi);
    }
    if (values.isEmpty() && device.resolutionMax > 0) {
        for (int dpi : kStandardResolutions) {
            if (dpi >= device.resolutionMin && dpi <= device.resolutionMax)
                values.append(dpi);
        }
    }
    // Sorting comes before the cut, so a list longer than the cap loses its highest values.
    std::sort(values.begin(), values.end());
    return values.mid(0, kModelListCaps[static_cast<int>(ModelList::Resolutions)].maxCount);
}

// The list must not be empty, since the result of the search is dereferenced. On a tie the earlier
// value wins: with 200 and 400 in ascending order, a wish for 300 gives 200.
std::int32_t nearestTo(const QList<std::int32_t>& values, std::int32_t wanted)
{
    return *std::min_element(values.cbegin(), values.cend(), [wanted](std::int32_t a, std::int32_t b) {
        return std::abs(a - wanted) < std::abs(b - wanted);
    });
}

// A size may exceed the scan area by 0.5 mm: paper 210 mm wide fits a bed of 209.6 mm, as 210 is
// below 210.1. The default is the fitting size with the largest area, or code 24 when none fits.
void addSizes(const SaneDeviceDescription& device, const QMap<int, QSizeF>& sizes, ModelData* model)
{
    QList<std::int32_t> codes;
    std::int32_t largest = kCustomSize;
    double largestArea = 0;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        // Merge sizes are made of two scans; 24 and 25 are no physical size.
        if (it.key() >= 20 || it.value().width() > device.maxWidthMm + kFitToleranceMm
            || it.value().height() > device.maxHeightMm + kFitToleranceMm)
            continue;
        codes.append(it.key());
        const double area = it.value().width() * it.value().height();
        if (area > largestArea) {
            largestArea = area;
            largest = it.key();
        }
    }
    codes.append(kCustomSize);
    codes = codes.mid(0, kModelListCaps[static_cast<int>(ModelList::Sizes)].maxCount);
    model->lists[static_cast<int>(ModelList::Sizes)].append(rule(codes, codes.contains(largest) ? largest : kCustomSize));
}

// Unused places in files are null, and build skips them. The codes are four characters long, so
// "PDF " needs its trailing blank.
struct OneClickFiles {
    const char* files[4];
    const char* defaultFile;
};

// File types offered per one-click kind (0 save ... 12 full auto).
const OneClickFiles kOneClickFiles[kOneClickKinds] = {
    {{"JPEG", "TIFF", "PDF ", "PDFM"}, "JPEG"}, {{"PDF ", "PDFM"}, "PDF "},  {{"JPEG", "PDF "}, "JPEG"},
    {{"JPEG", "TIFF"}, "JPEG"},                 {{"JPEG", "TIFF"}, "JPEG"},  {{"JPEG", "TIFF", "PDF ", "PDFM"}, "JPEG"},
    {{"JPEG"}, "JPEG"},                         {{"JPEG"}, "JPEG"},          {{"JPEG"}, "JPEG"},
    {{"JPEG"}, "JPEG"},                         {{"PDF ", "PDFM"}, "PDF "},  {{"PDF ", "PDFM", "PDFA"}, "PDF "},
    {{"AUTO", "JPEG", "PDF "}, "AUTO"},
};

} // namespace

ModelData GenericModel::build(const SaneDeviceDescription& device, const QMap<int, QSizeF>& sizes)
{
    ModelData model;
    model.dbFileName = QLatin1String(kGenericDBFileName);
    model.modelName = (device.vendor + QLatin1Char(' ') + device.model).trimmed();
    if (model.modelName.isEmpty())
        model.modelName = device.name;
    // The name is handed out through Str255, which holds 255 bytes, so the limit is checked on the
    // UTF-8 size, not on the number of characters.
    while (model.modelName.toUtf8().size() > 255)
        model.modelName.chop(1);
    model.deviceName = model.modelName;

    const QString deviceName = QStringLiteral("{device}");
    bool duplex = false;
    // A device that lists no sources gets slot 0; the test after the loop does the same when no
    // source name was recognised.
    if (device.sources.isEmpty())
        model.dataSources[0] = deviceName;
    for (const QString& source : device.sources) {
        const int type = scanTypeOfSource(source);
        if (type >= 0)
            model.dataSources[type] = deviceName;
        // Duplex counts only on a source of type 1: "ADF Duplex" qualifies, while a bare "Duplex"
        // gives -1 and does not.
        duplex = duplex || (type == 1 && source.contains(QLatin1String("duplex"), Qt::CaseInsensitive));
    }
    if (model.dataSources[0].isEmpty() && model.dataSources[1].isEmpty() && model.dataSources[2].isEmpty())
        model.dataSources[0] = deviceName;
    if (!model.dataSources[0].isEmpty() && !model.dataSources[1].isEmpty())
        model.dataSources[3] = deviceName;
    model.filmAdapterUnit = !model.dataSources[2].isEmpty();
    if (duplex) {
        FlagRule autoDuplex;
        autoDuplex.match.sources = {1, 3};
        autoDuplex.available = true;
        model.flags[static_cast<int>(ModelFlag::AutoDuplex)].append(autoDuplex);
    }

    auto& types = model.lists[static_cast<int>(ModelList::SheetTypes)];
    types.append(rule({0, 1}, 0, {0, 1}));
    // This rule and the next both match source 2; the narrower one, tied to three signatures,
    // stands first.
    types.append(rule({2, 3, 4}, 2, {2}, {fourcc("OSIT"), fourcc("PCIT"), fourcc("PMIT")}));
    types.append(rule({0, 1, 2, 3, 4}, 0, {2}));
    types.append(rule({0}, 0, {3}));

    addSizes(device, sizes, &model);
    const QList<std::int32_t> resolutions = resolutionsOf(device);
    // The check keeps an empty list away from nearestTo; the model then has no resolution rule.
    if (!resolutions.isEmpty())
        model.lists[static_cast<int>(ModelList::Resolutions)].append(rule(resolutions, nearestTo(resolutions, kPreferredResolution)));
    QList<std::int32_t> colors;
    for (const QString& mode : device.modes) {
        const std::int32_t code = colorModeOf(mode);
        if (code >= 0 && !colors.contains(code) && colors.size() < kModelListCaps[static_cast<int>(ModelList::ColorModes)].maxCount)
            colors.append(code);
    }
    if (!colors.isEmpty())
        model.lists[static_cast<int>(ModelList::ColorModes)].append(rule(colors, colors.contains(0) ? 0 : colors.first()));
    if (device.hasPreview)
        model.lists[static_cast<int>(ModelList::Preview)].append(rule({0, 1}, 0));

    // A missing extent is replaced by 210 or 297 mm for the custom area alone. addSizes has
    // already used the reported values, so no fixed size is offered in that case.
    const double width = device.maxWidthMm > 0 ? device.maxWidthMm : 210.0;
    const double height = device.maxHeightMm > 0 ? device.maxHeightMm : 297.0;
    model.customRight = static_cast<float>(width);
    model.customBottom = static_cast<float>(height);

    for (int kind = 0; kind < kOneClickKinds; ++kind) {
        JobChoices job;
        for (const char* file : kOneClickFiles[kind].files) {
            if (file)
                job.supportedFiles.append(fourcc(file));
        }
        job.defaultFile = fourcc(kOneClickFiles[kind].defaultFile);
        model.oneClick[kind] = job;
    }
    return model;
}
