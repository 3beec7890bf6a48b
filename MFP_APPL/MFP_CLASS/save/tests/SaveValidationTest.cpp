/*
 * Checks which picture sizes and bit depths a save format accepts, which alerts appear on the way,
 * and which formats are offered for a media mode. The fixture writes real PNG files, puts them
 * into a Rosterkeep list and hands that list to mfpSaveValidation. Alerts go to a scripted object
 * that is told the expected message keys before the call and records what was shown. The table of
 * offered formats needs no files, because the answer follows from three plain values.
 */
#include "MFPGlobalRecord.h"
#include "PdfTestFiles.h"
#include "Rosterkeep.h"
#include "RosterkeepParentView.h"
#include "ScriptedAlerts.h"
#include "TempHome.h"
#include "mfpSaveValidation.h"

#include <QImage>

namespace {

// Stands in for the view that the list is constructed with. It has no storage cache to give and
// ignores tool tips, so no user interface is needed.
class NoValidationView final : public RosterkeepParentView {
public:
    CIntakery* mGetStorageCache() override { return nullptr; }
    void removeToolTip(qint64) override {}
};

// Width and height are those of the stored file, before turning. With rotateKind 1 the sides
// change places for the check, so 4,095 x 6,000 counts as 6,000 wide.
struct Picture {
    int width;
    int height;
    int rotateKind = 0;
    bool sixteenBits = false;
};

class SaveValidation : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        alerts = &ScriptedAlerts::install();
    }

    // A list of checked pictures of these sizes. Large sides are one pixel
    // thin, so the files stay small.
    void pictures(const std::vector<Picture>& rows)
    {
        std::vector<PicData> records;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const Picture& row = rows[index];
            PicData record;
            // The name depends only on the index, so each case uses the same paths again from
            // p/0.png on.
            const QString file = path(QStringLiteral("p/%1.png").arg(index));
            // RGBX64 holds 16 bits per channel and RGB32 holds 8, and Qt's PNG writer keeps that
            // difference in the file.
            QImage image(row.width, row.height, row.sixteenBits ? QImage::Format_RGBX64 : QImage::Format_RGB32);
            image.fill(Qt::gray);
            record.path = writeQtPng(file, image);
            record.checked = true;
            record.rotateKind = row.rotateKind;
            records.push_back(record);
        }
        std::int32_t error = 0;
        list = std::make_unique<Rosterkeep>(0, &error, &view);
        // The records are moved into the list and must not be used after this. ASSERT_EQ also
        // requires this helper to return void.
        ASSERT_EQ(list->changePicDataH(std::move(records)), kNoErr);
    }

    ScriptedAlerts* alerts = nullptr;
    // The list receives a pointer to this view. Members are destroyed in reverse order, so the
    // view has to be declared before the list to outlive it.
    NoValidationView view;
    std::unique_ptr<Rosterkeep> list;
};

// One row of the size table: fits is the expected return value, creatorMarks is compared only when
// the pictures fit, and alerts holds the message keys in the order they must appear.
struct SizeCase {
    const char* what;
    SaveFileKind kind;
    std::vector<Picture> pictures;
    bool fits;
    bool creatorMarks;
    QStringList alerts;
};

