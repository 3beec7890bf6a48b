#pragma once

// Text buttons that follow the right-side boxes' size announcements: the
// plain one renews its hit area; the multi-image one (the disk panel's zoom
// button) shows a large image set with its title while the announced box is
// wider than a border width, and a small set without title while it is
// narrower; at exactly the border it keeps its set. Main thread only.

#include "mfpStaticTextButton.h"

#include <QSize>
#include <QStringList>

struct Notification;

class MFPRightSubViewTextButton : public mfpStaticTextButton {
    Q_OBJECT

public:
    explicit MFPRightSubViewTextButton(QWidget* parent = nullptr);
    ~MFPRightSubViewTextButton() override;

    virtual void superViewResizedNotified(const Notification& notification);
};

class MFPMultiImageTextButton : public MFPRightSubViewTextButton {
    Q_OBJECT

public:
    explicit MFPMultiImageTextButton(QWidget* parent = nullptr);

    // First call: the small set from `base`, the large set from the images
    // and title the button has now, switching at `viewWidth`. Later calls
    // only re-apply the current set.
    void setMultiImage(const QString& base, float viewWidth);
    void superViewResizedNotified(const Notification& notification) override;
    void changeImagesIfNeed();
    void refreshButton();
    bool isLargeMode() const { return _largeMode; }
    float borderWidth() const { return _borderWidth; }

private:
    void applySet(bool large);

    bool _largeMode = false;
    QStringList _smallNames;
    QStringList _largeNames;
    float _borderWidth = 0;
    QSize _superViewSize;
    bool _hasMultiImages = false;
    QSize _smallBtnSize;
    QSize _largeBtnSize;
    QString _title;
};
