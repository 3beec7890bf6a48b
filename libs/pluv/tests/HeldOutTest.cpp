// The shipped parameter data on pictures the calibration never saw:
// rendered text pages and drawn pages, cards and postcards with other seeds,
// another package's PDF pages, the virtual scanner's other pages and other
// photographs, each judged on the copy the index's scene detection hands
// over. The confusion table is pinned: a change to the library, to the data
// or to the copy that moves a picture shows here.

#include "Calibration.h"
#include "ProductCopy.h"
#include "TestPaths.h"
#include "PluvSamples.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

QByteArray shippedData()
{
    QFile file(tessaroBundlePath("/share/Tessaro/pluvparam.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* typeRow(std::uint16_t type)
{
    switch (type & 0xF000) {
    case 0x1000: return "0x1xxx";
    case 0x2000: return "0x2000";
    case 0x3000: return "0x3xxx";
    case 0xF000: return "0xF000";
    default: return "other";
    }
}

TEST(PluvHeldOut, ShippedDataJudgesUnseenPictures)
{
    const QByteArray data = shippedData();
    ASSERT_EQ(data.size(), 1152);
    QStringList missing;
    const auto pictures = PluvSamples::load(PluvSamples::Set::HeldOut, &missing);
    ASSERT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();

    // kind -> returned type -> count
    std::map<std::string, std::map<std::string, int>> table;
    int wrong = 0;
    for (const PluvSamples::Labelled& picture : pictures) {
        const PluvSamples::Described d = PluvProductCopy::copyOf(picture.image, picture.dpi);
        ASSERT_FALSE(d.pixels.isNull()) << qPrintable(picture.name);
        std::uint16_t type = 0xBEEF;
        ASSERT_EQ(DocumentTypeRecognize(0, "QZ-73190K       ", &d.info, d.pixels.constBits(), &type,
                      std::uint32_t(data.size()), data.constData()),
            0);
        const bool document = picture.kind == PluvSamples::Kind::Document;
        ++table[document ? "document" : "photograph"][typeRow(type)];
        if (!PluvCalibration::judgedAs(type, picture.kind)) {
            ++wrong;
            std::printf("judged wrong: %s as 0x%04X\n", qPrintable(picture.name), type);
        }
    }
    for (const auto& [kind, row] : table) {
        std::printf("%-10s", kind.c_str());
        for (const auto& [type, count] : row)
            std::printf("  %s %d", type.c_str(), count);
        std::printf("\n");
    }
    // 70 documents and 33 photographs. The misses: six typeset pages of the
    // PDF rendered at 75 dpi, whose 7-pixel type leaves edges as soft as a
    // photograph's, and a B5 page scanned at 100 dpi.
    const std::map<std::string, std::map<std::string, int>> expected {
        {"document", {{"0x1xxx", 57}, {"0x2000", 6}, {"0x3xxx", 7}}},
        {"photograph", {{"0x3xxx", 33}}},
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(wrong, 7);
}

} // namespace
