// The one-click window's tables: dialog codes, PDF tabs, brightness and
// merge sizes, usage names, the file kinds a record offers, the mail size
// pop-up, the recent-names list and which detail options are available.

#include "OneClickSettingRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

// Follows each code to its description and back from the kind to the same code. The kinds Custom,
// Photo1 and Photo2 share a header, so the header text cannot identify a dialog.
TEST(OneClickSettingRules, DialogCodesOpenTheirKindWithTitleHeaderPictureAndPanes)
{
    struct Row {
        std::int32_t code;
        OneClickKind kind;
        const char* title;
        const char* header;
        const char* picture;
        int top;
        int middle;
        bool application;
    };
    // The application area goes with top page 1 in these rows; the dialogs with top page 0, 2 or 3
    // have none.
    const Row rows[] = {
        {31, OneClickKind::Save, "IDS_ONECLICK_MSG_52", "IDS_ONECLICK_DLG_MSG_4", "SaveDlogIcon1", 1, 0, true},
        {32, OneClickKind::Pdf, "IDS_ONECLICK_MSG_55", "IDS_ONECLICK_DLG_MSG_5", "Backgrownd_PDF", 1, 0, true},
        {33, OneClickKind::Mail, "IDS_ONECLICK_MSG_56", "IDS_ONECLICK_DLG_MSG_6", "MailDlogIcon", 1, 4, true},
        {34, OneClickKind::Film, "IDS_ONECLICK_MSG_57", "IDS_ONECLICK_DLG_MSG_7", "Backgrownd_Film", 1, 0, true},
        {35, OneClickKind::Ocr, "IDS_ONECLICK_MSG_58", "IDS_ONECLICK_DLG_MSG_9", "Backgrownd_OCR", 1, 5, true},
        {36, OneClickKind::Custom, "IDS_ONECLICK_MSG_59", "IDS_ONECLICK_DLG_MSG_8", "Backgrownd_Custom", 1, 0, true},
        {41, OneClickKind::Copy, "IDS_ONECLICK_MSG_53", "IDS_ONECLICK_DLG_MSG_10", "Backgrownd_Copy", 3, 3, false},
        {42, OneClickKind::Photo1, "IDS_ONECLICK_MSG_60", "IDS_ONECLICK_DLG_MSG_8", "Backgrownd_Photo", 1, 0, true},
        {43, OneClickKind::Photo2, "IDS_ONECLICK_MSG_61", "IDS_ONECLICK_DLG_MSG_8", "Backgrownd_Photo", 1, 0, true},
        {44, OneClickKind::Print, "IDS_ONECLICK_MSG_54", "IDS_ONECLICK_DLG_MSG_11", "Backgrownd_Print", 2, 2, false},
        {45, OneClickKind::FullAuto, "IDS_ONECLICK_MSG_66", "IDS_MAINTAB3_MSG_16", "OmakaseDlogIcon1", 0, 5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const auto found = oneClickDialogCode(row.code);
        // The result is empty for an unknown code, so the test must stop before it is
        // dereferenced.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->kind, row.kind);
        // These are C strings, so their text is compared; comparing the pointers would depend on
        // where the literals are stored.
        EXPECT_STREQ(found->title, row.title);
        EXPECT_STREQ(found->header, row.header);
        EXPECT_STREQ(found->picture, row.picture);
        EXPECT_EQ(found->topPage, row.top);
        EXPECT_EQ(found->middlePage, row.middle);
        EXPECT_EQ(found->applicationArea, row.application);
        EXPECT_EQ(dialogCodeForKind(row.kind), row.code);
    }
    // The codes have a gap from 37 to 40, and 30 and 46 lie just outside the two ranges. They must
    // give an empty result, not a neighbouring dialog.
    for (const std::int32_t code : {0, 30, 37, 38, 39, 40, 46, -1})
        EXPECT_FALSE(oneClickDialogCode(code)) << code;
}

TEST(OneClickSettingRules, PdfTabsAndScannerButtonCodes)
{
    EXPECT_EQ(pdfKindForTab(0), OneClickKind::Pdf);
    EXPECT_EQ(pdfKindForTab(1), OneClickKind::PdfMono);
    EXPECT_EQ(pdfKindForTab(2), OneClickKind::PdfCustom);
    for (const OneClickKind kind : {OneClickKind::Pdf, OneClickKind::PdfMono, OneClickKind::PdfCustom}) {
        EXPECT_TRUE(isPdfKind(kind));
        // Kind to tab and back must return the same kind, so the two mappings have to be changed
        // together.
        EXPECT_EQ(pdfKindForTab(pdfTabForKind(kind)), kind);
        // The shared code loses the tab: code 32 leads back to Pdf, so PdfMono and PdfCustom
        // cannot be recovered from it.
        EXPECT_EQ(dialogCodeForKind(kind), 32) << "every PDF kind opens with code 32";
    }
    EXPECT_FALSE(isPdfKind(OneClickKind::Save));

    struct Row {
        std::int32_t code;
        int pushed;
        std::optional<int> tab;
    };
    // Codes 32, 48 and 64 choose buttons 0, 1 and 2. Code 80 gives button -1 and no tab, while 128
    // gives button 0 again, so a plain division by the step of 16 would not reproduce the table.
    for (const Row& row : {Row {32, 0, 0}, Row {48, 1, 1}, Row {64, 2, 2}, Row {80, -1, std::nullopt}, Row {128, 0, 0}}) {
        SCOPED_TRACE(row.code);
        const PdfButtonChoice choice = pdfButtonChoice(row.code);
        EXPECT_EQ(choice.pushedButton, row.pushed);
        // The tab is optional, so having no tab stays distinct from tab 0.
        EXPECT_EQ(choice.tab, row.tab);
    }
}

// The array index is the slider position, and both arrays hold seven values. If
// kBrightnessPositions grew, they would have to grow too, or the loop would read past their end.
TEST(OneClickSettingRules, BrightnessPositionsGiveBrightnessOrThresholdAndBack)
{
    const std::int64_t brightness[] = {-400, -200, -100, 0, 100, 200, 400};
    // The steps are uneven, from 10 up to 40, so a threshold has to be looked up and cannot be
    // scaled from the brightness.
    const std::int64_t threshold[] = {40, 50, 60, 72, 100, 140, 180};
    for (int p = 0; p < kBrightnessPositions; ++p) {
        EXPECT_EQ(brightnessForPosition(p), brightness[p]);
        EXPECT_EQ(thresholdForPosition(p), threshold[p]);
        EXPECT_EQ(positionForBrightness(brightness[p]), p);
        EXPECT_EQ(positionForThreshold(threshold[p]), p);
    }
    // Position -1 is read as 0, and 9 as the last position, 6.
    EXPECT_EQ(brightnessForPosition(-1), -400) << "out of range is clamped";
    EXPECT_EQ(thresholdForPosition(9), 180);
    // Brightness 10 is 10 away from position 3 (value 0) and 90 away from position 4 (value 100),
    // so 3 wins.
    EXPECT_EQ(positionForBrightness(10), 3) << "a stored value between positions takes the nearest";
}

// Sizes 20 to 23 are the merge sizes, with 19 and 24 checked as their neighbours. Size 19 is not a
// merge size itself although it is the part size of 23. Other sizes give part 0 and no merge.
TEST(OneClickSettingRules, MergeSizesTakeTheirPartSize)
{
    struct Row {
        std::int64_t size;
        std::int64_t part;
        bool merge;
    };
    for (const Row& row : {Row {20, 12, true}, Row {21, 9, true}, Row {22, 13, true}, Row {23, 19, true},
                           Row {5, 0, false}, Row {24, 0, false}, Row {19, 0, false}}) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(mergeForSize(row.size).partSize, row.part);
        EXPECT_EQ(mergeForSize(row.size).merge, row.merge);
    }
}