TEST_F(SaveValidation, PicturesMustFitTheKind)
{
    const QString tooLarge = QStringLiteral("IDS_TESRX_MSG_105");
    const QString tooWide = QStringLiteral("IDS_ERROR13_MSG_2");
    const QString sixteen = QStringLiteral("IDS_TESRX_MSG_107");
    // For PDF, a side of 10,500 is the largest accepted, and any side above 9,600 turns the
    // creator marks off for the whole document. PICT limits only the width after turning, to
    // 4,095, so a height of 6,000 passes. The 16-bit warning comes once for each run of such
    // pictures: 16, 16 is one run, and 16, 8, 16 is two.
    const SizeCase cases[] = {
        {"10,501 pixels wide is no PDF", SaveFileKind::Pdf, {{10'501, 1}}, false, true, {tooLarge}},
        {"10,501 pixels high is no multi-page PDF", SaveFileKind::MultiPdf, {{1, 10'501}}, false, true, {tooLarge}},
        {"10,500 pixels is a PDF without creator marks", SaveFileKind::Pdf, {{10'500, 1}}, true, false, {}},
        {"9,600 pixels keeps the creator marks", SaveFileKind::Pdf, {{9'600, 1}, {1, 9'600}}, true, true, {}},
        {"one large page drops the marks for all", SaveFileKind::MultiPdf, {{100, 100}, {1, 9'601}}, true, false, {}},
        {"PICT 4,095 wide", SaveFileKind::Pict, {{4'095, 6'000}}, true, true, {}},
        {"PICT 4,095 x 6,000 turned is 6,000 wide", SaveFileKind::Pict, {{4'095, 6'000, 1}}, false, true, {tooWide}},
        {"PICT 4,096 wide", SaveFileKind::Pict, {{4'096, 1}}, false, true, {tooWide}},
        {"TIFF is not checked", SaveFileKind::Tiff, {{20'000, 1}}, true, true, {}},
        {"two 16-bit JPEGs in a row warn once", SaveFileKind::Jpeg, {{4, 4, 0, true}, {4, 4, 0, true}}, true, true, {sixteen}},
        {"16, 8, 16 bits warn twice", SaveFileKind::Jpeg, {{4, 4, 0, true}, {4, 4}, {4, 4, 0, true}}, true, true,
         {sixteen, sixteen}},
    };
    for (const SizeCase& row : cases) {
        SCOPED_TRACE(row.what);
        pictures(row.pictures);
        // The alert object is shared by all rows, so the record is emptied first and the keys are
        // queued before validation can show anything.
        alerts->shown.clear();
        for (const QString& key : row.alerts)
            alerts->expect(key);
        // All three start as true, so a false creator afterwards can only come from the validation
        // call.
        bool highCompression = true;
        bool detail = true;
        bool creator = true;
        EXPECT_EQ(mfpSaveValidation::mValidateImageSize(list.get(), MediaMode::Document, row.kind, nullptr,
                                                        &highCompression, &detail, &creator),
                  row.fits);
        if (row.fits)
            EXPECT_EQ(creator, row.creatorMarks);
        QStringList shown;
        for (const AlertRequest& alert : alerts->shown)
            shown.append(alert.messageKey);
        EXPECT_EQ(shown, row.alerts);
        // The text must tell the user the limit itself, written without a thousands separator.
        if (!row.alerts.isEmpty() && row.alerts.first() == tooLarge)
            EXPECT_TRUE(alerts->shown.front().messageText.contains(QStringLiteral("10500")));
    }
}

TEST(SaveKinds, TheSaveDialogOffersWhatThePicturesCanBecome)
{
    // The kinds are compared as vectors, so their order matters as well as their presence.
    const struct {
        const char* what;
        MediaMode mode;
        bool anyAutoCorrected;
        bool jpegOK;
        // An auto-corrected picture leaves JPEG alone, even where jpegOK is false, so that rule
        // wins over the 1-bit rule. Otherwise a false jpegOK removes JPEG from a document, and
        // only film adds PICT.
        std::vector<SaveFileKind> kinds;
    } cases[] = {
        {"film", MediaMode::Film, false, true, {SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::Pict}},
        {"film with an auto-corrected picture", MediaMode::Film, true, true, {SaveFileKind::Jpeg}},
        {"document", MediaMode::Document, false, true, {SaveFileKind::Jpeg, SaveFileKind::Tiff}},
        {"document of 1-bit pages", MediaMode::Document, false, false, {SaveFileKind::Tiff}},
        {"document with an auto-corrected page", MediaMode::Document, true, false, {SaveFileKind::Jpeg}},
        {"memory card", MediaMode::MemoryCard, false, true, {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(mfpSaveValidation::savePCOfferedKinds(row.mode, row.anyAutoCorrected, row.jpegOK), row.kinds)
            << row.what;
}

} // namespace
