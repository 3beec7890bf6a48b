// The availability rules of the image options, the feeder's duplex rule and
// the items of the size and resolution pop-ups.

#include "ScanSettingsRules.h"

#include <gtest/gtest.h>

namespace {

// A block in which every option is a real choice (two values) and none is on.
ScanTypeInfo choosableBlock(std::int64_t size = 9)
{
    // Value initialisation clears the option bytes, nowMerge and the counts, so a test sets just
    // what it is about. The default size 9 is not one of the sizes that force an option off.
    ScanTypeInfo block {};
    block.sheetSize = size;
    // An option needs a count of at least two to be left available, so a field missing from this
    // list would stay at zero and be forced off in the tests that use the block.
    for (std::int64_t* count : { &block.numAutoColorCorrect, &block.numMoires, &block.numSharpness, &block.numPrevents,
             &block.numShadows, &block.numTiltCorrections, &block.numDirectionDetections })
        *count = 2;
    return block;
}

DetailContext context(std::int64_t sheetType, bool highSpeed = false, bool exempt = false)
{
    return { sheetType, highSpeed, exempt };
}

TEST(DetailRules, ColourCorrectionTurnsSharpeningAndShowThroughOffForItsTypes)
{
    for (std::int64_t type = 0; type <= 8; ++type) {
        // Sheet types 1, 3, 5 and 8 let colour correction run together with the other two options;
        // for the rest it takes precedence.
        const bool givesWay = type == 0 || type == 2 || type == 4 || type == 6 || type == 7;
        ScanTypeInfo block = choosableBlock();
        block.autoColorCorrect = 1;
        block.sharpness = 1;
        block.prevent = 1;
        const auto boxes = checkDetailParams(block, context(type));
        // The byte holds two flags: 1 is the user's choice and 2 means forced off. Forcing off
        // adds the 2 and keeps the choice, so 1 becomes 3 and not 0.
        EXPECT_EQ(block.sharpness, givesWay ? 3 : 1) << "type " << type;
        EXPECT_EQ(block.prevent, givesWay ? 3 : 1) << "type " << type;
        // Boxes come back in the order of the options, with sharpening at index 2 and show-through
        // at index 3.
        EXPECT_EQ(boxes[2].enabled, !givesWay) << "type " << type;
        EXPECT_EQ(boxes[3].enabled, !givesWay) << "type " << type;
    }
}

TEST(DetailRules, OnlyAColourCorrectionByteOfExactlyOneTakesOver)
{
    // Colour correction that is itself forced off (1 | 2) leaves sharpening alone.
    ScanTypeInfo block = choosableBlock();
    block.autoColorCorrect = 3;
    // With one value to choose from, colour correction stays forced off during the check. With
    // two, the check could lift the 3 back to 1, and sharpening would then have to give way under
    // type 0.
    block.numAutoColorCorrect = 1;
    block.sharpness = 1;
    checkDetailParams(block, context(0));
    EXPECT_EQ(block.autoColorCorrect, 3);
    EXPECT_EQ(block.sharpness, 1);
}

TEST(DetailRules, OptionsComeBackOnlyAsFarAsTheirChoiceSays)
{
    ScanTypeInfo block = choosableBlock();
    block.autoColorCorrect = 1;
    block.sharpness = 1; // chosen before colour correction took over
    block.prevent = 0; // never chosen
    checkDetailParams(block, context(6));
    // The second half starts from these bytes, so the test stops here if they are wrong: a chosen
    // option went from 1 to 3 and an unchosen one from 0 to 2.
    ASSERT_EQ(block.sharpness, 3);
    ASSERT_EQ(block.prevent, 2);

    block.autoColorCorrect = 0; // the box clicked off
    const auto boxes = checkDetailParams(block, context(6));
    EXPECT_EQ(block.sharpness, 1);
    EXPECT_EQ(boxes[2].checked, std::optional<bool>(true));
    EXPECT_EQ(block.prevent, 2) << "allowed again but still not chosen";
    EXPECT_TRUE(boxes[3].enabled);
    // For an unchosen option that is allowed again the box is enabled but carries no checked
    // state, and the byte keeps its 2. Code that reads the byte must therefore not take a 2 to
    // mean the box is disabled.
    EXPECT_EQ(boxes[3].checked, std::nullopt);
}

TEST(DetailRules, SizesDecideGutterShadowSkewAndTextDirection)
{
    struct Case {
        std::int64_t size;
        bool shadowOff;
        bool skewAndDirectionOff;
    };
    // Sizes 19 and 24 are the neighbours of the range 20 to 23, and 2 is the neighbour of 0 and 1,
    // so a shifted bound in the rule shows up here. Gutter shadow is off for both groups, the
    // other two options just for 20 to 23.
    const Case cases[] = {
        { 0, true, false },
        { 1, true, false },
        { 20, true, true },
        { 21, true, true },
        { 22, true, true },
        { 23, true, true },
        { 2, false, false },
        { 9, false, false },
        { 19, false, false },
        { 24, false, false },
    };
    for (const Case& c : cases) {
        ScanTypeInfo block = choosableBlock(c.size);
        block.shadow = 1;
        block.tiltCorrection = 1;
        block.directionDetection = 1;
        // Type 1 leaves these options to the size rule, so a changed byte comes from the size.
        checkDetailParams(block, context(1));
        EXPECT_EQ(block.shadow, c.shadowOff ? 3 : 1) << "size " << c.size;
        EXPECT_EQ(block.tiltCorrection, c.skewAndDirectionOff ? 3 : 1) << "size " << c.size;
        EXPECT_EQ(block.directionDetection, c.skewAndDirectionOff ? 3 : 1) << "size " << c.size;
    }
}

TEST(DetailRules, AnOptionWithOneValueOrNoneIsForcedOff)
{
    for (const std::int64_t count : { 1, 0, -1 }) {
        for (const DetailOption option : kDetailOptions) {
            ScanTypeInfo block = choosableBlock();
            // detailByte returns a reference into the block, so the byte set here is the one the
            // check reads and the one compared at the end.
            std::uint8_t& byte = detailByte(block, option);
            byte = 1;
            // Just the count of the option under test is lowered; the others stay at two, so the
            // result cannot come from a neighbouring option.
            switch (option) {
            case DetailOption::ColorCorrect:
                block.numAutoColorCorrect = count;
                break;
            case DetailOption::Moire:
                block.numMoires = count;
                break;
            case DetailOption::Sharpness:
                block.numSharpness = count;
                break;
            case DetailOption::Prevent:
                block.numPrevents = count;
                break;
            case DetailOption::Shadow:
                block.numShadows = count;
                break;
            case DetailOption::Tilt:
                block.numTiltCorrections = count;
                break;
            case DetailOption::Direction:
                block.numDirectionDetections = count;
                break;
            }
            const DetailBox box = checkDetailOption(option, block, context(1));
            EXPECT_FALSE(box.enabled) << "count " << count << ", option " << int(option);
            // The box shows unchecked although the byte still holds the choice as part of its 3.
            // What is displayed and what is remembered are separate.
            EXPECT_EQ(box.checked, std::optional<bool>(false));
            EXPECT_EQ(byte, 3) << "count " << count << ", option " << int(option);
        }
    }
}

TEST(DetailRules, ColourCorrectionUnderHighSpeedAndMerge)
{
    struct Case {
        const char* name;
        bool highSpeed;
        bool exempt;
        std::uint8_t nowMerge;
        bool forcedOff;
    };
    // High speed forces colour correction off unless the type is exempt, but a merge in progress
    // does so regardless of the exemption. The fourth row sets all three flags to fix that
    // precedence.
    const Case cases[] = {
        { "Normal", false, false, 0, false },
        { "HighSpeed", true, false, 0, true },
        { "HighSpeedButExemptType", true, true, 0, false },
        { "MergeEvenWhenExempt", true, true, 1, true },
        { "Merge", false, false, 1, true },
    };
    for (const Case& c : cases) {
        ScanTypeInfo block = choosableBlock();
        block.nowMerge = c.nowMerge;
        block.autoColorCorrect = 1;
        checkDetailOption(DetailOption::ColorCorrect, block, context(7, c.highSpeed, c.exempt));
        EXPECT_EQ(block.autoColorCorrect, c.forcedOff ? 3 : 1) << c.name;
    }
}

TEST(DetailRules, OverridesReplaceTheByteAndTheSizeForOneCheck)
{
    ScanTypeInfo block = choosableBlock(9);
    block.shadow = 0;
    DetailOverrides overrides;
    // The overrides are indexed by the option's enum value, so the enum's order and this array
    // have to stay in step.
    overrides.option[static_cast<std::size_t>(DetailOption::Shadow)] = 1;
    EXPECT_EQ(checkDetailOption(DetailOption::Shadow, block, context(1), overrides).checked, std::optional<bool>(true));
    // The overriding value is written into the record as the new byte, unlike the overriding size
    // further down, which is used for the check and then dropped.
    EXPECT_EQ(block.shadow, 1);

    // Size 0 forces gutter shadow off while the record's own 9 does not, so the result shows which
    // of the two sizes was used. The byte goes from 1 to 3.
    overrides.size = 0;
    EXPECT_FALSE(checkDetailOption(DetailOption::Shadow, block, context(1), overrides).enabled);
    EXPECT_EQ(block.shadow, 3);
    EXPECT_EQ(block.sheetSize, 9) << "the override does not touch the record";
}

TEST(FeederDuplexRule, TypesScannedOnBothSides)
{
    for (std::int64_t type = 0; type <= 8; ++type) {
        // With the first argument false, types 6, 7 and 8 count as double sided. With it true,
        // type 6 still does, type 7 needs the last argument to be 1, and type 8 no longer does.
        EXPECT_EQ(isDoubleSidedFeederType(false, type, 0), type >= 6) << type;
        EXPECT_EQ(isDoubleSidedFeederType(true, type, 0), type == 6) << type;
        EXPECT_EQ(isDoubleSidedFeederType(true, type, 1), type == 6 || type == 7) << type;
    }
}

TEST(PopItems, HighSpeedLeavesOut100200And400AndKeepsThe150DpiItem)
{
    const std::int32_t list[] = { 75, 100, 150, 200, 300, 400, 600 };
    const PopItems all = makeResolutionItems(list, 200, 300, false);
    EXPECT_EQ(all.values, (std::vector<std::int32_t> { 75, 100, 150, 200, 300, 400, 600 }));
    // current, standard and large are positions in the item list, not resolutions: 200 is at
    // position 3, the default 300 at 4 and the 150 dpi item at 2.
    EXPECT_EQ(all.current, 3);
    EXPECT_EQ(all.standard, 4);
    EXPECT_EQ(all.large, 2);

    const PopItems fast = makeResolutionItems(list, 200, 300, true);
    // Positions are counted after the filter, so 300 moves from 4 to 2 and 150 from 2 to 1.
    // Positions taken from the unfiltered list would point at the wrong items.
    EXPECT_EQ(fast.values, (std::vector<std::int32_t> { 75, 150, 300, 600 }));
    EXPECT_EQ(fast.current, -1) << "200 dpi is not offered";
    EXPECT_EQ(fast.standard, 2);
    EXPECT_EQ(fast.large, 1);

    const std::int32_t without150[] = { 300, 600 };
    // A list without 150 gives -1 for the large item, just as a missing current value does, so a
    // caller must test for it before using it as an index.
    EXPECT_EQ(makeResolutionItems(without150, 300, 300, true).large, -1);
}

TEST(PopItems, SizesKeepListOrderAndLeaveOutRefusedCodes)
{
    const std::int32_t list[] = { 24, 9, 17, 0, 10 };
    // The predicate answers true for a code that is kept. Refusing 17 and 0 moves code 10 from
    // position 4 to 2, while 9 stays at 1 because what was removed came after it.
    const PopItems items = makeSizeItems(list, 10, 9, [](std::int32_t code) { return code != 17 && code != 0; });
    EXPECT_EQ(items.values, (std::vector<std::int32_t> { 24, 9, 10 }));
    EXPECT_EQ(items.current, 2);
    EXPECT_EQ(items.standard, 1);
}

} // namespace
