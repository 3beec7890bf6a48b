/*
 * Turns scan settings into SANE option values and works out where the pages will come from.
 * apply() sets the source first, then mode, resolution and area, because setting one SANE option
 * can change the choices and ranges of others; mode and area are chosen from what the device
 * reports at that moment. It then reads the source back and classifies its name, while current()
 * does only this last part. No state is kept between calls, and areas are in millimetres.
 */
#include "ScanSettings_p.h"

#include "SaneDevice_p.h"
#include "SizeCodeTable.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace ScanOptions {

namespace {

// Backends name their choices differently: an exact standard name wins,
// then any choice containing one of the words (case-insensitive).
QString pick(const QStringList& choices, const char* exact, std::initializer_list<const char*> words,
             std::initializer_list<const char*> avoid = {})
{
    // The exact name is sought in the whole list first, so "Gray" wins even if "Gray 16" stands
    // before it.
    for (const QString& choice : choices) {
        if (choice == QLatin1String(exact))
            return choice;
    }
    // The device's order decides, not the order of the words. With "duplex" to avoid, the choices
    // "ADF Duplex" and "ADF Front" give "ADF Front" for the word "adf". Words must be lower case,
    // as they are compared with the lowered choice.
    for (const QString& choice : choices) {
        const QString lower = choice.toLower();
        const bool avoided = std::any_of(avoid.begin(), avoid.end(), [&](const char* w) { return lower.contains(QLatin1String(w)); });
        if (avoided)
            continue;
        for (const char* word : words) {
            if (lower.contains(QLatin1String(word)))
                return choice;
        }
    }
    return {};
}

// "duplex" alone is enough, so a source named just "Duplex" counts as a feeder.
bool looksLikeFeeder(const QString& source)
{
    const QString lower = source.toLower();
    return lower.contains(QLatin1String("adf")) || lower.contains(QLatin1String("feeder"))
        || lower.contains(QLatin1String("automatic document")) || lower.contains(QLatin1String("duplex"));
}

bool looksLikeFilm(const QString& source)
{
    const QString lower = source.toLower();
    for (const char* word : {"transparen", "film", "tpu", "slide", "negative", "positive"}) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The requested type counts only when there is no source name; otherwise the name decides. "ADF
// Duplex" gives feeder, duplex and scan type 1 even if 0 was requested.
ScanSource classify(const QString& source, int requestedType)
{
    ScanSource result;
    if (source.isEmpty()) {
        result.feeder = requestedType == 1;
        result.film = requestedType == 2;
    } else {
        result.feeder = looksLikeFeeder(source);
        // The feeder test wins when a name matches both, so feeder and film are never set
        // together.
        result.film = !result.feeder && looksLikeFilm(source);
        result.duplex = result.feeder && source.toLower().contains(QLatin1String("duplex"));
    }
    result.scanType = result.feeder ? 1 : result.film ? 2 : 0;
    return result;
}

// The turns callers ask for are those of a device that delivers its pages
// the way they were fed. A device that says its feeder pages arrive upright
// has turned them already; turning them again would put them upside down.
ScanSource withDeviceTurns(ScanSource source, const SaneDevice& device)
{
    const auto upright = device.numberValue(QStringLiteral("feeder-pages-upright"));
    source.upright = source.feeder && upright && *upright != 0;
    return source;
}

// A device without this option counts as empty, which makes sourceFor() choose the flatbed for
// scan type 3.
bool paperLoaded(const SaneDevice& device)
{
    const auto loaded = device.numberValue(QStringLiteral("page-loaded"));
    return loaded && *loaded != 0;
}

// Any colour mode other than 1 and 2 means colour. When no choice matches, the device's mode stays
// as it is. Depth is set after the mode because a backend may tie the depths it accepts to the
// mode. With only "Gray" and "Color" on offer, black and white becomes "Gray" with depth 1.
void applyMode(SaneDevice& device, int colorMode)
{
    const QStringList modes = device.stringChoices(QStringLiteral("mode"));
    QString mode;
    bool needOneBit = false;
    if (colorMode == 2) {
        mode = pick(modes, "Lineart", {"lineart", "binary", "black", "mono", "halftone"});
        if (mode.isEmpty()) {
            // Devices without a black-and-white mode give one bit per pixel in grey.
            mode = pick(modes, "Gray", {"gray", "grey"});
            needOneBit = true;
        }
    } else if (colorMode == 1) {
        mode = pick(modes, "Gray", {"gray", "grey"});
    } else {
        mode = pick(modes, "Color", {"color", "colour", "rgb"});
    }
    if (!mode.isEmpty())
        device.setString(QStringLiteral("mode"), mode);
    if (device.hasOption(QStringLiteral("depth")))
        device.setNumber(QStringLiteral("depth"), needOneBit ? 1 : 8);
}

// The automatic sizes leave the area whole and let a device that can find
// the document's size end the scan at its edges; the page's real size comes
// back in the parameters after the start.
bool findsDocumentSize(const ScanSettings& settings, const SizeCodeTable& sizes)
{
    const SizeCode* size = sizes.find(settings.sizeCode);
    return size && size->area == SizeCode::Area::Full;
}

void applyArea(SaneDevice& device, const ScanSettings& settings, const SizeCodeTable& sizes)
{
    if (device.hasOption(QStringLiteral("page-size-detection")))
        device.setNumber(QStringLiteral("page-size-detection"), findsDocumentSize(settings, sizes) ? 1 : 0);
    if (settings.sizeCode < 0)
        return;   // no size asked for yet: the device's own area
    const auto rangeX = device.numberRange(QStringLiteral("tl-x"));
    const auto rangeY = device.numberRange(QStringLiteral("tl-y"));
    const auto rangeRight = device.numberRange(QStringLiteral("br-x"));
    const auto rangeBottom = device.numberRange(QStringLiteral("br-y"));
    if (!rangeX || !rangeY || !rangeRight || !rangeBottom)
        return;
    // Starts from the largest area the device allows, which stays in force when areaFor() returns
    // false.
    double left = rangeX->first;
    double top = rangeY->first;
    double right = rangeRight->second;
    double bottom = rangeBottom->second;
    double wantLeft = 0, wantTop = 0, wantRight = 0, wantBottom = 0;
    if (areaFor(settings, sizes, &wantLeft, &wantTop, &wantRight, &wantBottom)) {
        // Sizes are measured from the start of the device's range, which need not be 0: with a
        // range starting at 5, a wanted left of 10 becomes 15. What does not fit is cut: with x
        // from 0 to 216, a width of 297 ends at 216. Using left and top as lower limits keeps the
        // corners in order.
        left = std::clamp(rangeX->first + wantLeft, rangeX->first, rangeX->second);
        top = std::clamp(rangeY->first + wantTop, rangeY->first, rangeY->second);
        right = std::clamp(rangeX->first + wantRight, left, rangeRight->second);
        bottom = std::clamp(rangeY->first + wantBottom, top, rangeBottom->second);
    }
    // Move the top-left corner out of the way first, so the new bottom-right
    // corner is never refused for lying above or left of the old one.
    device.setNumber(QStringLiteral("tl-x"), rangeX->first);
    device.setNumber(QStringLiteral("tl-y"), rangeY->first);
    device.setNumber(QStringLiteral("br-x"), right);
    device.setNumber(QStringLiteral("br-y"), bottom);
    device.setNumber(QStringLiteral("tl-x"), left);
    device.setNumber(QStringLiteral("tl-y"), top);
}

} // namespace

// Returns false for an unknown code, a full-area size and an unusable custom rectangle; the four
// outputs are written only when it returns true.
bool areaFor(const ScanSettings& settings, const SizeCodeTable& sizes, double* left, double* top, double* right,
             double* bottom)
{
    const SizeCode* size = sizes.find(settings.sizeCode);
    if (!size)
        return false;
    // A merge size takes its area from its part. That lookup can fail too, so size is tested again
    // below.
    if (size->area == SizeCode::Area::Merge)
        size = sizes.find(size->mergePart);
    if (!size || size->area == SizeCode::Area::Full)
        return false;
    if (size->area == SizeCode::Area::Custom) {
        // An empty or reversed rectangle is refused. Negative left and top values are raised to 0,
        // so -5 to 100 becomes 0 to 100.
        if (!settings.hasCustomRect || settings.customRight <= settings.customLeft
            || settings.customBottom <= settings.customTop)
            return false;
        *left = std::max(0.0f, settings.customLeft);
        *top = std::max(0.0f, settings.customTop);
        *right = settings.customRight;
        *bottom = settings.customBottom;
        return true;
    }
    *left = 0;
    *top = 0;
    *right = size->widthMM;
    *bottom = size->heightMM;
    return true;
}

// Scan type 3 is settled here by the paper sensor, as feeder or flatbed. An empty result makes
// apply() leave the device's source alone.
QString sourceFor(const SaneDevice& device, int scanType, bool duplex)
{
    const QStringList sources = device.stringChoices(QStringLiteral("source"));
    if (sources.isEmpty())
        return {};
    if (scanType == 3)
        scanType = paperLoaded(device) ? 1 : 0;
    switch (scanType) {
    case 1: {
        QString source;
        // Without a duplex source, a duplex request falls back to the plain feeder: "Flatbed" and
        // "ADF" give "ADF". A one-sided request never falls back to a duplex source.
        if (duplex)
            source = pick(sources, "ADF Duplex", {"duplex"});
        if (source.isEmpty())
            source = pick(sources, "ADF", {"adf", "feeder", "automatic document"}, {"duplex"});
        return source;
    }
    case 2:
        return pick(sources, "Transparency Adapter", {"transparen", "film", "tpu", "slide", "negative", "positive"});
    default:
        return pick(sources, "Flatbed", {"flatbed", "platen", "normal"});
    }
}

ScanSource apply(SaneDevice& device, const ScanSettings& settings, const SizeCodeTable& sizes)
{
    const QString source = sourceFor(device, settings.scanType, settings.duplex != 0);
    if (!source.isEmpty())
        device.setString(QStringLiteral("source"), source);
    applyMode(device, settings.colorMode);
    // With no resolution asked for, the one noted when the device was opened is set again, so a
    // value left by an earlier scan does not carry over. If neither is above 0, the option is not
    // touched.
    const double resolution = settings.resolution > 0 ? settings.resolution : settings.deviceDefaultResolution;
    if (resolution > 0)
        device.setNumber(QStringLiteral("resolution"), resolution);
    applyArea(device, settings, sizes);
    if (settings.brightnessSet)
        device.setNumber(QStringLiteral("brightness"), settings.brightness);
    if (settings.thresholdSet)
        device.setNumber(QStringLiteral("threshold"), settings.threshold);
    // SANE's preview switch trades quality for speed; the scan is the real one.
    if (device.hasOption(QStringLiteral("preview")))
        device.setNumber(QStringLiteral("preview"), 0);
    // classify() knows only types 0 to 2, so type 3 is first replaced by what sourceFor() chose.
    const int requested = settings.scanType == 3 ? (looksLikeFeeder(source) ? 1 : 0) : settings.scanType;
    // The source is read back so that the result describes what the device holds, even if it did
    // not take the chosen value.
    return withDeviceTurns(classify(device.stringValue(QStringLiteral("source")).value_or(source), requested), device);
}

ScanSource current(SaneDevice& device)
{
    // Nothing was requested here, so a device that reports no source counts as a flatbed.
    return withDeviceTurns(classify(device.stringValue(QStringLiteral("source")).value_or(QString()), 0), device);
}

} // namespace ScanOptions
