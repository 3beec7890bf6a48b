// Scanning through the driver window: the dialog lists the device's
// options, previews, scans with what was chosen there, and closing it ends
// the scan as cancelled.

#include "CPlatenry.h"
#include "VirtualScanner.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {

// Each test starts with an opened scanner on the platen, at the 75 dpi that prepare sets by
// default.
class DriverDialog : public VirtualScannerTest {
protected:
    void SetUp() override
    {
        VirtualScannerTest::SetUp();
        scanner = std::make_unique<CPlatenry>();
        prepare(*scanner, "tessaro:mfp-a4", 0);
        ASSERT_EQ(scanner->OpenScanner(0), 0);
    }

    // Finds the window by its object name, since ScanWithUI returns only a status. Hidden windows
    // are passed over, so null means that none is on screen.
    QDialog* dialog() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("ScanDriverDialog") && widget->isVisible())
                return qobject_cast<QDialog*>(widget);
        }
        return nullptr;
    }

    std::unique_ptr<CPlatenry> scanner;
    EventRecorder recorder;
};

TEST_F(DriverDialog, ScansWithTheOptionsChosenInTheDialog)
{
    ASSERT_EQ(scanner->ScanWithUI(&EventRecorder::callback, &recorder), 0);
    // Set before the first waitUntil, for the same reason as in scanToEnd, which this test cannot
    // use because it calls ScanWithUI.
    recorder.scanReturned = true;
    QDialog* window = dialog();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(scanner->ScanWithUI(&EventRecorder::callback, &recorder), 2) << "one driver window at a time";

    auto* mode = window->findChild<QComboBox*>(QStringLiteral("mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->currentText(), QStringLiteral("Color"));
    const int grey = mode->findText(QStringLiteral("Gray"));
    ASSERT_GE(grey, 0);
    // Watches the old combo box, which shows "Gray" as soon as its index is set. Only when this
    // pointer turns null is the box found by name surely the rebuilt one.
    const QPointer<QComboBox> oldMode(mode);
    mode->setCurrentIndex(grey);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it itself.
    emit mode->activated(grey);
    ASSERT_TRUE(waitUntil([&] {
        auto* rebuilt = window->findChild<QComboBox*>(QStringLiteral("mode"));
        return oldMode.isNull() && rebuilt && rebuilt->currentText() == QLatin1String("Gray");
    })) << "the form is rebuilt from the device";
    // The rebuilt form must still offer the source. From here on mode points to a deleted widget
    // and must not be used.
    EXPECT_NE(window->findChild<QComboBox*>(QStringLiteral("source")), nullptr);

    bool previewed = false;
    // As a user's click leaves it: the focus on the preview button.
    QApplication::setActiveWindow(window);
    auto* previewButton = window->findChild<QPushButton*>(QStringLiteral("previewButton"));
    previewButton->setFocus();
    previewButton->click();
    // The preview shows only as a pixmap on the label, so the wait polls for that instead of an
    // event in the recorder.
    ASSERT_TRUE(waitUntil([&] {
        auto* area = window->findChild<QLabel*>(QStringLiteral("previewArea"));
        previewed = area && !area->pixmap().isNull();
        return previewed;
    })) << "the preview arrives";
    EXPECT_TRUE(recorder.events.empty()) << "a preview delivers no page";

    // Return scans: the buttons disabled during the preview did not leave
    // the focus on Cancel.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); })) << "the scan ends";
    // One page and then the finish: the platen gives a single page, and the preview has added
    // nothing.
    EXPECT_EQ(recorder.eventCodes(), (std::vector<int> {3, 4}));
    EXPECT_FALSE(recorder.deliveredBeforeReturn);
    const JpegInfo info = readJpegInfo(recorder.pagePaths().front());
    // A grey JPEG has one component where a colour one normally has three, so this shows that the
    // choice reached the device and the file.
    EXPECT_EQ(info.components, 1) << "the grey mode chosen in the dialog";
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(DriverDialog, ClosingTheDialogEndsAsCancelled)
{
    ASSERT_EQ(scanner->ScanWithUI(&EventRecorder::callback, &recorder), 0);
    recorder.scanReturned = true;
    QDialog* window = dialog();
    ASSERT_NE(window, nullptr);
    window->reject();
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
    // Cancelled is the only event: no page comes before it and no finish follows.
    EXPECT_EQ(recorder.eventCodes(), (std::vector<int> {5}));
    // The scanner is free for the next scan.
    EventRecorder next;
    // Scans without opening the scanner again. It needs a new recorder, because the first already
    // holds an end event and ended() would be true at once.
    ASSERT_TRUE(scanToEnd(*scanner, next));
    EXPECT_EQ(next.eventCodes(), (std::vector<int> {3, 4}));
}

} // namespace