// In the option bytes 3 marks an option as unavailable, while 1 and 0 are on and off. Marking
// replaces the earlier choice: an option that becomes available again comes back as 1, but one
// that was already 0 stays 0.
TEST(OneClickSettingRules, DetailOptionsFollowSizeColourAndTransferMode)
{
    // Option bytes in the order correction, moire, sharpness, show-through,
    // shadow, tilt, direction.
    using Bytes = std::array<std::uint8_t, 7>;
    // To keep the rows short, one offered count and one starting byte are applied to all seven
    // options.
    struct Row {
        const char* name;
        std::int64_t sheetType;
        std::int64_t color;
        std::int64_t size;
        bool highSpeed;
        std::int64_t offered;    // every option's count
        std::uint8_t start;      // every option byte before
        Bytes after;
        bool twoPart;
    };
    // An offered count of 1 leaves an option at 3, while 2 lets it return to 1. Colour 2 marks the
    // first four options unless the sheet type is 8. Size 21 marks correction and the last three
    // and reports a two-part size; size 0 marks only the last three and reports none.
    const Row rows[] = {
        {"black and white marks the picture options", 0, 2, 5, false, 2, 1, {3, 3, 3, 3, 1, 1, 1}, false},
        {"colour brings them back", 0, 0, 5, false, 2, 3, {1, 1, 1, 1, 1, 1, 1}, false},
        {"an option the model does not offer stays marked", 0, 0, 5, false, 1, 3, {3, 3, 3, 3, 3, 3, 3}, false},
        {"options left off stay off", 0, 0, 5, false, 2, 0, {0, 0, 0, 0, 0, 0, 0}, false},
        {"grey film has no correction", 2, 1, 5, false, 2, 1, {3, 1, 1, 1, 1, 1, 1}, false},
        {"grey paper keeps correction", 6, 1, 5, false, 2, 3, {1, 1, 1, 1, 1, 1, 1}, false},
        {"a two-part size", 0, 0, 21, false, 2, 1, {3, 1, 1, 1, 3, 3, 3}, true},
        {"the whole platen has no shadow", 0, 0, 0, false, 2, 3, {1, 1, 1, 1, 3, 3, 3}, false},
        {"the automatic type keeps the picture options", 8, 2, 5, false, 2, 1, {1, 1, 1, 1, 1, 1, 1}, false},
        {"high-speed transfer has no correction", 0, 0, 5, true, 2, 1, {3, 1, 1, 1, 1, 1, 1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new record for each row keeps the marks of one case out of the next.
        auto type = std::make_unique<ScanTypeInfo>();
        type->color = row.color;
        type->sheetSize = row.size;
        type->numAutoColorCorrect = type->numMoires = type->numSharpness = type->numPrevents = row.offered;
        type->numShadows = type->numTiltCorrections = type->numDirectionDetections = row.offered;
        type->autoColorCorrect = type->moire = type->sharpness = type->prevent = row.start;
        type->shadow = type->tiltCorrection = type->directionDetection = row.start;
        // The call changes the record in place as well as returning the two-part flag, so it must
        // come before the bytes are collected.
        EXPECT_EQ(markDetailAvailability(*type, row.sheetType, row.highSpeed), row.twoPart);
        // The order here must match the expected arrays, because a failure shows only positions
        // and no option names.
        const Bytes after {type->autoColorCorrect, type->moire, type->sharpness, type->prevent,
                           type->shadow, type->tiltCorrection, type->directionDetection};
        EXPECT_EQ(after, row.after);
    }
}

// The flag chooses between the OneClick and PushScan names, and layout 7 gives PDF a colour name.
// The names are irregular, such as OneClickPDFColor beside PushScanPDFCol, so they cannot be built
// by joining a prefix to a kind.
TEST(OneClickSettingRules, UsageNamesFollowTheStartAndTheLayout)
{
    EXPECT_STREQ(usageCountName(OneClickKind::Save, true, 2), "OneClickSave");
    EXPECT_STREQ(usageCountName(OneClickKind::Save, false, 2), "PushScanSave");
    EXPECT_STREQ(usageCountName(OneClickKind::Pdf, true, 5), "OneClickPDF");
    EXPECT_STREQ(usageCountName(OneClickKind::Pdf, true, 7), "OneClickPDFColor");
    EXPECT_STREQ(usageCountName(OneClickKind::Pdf, false, 7), "PushScanPDFCol");
    EXPECT_STREQ(usageCountName(OneClickKind::Custom, false, 7), "OneClickCustom") << "counted the same either way";
    EXPECT_STREQ(usageCountName(OneClickKind::Photo2, false, 2), "PushScanScan");
    EXPECT_STREQ(usageCountName(OneClickKind::Film, false, 2), "PushScanMFPFilm");
    EXPECT_STREQ(usageCountName(OneClickKind::FullAuto, true, 2), "OneClickAutoScan");
}

// Fills the record's file types from entry 0. The index is not checked against the array, so pass
// no more codes than it holds, each four characters long with spaces as padding. The current value
// counts record entries, not pop-up items.
std::unique_ptr<ScanActionInfo> recordOffering(std::initializer_list<const char*> codes, std::int16_t current)
{
    auto info = std::make_unique<ScanActionInfo>();
    int i = 0;
    for (const char* code : codes)
        info->supportFileTypes[i++] = fourcc(code);
    info->curSpportFileID = current;
    return info;
}

std::vector<SaveFileKind> kindsOf(const FileKindItems& items)
{
    std::vector<SaveFileKind> kinds;
    for (const FileKindItem& item : items.items)
        kinds.push_back(item.kind);
    return kinds;
}

TEST(OneClickSettingRules, FileKindsFollowColourDriverWindowAndSheetType)
{
    // The record order is JPEG 0, TIFF 1, PDF 2, AUTO 3, PICT 4, with PDF current. For colour,
    // AUTO is left out behind PDF, so PDF is still item 2.
    const auto info = recordOffering({"JPEG", "TIFF", "PDF ", "AUTO", "PICT"}, 2);
    const FileKindItems colour = fileKindItems(*info, 0, false);
    EXPECT_EQ(kindsOf(colour), (std::vector {SaveFileKind::Jpeg, SaveFileKind::Tiff, SaveFileKind::Pdf, SaveFileKind::Pict}))
        << "the automatic kind only for sheet type 8";
    EXPECT_EQ(colour.selected, 2);
    EXPECT_FALSE(colour.jpegRemoved);

    // Colour value 2 also removes JPEG, which moves PDF up to item 1 while its record index stays
    // 2. Whoever stores the user's choice must use that index and not the item number.
    const FileKindItems blackAndWhite = fileKindItems(*info, 2, false);
    EXPECT_TRUE(blackAndWhite.jpegRemoved);
    ASSERT_EQ(blackAndWhite.items.size(), 3u);
    EXPECT_EQ(blackAndWhite.selected, 1) << "PDF is now the second item";
    EXPECT_EQ(blackAndWhite.items[1].recordIndex, 2) << "stored index = pop-up item + 1";

    EXPECT_FALSE(fileKindItems(*info, 2, true).jpegRemoved) << "the driver's window may still give colour";

    // This changes the shared record, so the checks that expect AUTO to be left out have to run
    // before it.
    info->scanInfo.sheetType = 8;
    const FileKindItems automatic = fileKindItems(*info, 0, false);
    ASSERT_EQ(automatic.items.size(), 5u);
    EXPECT_EQ(automatic.items[3].kind, SaveFileKind::Auto);
    EXPECT_EQ(fileKindItems(*info, 0, true).items.size(), 4u) << "not through the driver's window";
}

TEST(OneClickSettingRules, FileKindsSkipUnknownCodesAndReadAutoAsJpegWhereItDoesNotCount)
{
    auto info = recordOffering({"AUTO", "GIF ", "TIFF", "JPEG"}, 0);
    // The current entry 0 is AUTO, which counts as JPEG for this sheet type. AUTO and GIF get no
    // item, so the selection falls on the JPEG item, which is item 1 and record entry 3.
    const FileKindItems items = fileKindItems(*info, 0, false);
    EXPECT_EQ(kindsOf(items), (std::vector {SaveFileKind::Tiff, SaveFileKind::Jpeg}));
    EXPECT_EQ(items.selected, 1);
    EXPECT_EQ(items.items[1].recordIndex, 3);
    // Entry 6 lies beyond the four codes that were filled in.
    info->curSpportFileID = 6;
    EXPECT_EQ(fileKindItems(*info, 0, false).selected, 0) << "an empty entry selects the first item";
}

// Takes each item to a limit, stores the limit in a record and reads the item back. Item 3 still
// stores its own number; what sets it apart is that changeSendFileSize is off.
TEST(OneClickSettingRules, MailSizeItemThreeSendsTheOriginals)
{
    for (int item = 0; item < kMailSizeItems; ++item) {
        SCOPED_TRACE(item);
        const MailLimit limit = mailLimitForItem(item);
        EXPECT_EQ(limit.sendMailFileSize, item);
        EXPECT_EQ(limit.changeSendFileSize, item != 3);
        ScanActionInfo info {};
        info.sendMailFileSize = limit.sendMailFileSize;
        info.changeSendFileSize = limit.changeSendFileSize;
        EXPECT_EQ(itemForMailLimit(info), item);
    }
}

// Names are added at the front, so after the loop the order is n9 down to n0. Using n4 again moves
// it without changing the length, and the eleventh name then pushes out n0 at the end.
TEST(OneClickSettingRules, RecentNamesMoveToTheTopAndKeepTen)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names = withRecentName(names, QStringLiteral("n%1").arg(i));
    EXPECT_EQ(names.size(), 10);
    EXPECT_EQ(names.first(), QStringLiteral("n9"));
    names = withRecentName(names, QStringLiteral("n4"));
    EXPECT_EQ(names.first(), QStringLiteral("n4"));
    EXPECT_EQ(names.count(QStringLiteral("n4")), 1);
    names = withRecentName(names, QStringLiteral("eleventh"));
    EXPECT_EQ(names.size(), 10);
    EXPECT_FALSE(names.contains(QStringLiteral("n0"))) << "the oldest goes";
}

} // namespace
