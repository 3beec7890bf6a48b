// Filing by content on real files, through the wrapper's detection road with
// the shipped recogniser data and the committed face detector: photos with
// people (held-out faces pasted into photos, and two photos of people), photos
// without, text pages of several papers and resolutions, cards, postcards, a
// 5 x 5 in page and a PDF. None of these pictures was seen by the recogniser's
// calibration or the detector's training. The confusion table is pinned; a
// contact sheet of the set, grouped by the filed code, is written for a person
// to look at.

#include "WrapperFixture.h"

#include "ShelfwrightTestSeams.h"
#include "KvdHeldOut.h"
#include "PluvSamples.h"
#include "ShelfwrightWrapper.h"
#include "TestPaths.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

namespace heldout = kvd::heldout;

const QString kPhotoFolder = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data");

struct Sample {
    QString name;
    std::string kind;
    QImage image;
    int dpi = 0;
    bool pdf = false;
};

QImage photo(const QString& file)
{
    return QImage(kPhotoFolder + QLatin1Char('/') + file).convertToFormat(QImage::Format_RGB888);
}

QImage pictureOf(const heldout::Picture& picture)
{
    return QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888)
        .copy();
}

// A text page the recogniser's calibration never drew (its seeds are 1-12
// and 101-108), brought to the paper's size at the scan resolution.
QImage textPage(int seed, double widthInches, double heightInches, int dpi)
{
    return PluvSamples::renderedTextPage(seed).scaled(int(std::lround(widthInches * dpi)),
        int(std::lround(heightInches * dpi)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A business card or a postcard's written side: a few lines on light card.
QImage cardPage(int seed, double widthInches, double heightInches, int dpi)
{
    QImage card(int(std::lround(widthInches * dpi)), int(std::lround(heightInches * dpi)), QImage::Format_RGB888);
    card.fill(QColor(250 - seed % 7, 248 - seed % 5, 240));
    QPainter painter(&card);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int unit = dpi / 10;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(unit * 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 30, 60));
    const QStringList words = {QStringLiteral("Harbour"), QStringLiteral("Lindqvist"), QStringLiteral("Office"),
        QStringLiteral("Meadow"), QStringLiteral("Street"), QStringLiteral("Telephone"), QStringLiteral("Archive"),
        QStringLiteral("Northgate"), QStringLiteral("Consulting"), QStringLiteral("Quarter")};
    painter.drawText(QRect(unit * 2, unit * 2, card.width() - unit * 4, unit * 3), Qt::AlignLeft,
        words[seed % 10] + QLatin1Char(' ') + words[(seed + 3) % 10]);
    font.setBold(false);
    font.setPixelSize(unit);
    painter.setFont(font);
    int y = unit * 6;
    for (int line = 0; y + unit * 2 < card.height() - unit; ++line, y += unit * 3 / 2) {
        QString text;
        for (int w = 0; w < 4 + (seed + line) % 5; ++w)
            text += words[(seed * 7 + line * 3 + w) % 10] + QLatin1Char(' ');
        painter.drawText(unit * 2, y, text);
    }
    painter.end();
    return card;
}

std::vector<Sample> buildSet()
{
    std::vector<Sample> set;
    // People: the two labelled photos and held-out faces in face-free photos.
    set.push_back({QStringLiteral("astronaut"), "photo with people", photo(QStringLiteral("astronaut.png")), 0});
    set.push_back({QStringLiteral("camera"), "photo with people", photo(QStringLiteral("camera.png")), 0});
    heldout::LfwSubset lfw;
    EXPECT_TRUE(heldout::readLfwSubset((kPhotoFolder + QStringLiteral("/lfw_subset.npy")).toStdString(), lfw));
    std::vector<heldout::Picture> backgrounds;
    for (const std::string& file : heldout::backgroundFiles()) {
        const QImage image = photo(QString::fromStdString(file));
        heldout::Picture picture;
        picture.width = image.width();
        picture.height = image.height();
        picture.rgb.resize(std::size_t(image.width()) * image.height() * 3);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(picture.rgb.data() + std::size_t(y) * image.width() * 3, image.constScanLine(y),
                std::size_t(image.width()) * 3);
        backgrounds.push_back(std::move(picture));
    }
    int index = 0;
    for (const heldout::Scene& scene : heldout::makeScenes(lfw, backgrounds, 8))
        set.push_back({QStringLiteral("faces-%1").arg(index++), "photo with people", pictureOf(scene.picture), 0});
    // No people.
    set.push_back({QStringLiteral("chelsea"), "photo without people", photo(QStringLiteral("chelsea.png")), 0});
    set.push_back({QStringLiteral("coffee"), "photo without people", photo(QStringLiteral("coffee.png")), 0});
    // Text pages from A5 to Legal at 150 to 300 dpi.
    struct Paper {
        const char* name;
        double width, height;
        int dpi;
    };
    const Paper papers[] = {
        {"a4-300", 8.27, 11.69, 300}, {"a4-150", 8.27, 11.69, 150}, {"letter-200", 8.5, 11.0, 200},
        {"legal-150", 8.5, 14.0, 150}, {"a5-300", 5.83, 8.27, 300}, {"b5-200", 7.17, 10.12, 200},
    };
    int seed = 201;
    for (const Paper& paper : papers)
        set.push_back({QString::fromLatin1(paper.name), "text page", textPage(seed++, paper.width, paper.height, paper.dpi),
            paper.dpi});
    // Cards (55 x 91 mm), postcards (100 x 148 mm) and a 5 x 5 in page.
    for (int i = 0; i < 3; ++i)
        set.push_back({QStringLiteral("card-%1").arg(i), "card", cardPage(i, 2.17, 3.58, 300), 300});
    for (int i = 0; i < 3; ++i)
        set.push_back({QStringLiteral("postcard-%1").arg(i), "postcard", cardPage(10 + i, 3.94, 5.83, 300), 300});
    set.push_back({QStringLiteral("five-inch"), "5 x 5 in page", textPage(seed++, 5, 5, 300), 300});
    set.push_back({QStringLiteral("document"), "PDF", textPage(seed++, 8.27, 11.69, 75), 75, true});
    return set;
}

class SceneFiling : public WrapperFixture {
protected:
    void SetUp() override
    {
        WrapperFixture::SetUp();
        // The shipped parameter data, next to the built library.
        IDXSetDetectionParameterFileForTest(nullptr);
    }
};

TEST_F(SceneFiling, RealFilesAreFiledByContent)
{
    const std::vector<Sample> set = buildSet();
    ShelfwrightWrapper wrapper;
    std::map<std::string, std::map<int, int>> table;
    std::map<int, std::vector<const Sample*>> byCode;
    for (const Sample& sample : set) {
        ASSERT_FALSE(sample.image.isNull()) << qPrintable(sample.name);
        QImage image = sample.image;
        if (sample.dpi > 0) {
            const int perMetre = int(std::lround(sample.dpi / 0.0254));
            image.setDotsPerMeterX(perMetre);
            image.setDotsPerMeterY(perMetre);
        }
        const QString file = path(QStringLiteral("pictures/") + sample.name + QStringLiteral(".png"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        // Deflate at its fastest level (quality 80): the default level took
        // most of the case's time on the 300 dpi pages, and the pixels the
        // detection reads back are the same.
        ASSERT_TRUE(image.save(file, "PNG", 80)) << qPrintable(file);
        IDXDSDATA hints {};
        hints.isPDF = sample.pdf ? 1 : 0;
        IndexCode code = 0;
        EXPECT_EQ(wrapper.easyDetectScene(file, &code, hints), kIndexNoErr) << qPrintable(sample.name);
        ++table[sample.kind][code];
        byCode[code].push_back(&sample);
        std::printf("%-12s %-22s -> %d\n", qPrintable(sample.name), sample.kind.c_str(), code);
    }
    for (const auto& [kind, row] : table) {
        std::printf("%-22s", kind.c_str());
        for (const auto& [code, count] : row)
            std::printf("  %d: %d", code, count);
        std::printf("\n");
    }

    // A contact sheet: one row per filed code.
    const int cell = 160;
    int columns = 1;
    for (const auto& [code, samples] : byCode)
        columns = std::max(columns, int(samples.size()));
    QImage sheet(cell * columns + 120, (cell + 20) * int(byCode.size()), QImage::Format_RGB888);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int row = 0;
    for (const auto& [code, samples] : byCode) {
        const int top = row++ * (cell + 20);
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, top, 112, cell), Qt::AlignVCenter, QString::number(code));
        for (int i = 0; i < int(samples.size()); ++i) {
            const QImage thumb = samples[i]->image.scaled(cell - 8, cell - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(120 + i * cell + 4, top + 4, thumb);
            painter.drawText(120 + i * cell + 4, top + cell + 12, samples[i]->name);
        }
    }
    painter.end();
    const QString folder = tessaroBinaryPath("/test-output");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(sheet.save(folder + QStringLiteral("/scene-filing-set.png")));

    // One miss among the photos with people: the cameraman, his face half
    // turned under his hat, scores under the kept faces. The cat's fur and
    // the cup's rim, enlarged smoothly to the face image's size, no longer
    // reach a kept face with the smoothed channels.
    const std::map<std::string, std::map<int, int>> expected {
        {"5 x 5 in page", {{2090000, 1}}},
        {"PDF", {{2040000, 1}}},
        {"card", {{2010000, 3}}},
        {"photo with people", {{1010000, 9}, {1090000, 1}}},
        {"photo without people", {{1090000, 2}}},
        {"postcard", {{2020000, 3}}},
        {"text page", {{2030000, 6}}},
    };
    EXPECT_EQ(table, expected);
}

} // namespace
