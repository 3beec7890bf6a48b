#pragma once

// The simplified launcher: one strip of one-click buttons with the setup,
// help and mode buttons, the small alternative to the full main-menu window.
// The strip is one of two pages: seven slots for printers without scanner
// buttons, eight (and the PDF link button) for printers with them. The
// window's width follows the number of buttons; its origin is kept in the
// preference "SimpleWindowPos". One shared window, made by the first call of
// sharedSimplifiedWindow(); releaseSharedWindow() ends it. Main thread only.

#include "MFPMainWindow.h"

#include <QPointer>
#include <QSize>

#include <array>
#include <cstdint>

class BGView;
class ImageCustomButton;
class MFPSFSLinkButton;
class MMButton;
class QStackedWidget;

class MFPSimplifiedMainWindow final : public MFPMainWindow {
    Q_OBJECT

public:
    // Tags of the window's own buttons.
    static constexpr std::int32_t kHelpTag = 100;
    static constexpr std::int32_t kSetupTag = 101;
    static constexpr std::int32_t kModeTag = 102;
    static constexpr std::size_t kMFPSlots = 7;
    static constexpr std::size_t kSFSSlots = 8;

    static MFPSimplifiedMainWindow* sharedSimplifiedWindow();
    static void releaseSharedWindow();

    MFPSimplifiedMainWindow();
    ~MFPSimplifiedMainWindow() override;

    // Builds the strip for the current printer's buttons.
    void setupButtons();
    // The slot frames and the window width for a number of buttons; counts
    // without a layout keep the frames as they are.
    void setNumOfMFPButton(std::int32_t count);
    void setNumOfSFSButton(std::int32_t count);
    void buttonAction(std::int32_t tag);
    QWidget* helpButton() const override;

    void saveWindowPosition();
    void loadWindowPosition();

    // The window's size as designed, before a layout changes its width.
    QSize maxFrameSize() const { return _maxFrameSize; }
    // The outlets, for the window's own tests.
    MMButton* mfpSlot(std::size_t index) const;
    MMButton* sfsSlot(std::size_t index) const;
    bool showsScannerButtonStrip() const;
    MFPSFSLinkButton* pdfLinkButton() const;
    ImageCustomButton* modeButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCornerButtons();
    void setWidth(int width);

    QPointer<QStackedWidget> oTabView;
    QPointer<BGView> oMFPView;
    QPointer<BGView> oSFSView;
    std::array<QPointer<MMButton>, kMFPSlots> oMFPBtns;   // oBtn_17, oBtn_11 .. oBtn_16
    std::array<QPointer<MMButton>, kSFSSlots> oSFSBtns;   // oBtn_21 .. oBtn_28
    QPointer<ImageCustomButton> oSetupBtn;
    QPointer<ImageCustomButton> oHelpBtn;
    QPointer<ImageCustomButton> oModeBtn;
    QPointer<MFPSFSLinkButton> oPDFLinkButton;
    QPointer<QWidget> mContent;
    QSize _maxFrameSize;
};
