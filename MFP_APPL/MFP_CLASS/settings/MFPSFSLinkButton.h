#pragma once

// A scanner-button link slot: a view standing for one button of the device
// (its button type, 1 to 8, is the position in the device's button layout)
// that shows the one-click task linked to it: 0 none, 1 copy, 2 mail,
// 3 photo, 4 PDF. A linked slot's icon can be dragged onto an empty slot,
// which moves the link. Slots of the same button keep in step: setting a
// link announces it ("MFPPushButtonLinkChanged", object: the slot), every
// other slot of that button takes it and tells the preferences
// ("MFPLinkButtonChanged", userInfo: linkType, buttonType); a drop asks the
// main-menu window to draw its slots again (linkMoved). Main thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

inline constexpr const char* kMFPPushButtonLinkChanged = "MFPPushButtonLinkChanged";
inline constexpr const char* kMFPLinkButtonChanged = "MFPLinkButtonChanged";

class MFPSFSLinkButton : public QWidget {
    Q_OBJECT

public:
    MFPSFSLinkButton(std::int32_t buttonType, QWidget* parent = nullptr);
    ~MFPSFSLinkButton() override;
    // Runs on each slot as it is made: the application connects its signals
    // there (tests install nothing).
    static void setWiring(std::function<void(MFPSFSLinkButton&)> wiring);

    std::int32_t linkType() const { return _linkType; }
    std::int32_t buttonType() const { return mButtonType; }
    // Links the task `linkType` (1..4) to the slot; any other value empties it.
    void setPushButtonEvent(std::int32_t linkType);
    QImage linkImage() const { return _linkImage; }

    // Whether a drag from `source` may end here: another slot, onto an
    // empty one.
    bool acceptsDragFrom(const QObject* source) const;
    // Moves the link of slot `source` here; false (nothing changes) when
    // the drop is not accepted.
    bool performDragOperation(QObject* source);
    // The picture a drag carries: the icon at 0.7 opacity.
    QPixmap dragPixmap() const;

signals:
    // A drop moved a link to this slot: the main-menu window draws its
    // slots again.
    void linkMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void pushButtonLinkChanged(const void* sender);

    std::int32_t _linkType = 0;
    QImage _linkImage;
    std::int32_t mButtonType;
};
