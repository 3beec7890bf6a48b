// The scanner-button link slots: moving a link by dropping one slot's icon
// on another, what a drop refuses, slots of the same button following each
// other, and what they announce.

#include "MFPSFSLinkButton.h"

#include "NotificationCenter.h"
#include "TempHome.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A copy of one notification, kept so that it can be examined after the call that posted it has
// returned. `object` is an untyped address and is not followed.
struct SlotNote {
    QString name;
    const void* object;
    QVariantMap info;
};

class ScannerButtonSlots : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        listener = std::make_unique<QObject>();
        // The null object asks for this notification from any sender, so the slots a test creates
        // later are heard without being registered one by one.
        NotificationCenter::defaultCenter().addObserver(listener.get(), QLatin1String(kMFPLinkButtonChanged), nullptr,
            [this](const Notification& note) { notes.push_back({note.name, note.object, note.userInfo}); });
    }
    void TearDown() override
    {
        listener.reset();
        TempHome::TearDown();
    }
    int count(const char* name) const
    {
        int n = 0;
        for (const SlotNote& note : notes)
            n += note.name == QLatin1String(name);
        return n;
    }
    std::unique_ptr<QObject> listener;
    std::vector<SlotNote> notes;
};

TEST_F(ScannerButtonSlots, ADropMovesTheLinkOnlyOntoAnotherEmptySlot)
{
    // A link of 0 is an empty slot. `ontoItself` drops the source on itself, in which case the
    // target stays untouched and its link is checked as a bystander's.
    struct Row {
        const char* name;
        std::int32_t sourceLink;
        std::int32_t targetLink;
        bool ontoItself;
        bool moved;
    };
    const Row rows[] = {
        {"linked onto empty", 3, 0, false, true},
        {"linked onto occupied", 3, 2, false, false},
        {"onto itself", 3, 0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        notes.clear();
        MFPSFSLinkButton source(2);
        MFPSFSLinkButton target(5);
        std::vector<const MFPSFSLinkButton*> redrawsAsked;   // the slots that took a link
        // `slot` is captured by value because the loop variable is gone by the time the signal
        // comes. The connections are made before the links are set below, so a linkMoved emitted
        // by setPushButtonEvent would be recorded as well.
        for (MFPSFSLinkButton* slot : {&source, &target})
            QObject::connect(slot, &MFPSFSLinkButton::linkMoved, listener.get(),
                [&redrawsAsked, slot] { redrawsAsked.push_back(slot); });
        source.setPushButtonEvent(row.sourceLink);
        target.setPushButtonEvent(row.targetLink);
        MFPSFSLinkButton& onto = row.ontoItself ? source : target;
        // Asking must change nothing: had this call already moved the link, the target would be
        // occupied and the drop on the next line refused.
        EXPECT_EQ(onto.acceptsDragFrom(&source), row.moved);
        EXPECT_EQ(onto.performDragOperation(&source), row.moved);
        if (row.moved) {
            EXPECT_EQ(source.linkType(), 0);
            EXPECT_TRUE(source.linkImage().isNull());
            EXPECT_EQ(target.linkType(), row.sourceLink);
            EXPECT_FALSE(target.linkImage().isNull());
            // One entry, the target: the slot that gave its link away does not emit linkMoved, and
            // neither did the two calls that set up the row.
            EXPECT_EQ(redrawsAsked, std::vector<const MFPSFSLinkButton*> {&target});
        } else {
            EXPECT_EQ(source.linkType(), row.sourceLink);
            EXPECT_EQ(target.linkType(), row.targetLink);
            EXPECT_TRUE(redrawsAsked.empty());
        }
    }
}

TEST_F(ScannerButtonSlots, OnlyASlotIsTakenAsTheSourceOfADrop)
{
    MFPSFSLinkButton target(1);
    QObject stranger;
    EXPECT_FALSE(target.acceptsDragFrom(&stranger));
    EXPECT_FALSE(target.performDragOperation(&stranger));
    EXPECT_FALSE(target.performDragOperation(nullptr));
    {
        // A slot that has gone no longer counts.
        auto gone = std::make_unique<MFPSFSLinkButton>(3);
        // The address is kept as a plain QObject pointer and outlives its slot. The target has to
        // recognise that it belongs to no living slot without reading through it.
        QObject* address = gone.get();
        gone.reset();
        EXPECT_FALSE(target.acceptsDragFrom(address));
    }
    EXPECT_EQ(target.linkType(), 0);
}

// `main` and `launcher` stand for the same button and must agree whichever of them is changed;
// `other` belongs to button 3 and must stay out of it until its own link is dropped on `main`.
TEST_F(ScannerButtonSlots, SlotsOfOneButtonFollowEachOtherAndTellThePreferences)
{
    MFPSFSLinkButton main(8);
    MFPSFSLinkButton launcher(8);
    MFPSFSLinkButton other(3);
    main.setPushButtonEvent(4);
    EXPECT_EQ(launcher.linkType(), 4);
    EXPECT_FALSE(launcher.linkImage().isNull());
    EXPECT_EQ(other.linkType(), 0);
    // The twin announces what it took, once; the slot that was set does not.
    ASSERT_EQ(count(kMFPLinkButtonChanged), 1);
    const QVariantMap info = notes.back().info;
    EXPECT_EQ(info.value(QStringLiteral("linkType")).toInt(), 4);
    EXPECT_EQ(info.value(QStringLiteral("buttonType")).toInt(), 8);

    notes.clear();
    // The same in the other direction: emptying the launcher's slot empties the main one, and this
    // too is announced once.
    launcher.setPushButtonEvent(0);
    EXPECT_EQ(main.linkType(), 0);
    EXPECT_EQ(count(kMFPLinkButtonChanged), 1);

    // A drop from another button's slot reaches the twins of both.
    other.setPushButtonEvent(1);
    notes.clear();
    // `main` was emptied through its twin above, which is why it can take the drop at all. The
    // launcher then follows with link 1.
    EXPECT_TRUE(main.performDragOperation(&other));
    EXPECT_EQ(launcher.linkType(), 1);
    EXPECT_EQ(other.linkType(), 0);
}

TEST_F(ScannerButtonSlots, TheDraggedIconIsSeeThrough)
{
    MFPSFSLinkButton slot(1);
    slot.resize(36, 36);
    EXPECT_TRUE(slot.toolTip().isEmpty());
    slot.setPushButtonEvent(2);
    EXPECT_FALSE(slot.toolTip().isEmpty());
    // The icon is brought to the slot's 36 by 36 so that both images can be compared pixel by
    // pixel. ARGB32 keeps alpha apart from the colours, unlike the premultiplied formats.
    const QImage icon = slot.linkImage().convertToFormat(QImage::Format_ARGB32).scaled(36, 36);
    const QImage dragged = slot.dragPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(dragged.size(), QSize(36, 36));
    int opaque = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            // Partly transparent pixels are passed over, since their alpha in the dragged picture
            // would depend on their own alpha too.
            if (qAlpha(icon.pixel(x, y)) != 255)
                continue;
            ++opaque;
            // 178 of 255 is about 70 percent opacity; the margin of 3 allows for rounding in
            // painting and conversion.
            EXPECT_NEAR(qAlpha(dragged.pixel(x, y)), 178, 3) << x << "," << y;
        }
    }
    EXPECT_GT(opaque, 0) << "the icon has solid pixels to compare";
}

} // namespace
