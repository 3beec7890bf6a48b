// The page editor's rules that stand apart from its windows: the preview's
// zoom steps and the names of the PDFs it saves.

#include "MFPPDFEditWindow.h"
#include "MFPPDFSaveControl.h"
#include "PdfEditZoom.h"
#include "TempHome.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Rows with `fit` set multiply `from` by the picture width of 1200, so 0.4 stands for a fitted
// width of 480. The other rows pass `from` on as the current scale itself.
struct ZoomCase {
    const char* name;
    bool fit;          // from fit mode: `from` is the fitted width over the picture's
    bool zoomIn;
    float from;
    float to;
    bool further;      // another step follows
};

class PreviewZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(PreviewZoom, StepsToTheNextZoomStep)
{
    const ZoomCase& c = GetParam();
    const double imageWidth = 1200;
    const PdfEditZoom::Move move = c.fit ? PdfEditZoom::zoomFromFit(c.zoomIn, c.from * imageWidth, imageWidth)
                                         : PdfEditZoom::zoomFromScale(c.zoomIn, c.from);
    EXPECT_FLOAT_EQ(move.zoom, c.to);
    EXPECT_EQ(move.further, c.further);
}

// From 0.9 the neighbouring steps are 1.0 and 0.75. At the ends, 8.0 and 0.0833, the scale comes
// back unchanged. `further` looks only in the direction of travel: going in from 6.0 to 8.0 leaves
// nothing above, so it is false, while going out from a fitted 10.0 to the same 8.0 leaves smaller
// steps, so it is true.
INSTANTIATE_TEST_SUITE_P(Steps, PreviewZoom,
    ::testing::Values(ZoomCase { "InFrom0_9", false, true, 0.9f, 1.0f, true },
        ZoomCase { "OutFrom0_9", false, false, 0.9f, 0.75f, true },
        ZoomCase { "InAtTheLastStep", false, true, 8.0f, 8.0f, false },
        ZoomCase { "OutAtTheFirstStep", false, false, 0.0833f, 0.0833f, false },
        ZoomCase { "InToTheLastStep", false, true, 6.0f, 8.0f, false },
        ZoomCase { "InFromFitAt0_4", true, true, 0.4f, 0.5f, true },
        ZoomCase { "OutFromFitAt0_4", true, false, 0.4f, 0.3333f, true },
        ZoomCase { "InFromFitBelowEveryStep", true, true, 0.05f, 0.0833f, true },
        ZoomCase { "OutFromFitAboveEveryStep", true, false, 10.0f, 8.0f, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewZoomLimits, TheEndStepsAnswerFalseAndAnUnknownScaleOnlyZoomsIn)
{
    EXPECT_FALSE(PdfEditZoom::isAvailable(true, 8.0f));
    EXPECT_FALSE(PdfEditZoom::isAvailable(false, 0.0833f));
    // Just below the last step there is still one step to go, so only 8.0 itself ends zooming in.
    EXPECT_TRUE(PdfEditZoom::isAvailable(true, 7.9f));
    EXPECT_TRUE(PdfEditZoom::isAvailable(true, -2));
    EXPECT_FALSE(PdfEditZoom::isAvailable(false, -2));
    // Zooming in without a fitted size starts from the first step.
    EXPECT_FLOAT_EQ(PdfEditZoom::zoomFromFit(true, 0, 100).zoom, 0.125f);
}

// The files made by `take` hold a single byte and are no real PDFs, because the choice of a name
// must depend on the names in the folder and not on their contents.
class SavedPdfNames : public TempHome {
protected:
    QString folder() const { return root() + QStringLiteral("/out"); }
    void take(const QString& name) { writeTestFile(folder() + QLatin1Char('/') + name, "x"); }
};

TEST_F(SavedPdfNames, TheFirstFreeNumberOrThePlainNameIsChosen)
{
    QDir().mkpath(folder());
    const QString base = folder() + QStringLiteral("/scan_NEW");
    // With nothing taken the flag alone decides: false gives the plain name, true starts numbering
    // at 0001.
    EXPECT_EQ(MFPPDFEditWindow::makeSequenceFilename(base, false), base + QStringLiteral(".pdf"));
    EXPECT_EQ(MFPPDFEditWindow::makeSequenceFilename(base, true), base + QStringLiteral("_0001.pdf"));
    take(QStringLiteral("scan_NEW.pdf"));
    take(QStringLiteral("scan_NEW_0001.tif"));   // only PDFs count as taken
    // The plain name is now taken, so even without the flag a number is added. It is still 0001,
    // as only the .tif has that number.
    EXPECT_EQ(MFPPDFEditWindow::makeSequenceFilename(base, false), base + QStringLiteral("_0001.pdf"));
    take(QStringLiteral("scan_NEW_0001.pdf"));
    // Taking 0003 but not 0002 leaves a gap. The expected 0002 shows that the lowest free number
    // is used, not the one after the highest.
    take(QStringLiteral("scan_NEW_0003.pdf"));
    EXPECT_EQ(MFPPDFEditWindow::makeSequenceFilename(base, true), base + QStringLiteral("_0002.pdf"));
}

TEST_F(SavedPdfNames, AfterNineThousandNineHundredNinetyNineTheNumbersGrowToEightDigits)
{
    // Every four-digit number from 0001 to 9999 is taken, so 10000 is the first free one, and it
    // is padded to eight digits rather than written with five.
    QDir().mkpath(folder());
    for (int number = 1; number <= 9'999; ++number)
        take(QStringLiteral("x_%1.pdf").arg(number, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(MFPPDFEditWindow::makeSequenceFilename(folder() + QStringLiteral("/x"), true),
        folder() + QStringLiteral("/x_00010000.pdf"));
}

struct NameCase {
    const char* name;
    QString fileName;
    const char* refusal;   // empty: accepted
};

class SaveDialogNames : public TempHome, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SaveDialogNames, TheNameIsCheckedBeforeTheDialogCloses)
{
    // The refusal is a message id. Qt treats a null and an empty string as equal, so the "" of an
    // accepted row matches either kind of answer.
    EXPECT_EQ(MFPPDFSaveControl::nameRefusal(GetParam().fileName, root()), QString::fromLatin1(GetParam().refusal));
}

// The limit of 64 counts characters, not bytes: 64 times U+00E9 takes 128 bytes in UTF-8 and is
// still accepted. A full stop is refused only at the front, whereas a slash or colon is refused
// inside the name too.
INSTANTIATE_TEST_SUITE_P(Names, SaveDialogNames,
    ::testing::Values(NameCase { "SixtyFourCharacters", QString(64, u'n'), "" },
        NameCase { "SixtyFiveCharacters", QString(65, u'n'), "IDS_ERROR9_MSG_8" },
        NameCase { "SixtyFourWideCharacters", QString(64, QChar(0x00e9)), "" },
        NameCase { "Empty", QString(), "IDS_ERROR9_MSG_9" },
        NameCase { "LeadingFullStop", QStringLiteral(".x"), "IDS_ERROR4_MSG_11" },
        NameCase { "FullStopInside", QStringLiteral("a.b"), "" },
        NameCase { "Slash", QStringLiteral("a/b"), "IDS_ERROR4_MSG_11" },
        NameCase { "Colon", QStringLiteral("a:b"), "IDS_ERROR4_MSG_11" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveDialogPathLength, AFolderAndNameOf824BytesAreRefused)
{
    // Eight parts of 94 bytes make 752, the seven slashes between them 759, and the leading slash
    // 760.
    const QString folder = QLatin1Char('/') + QStringList(8, QString(94, u'f')).join(QLatin1Char('/'));   // 760 bytes
    // 760 bytes, a slash and 63 more make 824, which is refused; with 62 the path is 823 and
    // passes. Both names stay under the 64-character limit, so only the length of the whole path
    // can decide.
    EXPECT_EQ(MFPPDFSaveControl::nameRefusal(QString(63, u'n'), folder), QStringLiteral("IDS_ERROR13_MSG_1"));
    EXPECT_EQ(MFPPDFSaveControl::nameRefusal(QString(62, u'n'), folder), QString());
}

} // namespace
