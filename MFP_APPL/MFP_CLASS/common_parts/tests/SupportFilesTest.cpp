// The file kinds a one-click or push-scan job may save for its target
// application: the OCR application's types, JPEG dropped for sheet type 5,
// the current kind kept only while it is still offered.

#include "mfpUtil.h"

#include "MFPGlobalRecord.h"
#include "ScanActionInfo.h"
#include "Startwick.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kOcr = 3;
constexpr std::int32_t kSave = 0;

struct Case {
    const char* name;
    std::int32_t operation;
    std::int64_t sheetType;
    const char* thirdApplication; // the action's third target
    std::array<std::int32_t, 3> kinds;
    std::int32_t count;
    std::int32_t current;
    std::array<std::int32_t, 3> wantKinds;
    std::int32_t wantCount;
    std::int32_t wantCurrent;
    bool wantDropped;
    std::int16_t wantApplication; // -1: left as it was
};

TEST(CheckedSupportFiles, NarrowToWhatTheTargetTakes)
{
    Startwick launcher;
    // The actions list an unknown application, then one known but unusable,
    // then (mostly) one that reads TIFF and PDF and a type that maps to no
    // kind, then one that reads JPEG and PICT.
    launcher.setApplInfo(fourcc("UNUS"), {false, {QStringLiteral("image/jpeg")}});
    launcher.setApplInfo(fourcc("OCRA"), {true, {QStringLiteral("IMAGE/TIFF"), QStringLiteral("text/plain"),
                                                    QStringLiteral("application/pdf")}});
    launcher.setApplInfo(fourcc("PICT"), {true, {QStringLiteral("image/jpeg"), QStringLiteral("image/x-pict")}});
    Startwick* saved = gMFPGlobal.coApplLauncher;
    gMFPGlobal.coApplLauncher = &launcher;

    const Case cases[] = {
        {"saveKeepsItsKinds", kSave, 0, "OCRA", {0, 1, 2}, 3, 1, {0, 1, 2}, 3, 1, false, -1},
        {"sheetFiveDropsJpeg", kSave, 5, "OCRA", {0, 1, 2}, 3, 0, {1, 2, 0}, 2, 1, true, -1},
        {"sheetFiveWithoutJpeg", kSave, 5, "OCRA", {1, 2, 0}, 2, 2, {1, 2, 0}, 2, 2, false, -1},
        {"ocrTakesTheFirstUsableApplication", kOcr, 0, "OCRA", {0, 1, 2}, 3, 0, {1, 2, 0}, 2, 1, false, 2},
        {"ocrPictWithSheetFive", kOcr, 5, "NONE", {0, 1, 2}, 3, 7, {7, 0, 0}, 1, 7, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto action = std::make_unique<ScanActionInfo>();
        action->curApplicationID = -1;
        action->scanInfo.sheetType = c.sheetType;
        action->applicationList[0] = fourcc("NONE");
        action->applicationList[1] = fourcc("UNUS");
        action->applicationList[2] = fourcc(c.thirdApplication);
        action->applicationList[3] = fourcc("PICT");
        std::array<std::int32_t, 3> kinds = c.kinds;
        std::int32_t count = c.count;
        std::int32_t current = c.current;
        bool dropped = !c.wantDropped;
        ASSERT_TRUE(mfp_Util_GetCheckedSupportFiles(action.get(), c.operation, kinds.data(), &count, &current, &dropped));
        EXPECT_EQ(kinds, c.wantKinds);
        EXPECT_EQ(count, c.wantCount);
        EXPECT_EQ(current, c.wantCurrent);
        EXPECT_EQ(dropped, c.wantDropped);
        EXPECT_EQ(action->curApplicationID, c.wantApplication);
    }

    // No usable application: the kinds stay.
    auto none = std::make_unique<ScanActionInfo>();
    none->applicationList[0] = fourcc("UNUS");
    std::array<std::int32_t, 3> kinds{0, 1, 0};
    std::int32_t count = 2;
    std::int32_t current = 1;
    bool dropped = true;
    ASSERT_TRUE(mfp_Util_GetCheckedSupportFiles(none.get(), kOcr, kinds.data(), &count, &current, &dropped));
    EXPECT_EQ(kinds, (std::array<std::int32_t, 3>{0, 1, 0}));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(dropped) << "the flag is cleared first";

    EXPECT_FALSE(mfp_Util_GetCheckedSupportFiles(none.get(), kOcr, nullptr, &count, &current, &dropped));
    EXPECT_FALSE(mfp_Util_GetCheckedSupportFiles(nullptr, kOcr, kinds.data(), &count, &current, &dropped));
    gMFPGlobal.coApplLauncher = saved;
}

} // namespace
