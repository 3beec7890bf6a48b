#pragma once

// A scanner-button link slot: a view standing for one button of the device
// (its button type, 1 to 8, is the position in the device's button layout)
// that shows the one-click task linked to it: 0 none, 1 copy, 2 mail,
// 3 photo, 4 PDF. Setting a link announces it ("MFPPushButtonLinkChanged",
// object: the slot). Moving links between slots by dragging comes with the
// scanner-button settings. Main thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>

inline constexpr const char* kMFPPushButtonLinkChanged = "MFPPushButtonLinkChanged";
inline constexpr const char* kMFPPushButtonTabNeedUpdate = "MFPPushButtonTabNeedUpdate";

class MFPSFSLinkButton : public QWidget {
    Q_OBJECT

public:
    MFPSFSLinkButton(std::int32_t buttonType, QWidget* parent = nullptr);

    std::int32_t linkType() const { return _linkType; }
    std::int32_t buttonType() const { return mButtonType; }
    // Links the task `linkType` (1..4) to the slot; any other value empties it.
    void setPushButtonEvent(std::int32_t linkType);
    QImage linkImage() const { return _linkImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t _linkType = 0;
    QImage _linkImage;
    std::int32_t mButtonType;
};
