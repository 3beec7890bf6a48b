/*
 * Reduces each listed SANE device to the few option constraints the model database works with.
 * Options are looked up by name, and an absent one leaves its part of the description at the
 * default. Source, mode, resolution and preview come from the device's general options, while the
 * scan area also takes in the options listed per source.
 */
#include "SaneDeviceListerAdapter.h"

#include <algorithm>

namespace {

// The pointer leads into `options`, so it is valid only while that list lives unchanged.
const SaneOptionInfo* findOption(const QList<SaneOptionInfo>& options, const QString& name)
{
    const auto found = std::find_if(options.cbegin(), options.cend(),
                                    [&](const SaneOptionInfo& option) { return option.name == name; });
    return found == options.cend() ? nullptr : &*found;
}

QStringList stringChoices(const SaneOptionInfo* option)
{
    QStringList choices;
    if (!option)
        return choices;
    for (const QVariant& choice : option->choices)
        choices.append(choice.toString());
    return choices;
}

// Geometry differs by source: the largest extent any source offers counts.
void takeExtent(const QList<SaneOptionInfo>& options, SaneDeviceDescription* description)
{
    const auto largest = [&](const char* name, double* extent) {
        const SaneOptionInfo* option = findOption(options, QLatin1String(name));
        // SANE allows geometry in pixels too; only millimetre values with a known maximum are
        // comparable here.
        if (option && option->unit == SaneOptionInfo::Unit::Millimetre && option->maximum)
            *extent = std::max(*extent, *option->maximum);
    };
    largest("br-x", &description->maxWidthMm);
    largest("br-y", &description->maxHeightMm);
}

// Prefers the listed choices and falls back to the range.
void takeResolutions(const SaneOptionInfo* option, SaneDeviceDescription* description)
{
    if (!option || option->unit != SaneOptionInfo::Unit::Dpi)
        return;
    for (const QVariant& choice : option->choices) {
        // Rounded before the duplicate test, so 299.7 and 300 give one entry; a choice that is not
        // a number reads as 0 and is dropped.
        const int dpi = qRound(choice.toDouble());
        if (dpi > 0 && !description->resolutions.contains(dpi))
            description->resolutions.append(dpi);
    }
    // The range is taken only if no choice was usable and both ends are known; a half-open range
    // is left out.
    if (description->resolutions.isEmpty() && option->minimum && option->maximum) {
        description->resolutionMin = qRound(*option->minimum);
        description->resolutionMax = qRound(*option->maximum);
    }
}

} // namespace

QList<SaneDeviceDescription> saneDeviceDescriptions(const QList<SaneDeviceInfo>& devices)
{
    QList<SaneDeviceDescription> descriptions;
    for (const SaneDeviceInfo& device : devices) {
        SaneDeviceDescription description;
        description.name = device.name;
        description.vendor = device.vendor;
        description.model = device.model;
        description.type = device.type;
        description.sources = stringChoices(findOption(device.options, QStringLiteral("source")));
        description.modes = stringChoices(findOption(device.options, QStringLiteral("mode")));
        takeResolutions(findOption(device.options, QStringLiteral("resolution")), &description);
        takeExtent(device.options, &description);
        // Extents only grow, so with 216 mm from one source and 210 mm from another the width
        // stays 216, in whichever order they come.
        for (const QList<SaneOptionInfo>& options : device.optionsBySource)
            takeExtent(options, &description);
        const SaneOptionInfo* preview = findOption(device.options, QStringLiteral("preview"));
        // An option that exists but cannot be set does not count as a preview.
        description.hasPreview = preview && preview->settable;
        descriptions.append(description);
    }
    return descriptions;
}

// Asks for the device list on each call and keeps no copy here.
QList<SaneDeviceDescription> saneDeviceDescriptions()
{
    return saneDeviceDescriptions(SaneDeviceList::devices());
}
