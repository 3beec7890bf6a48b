#pragma once

// The search panel's disclosure arrow: shows its open image while the
// disclosure box it sits in is open. It listens only while it is in a
// window and reacts only to the box that is its own superview. Main thread
// only.

#include "ImageCustomButton.h"

#include <QImage>

struct Notification;

class MFPArrowButton : public ImageCustomButton {
    Q_OBJECT

public:
    explicit MFPArrowButton(QWidget* parent = nullptr);
    ~MFPArrowButton() override;

    void setToggledWithImage(bool toggled);
    bool isOpenLook() const { return _toggled; }
    void notifiedFromDiscView(const Notification& notification);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void viewDidMoveToWindow();

    QImage _toggledImage, _normalImage, _hilitedImage, _pushedImage;
    bool _toggled = false;
    bool _registered = false;
};

// Automatic photo correction at load time is not offered: always false.
class MFPAutoPhotoCorrect {
public:
    static bool autoPhotoCorectAtPath(const QString& path, bool isFoundFace);
};
