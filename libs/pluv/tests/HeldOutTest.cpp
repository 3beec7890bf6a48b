// The shipped parameter data on pictures the calibration never saw:
// rendered text pages with other seeds, another package's PDF pages, the
// virtual scanner's other pages and other photographs, each judged as grey
// and as colour. The confusion table is pinned: a change to the library or
// to the data that moves a picture shows here.

#include "Calibration.h"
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
        for (bool grey : {true, false}) {
            const PluvSamples::Described d = PluvSamples::describe(picture.image, grey);
            std::uint16_t type = 0xBEEF;
            ASSERT_EQ(DocumentTypeRecognize(0, "QZ-73190K       ", &d.info, d.pixels.constBits(), &type,
                          std::uint32_t(data.size()), data.constData()),
                0);
            const bool document = picture.kind == PluvSamples::Kind::Document;
            ++table[document ? "document" : "photograph"][typeRow(type)];
            if (!PluvCalibration::judgedAs(type, picture.kind)) {
                ++wrong;
                std::printf("judged wrong: %s %s as 0x%04X\n", qPrintable(picture.name), grey ? "grey" : "colour", type);
            }
        }
    }
    for (const auto& [kind, row] : table) {
        std::printf("%-10s", kind.c_str());
        for (const auto& [type, count] : row)
            std::printf("  %s %d", type.c_str(), count);
        std::printf("\n");
    }
    // 21 documents and 10 photographs, each as grey and as colour. The one
    // miss: the rocket photograph in colour, whose sky and gantry give it
    // document-like edges.
    const std::map<std::string, std::map<std::string, int>> expected {
        {"document", {{"0x1xxx", 38}, {"0x2000", 4}}},
        {"photograph", {{"0x2000", 1}, {"0x3xxx", 19}}},
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(wrong, 1);
}

} // namespace
