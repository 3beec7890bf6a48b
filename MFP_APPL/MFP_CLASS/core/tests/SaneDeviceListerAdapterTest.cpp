// What the scanner layer lists becomes what the model database builds a
// generic model from: the largest area any source offers, the resolutions as
// a list or a range, and a preview only when it can be set.

#include "SaneDeviceListerAdapter.h"

#include <gtest/gtest.h>

namespace {

SaneOptionInfo option(const char* name, SaneOptionInfo::Unit unit, QVariantList choices = {},
                      std::optional<double> minimum = {}, std::optional<double> maximum = {})
{
    SaneOptionInfo info;
    info.name = QLatin1String(name);
    info.unit = unit;
    info.settable = true;
    info.choices = std::move(choices);
    info.minimum = minimum;
    info.maximum = maximum;
    return info;
}

TEST(SaneDeviceListerAdapter, TakesTheOptionConstraintsTheModelNeeds)
{
    using Unit = SaneOptionInfo::Unit;
    SaneDeviceInfo listed;
    listed.name = QStringLiteral("vendor:scanner");
    listed.options = {option("source", Unit::None, {QStringLiteral("Flatbed"), QStringLiteral("ADF")}),
                      option("mode", Unit::None, {QStringLiteral("Color"), QStringLiteral("Gray")}),
                      option("resolution", Unit::Dpi, {75, 150.0, 300}),
                      option("br-x", Unit::Millimetre, {}, 0.0, 215.9),
                      option("br-y", Unit::Millimetre, {}, 0.0, 297.0),
                      option("preview", Unit::None)};
    // The feeder takes longer pages than the platen.
    listed.optionsBySource.insert(QStringLiteral("ADF"), {option("br-x", Unit::Millimetre, {}, 0.0, 215.9),
                                                           option("br-y", Unit::Millimetre, {}, 0.0, 355.6)});
    SaneDeviceInfo ranged;
    ranged.name = QStringLiteral("vendor:other");
    ranged.options = {option("resolution", Unit::Dpi, {}, 50.0, 1200.0),
                      option("br-x", Unit::Pixel, {}, 0.0, 2550.0)};
    ranged.options.append(option("preview", Unit::None));
    ranged.options.last().settable = false;

    const QList<SaneDeviceDescription> described = saneDeviceDescriptions({listed, ranged});
    ASSERT_EQ(described.size(), 2);
    const SaneDeviceDescription& first = described[0];
    EXPECT_EQ(first.name, QStringLiteral("vendor:scanner"));
    EXPECT_EQ(first.sources, (QStringList {"Flatbed", "ADF"}));
    EXPECT_EQ(first.modes, (QStringList {"Color", "Gray"}));
    EXPECT_EQ(first.resolutions, (QList<int> {75, 150, 300}));
    EXPECT_DOUBLE_EQ(first.maxWidthMm, 215.9);
    EXPECT_DOUBLE_EQ(first.maxHeightMm, 355.6);
    EXPECT_TRUE(first.hasPreview);

    const SaneDeviceDescription& second = described[1];
    EXPECT_TRUE(second.resolutions.isEmpty());
    EXPECT_EQ(second.resolutionMin, 50);
    EXPECT_EQ(second.resolutionMax, 1200);
    // A geometry in pixels is no size in millimetres.
    EXPECT_EQ(second.maxWidthMm, 0.0);
    EXPECT_FALSE(second.hasPreview);
}

} // namespace
