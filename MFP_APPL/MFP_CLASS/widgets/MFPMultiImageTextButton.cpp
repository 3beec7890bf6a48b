/*
 * Both buttons observe one resize notification for as long as they live. setMultiImage records two
 * image sets and the border width; each announcement then stores the new size, lets
 * changeImagesIfNeed compare its width with the border, and ends in the base class handler.
 * Switches and refreshes alike go through applySet, which also records the mode.
 */
#include "MFPMultiImageTextButton.h"

#include "ImageNamed.h"
#include "NotificationCenter.h"
#include "WidgetNotifications.h"

MFPRightSubViewTextButton::MFPRightSubViewTextButton(QWidget* parent)
    : mfpStaticTextButton(parent)
{
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(kMFPRightSubViewReized), nullptr,
        [this](const Notification& notification) { superViewResizedNotified(notification); });
}

MFPRightSubViewTextButton::~MFPRightSubViewTextButton()
{
    // The observer's lambda holds this, so the registration must not outlive the object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MFPRightSubViewTextButton::superViewResizedNotified(const Notification&)
{
    if (!window()->isVisible())
        return;
    mRemoveTrackingRect();
    update();
}

MFPMultiImageTextButton::MFPMultiImageTextButton(QWidget* parent) : MFPRightSubViewTextButton(parent) { }

void MFPMultiImageTextButton::setMultiImage(const QString& base, float viewWidth)
{
    if (_hasMultiImages) {
        refreshButton();
        return;
    }
    _largeMode = true;
    _hasMultiImages = true;
    // The order is normal, pushed, hilited, dimmed; applySet reads the names by index.
    _smallNames = { base, base + QStringLiteral("_Pushed"), base + QStringLiteral("_Hilited"), base + QStringLiteral("_Dimmed") };
    _smallBtnSize = optionalImageNamed(base).size();
    // Read before applySet can run, because that replaces the button's current images and title.
    _largeNames = imageNames();
    _largeBtnSize = optionalImageNamed(_largeNames.front()).size();
    _borderWidth = viewWidth;
    _title = title();
    // An announcement that came before this call has only left its size; the choice is made up for
    // here.
    if (!_superViewSize.isEmpty())
        changeImagesIfNeed();
}

void MFPMultiImageTextButton::superViewResizedNotified(const Notification& notification)
{
    // Only the boxes announce this; their object is the box as a QWidget.
    if (const auto* box = static_cast<const QWidget*>(notification.object))
        _superViewSize = box->size();
    changeImagesIfNeed();
    MFPRightSubViewTextButton::superViewResizedNotified(notification);
}

void MFPMultiImageTextButton::changeImagesIfNeed()
{
    if (!_hasMultiImages)
        return;
    const int width = _superViewSize.width();
    // With a border of 200, a large button turns small at 199 and a small one turns large at 201.
    if (_largeMode && width < _borderWidth)
        applySet(false);
    else if (!_largeMode && width > _borderWidth)
        applySet(true);
}

void MFPMultiImageTextButton::refreshButton()
{
    applySet(_largeMode);
}

void MFPMultiImageTextButton::applySet(bool large)
{
    const QStringList& names = large ? _largeNames : _smallNames;
    mSetImage(names.value(0), names.value(1), names.value(2), names.value(3));
    if (large)
        mChangeTitle(_title);
    else
        clearTitle();
    const QSize size = large ? _largeBtnSize : _smallBtnSize;
    // An empty size, as from an image that was not found, leaves the button as big as it was.
    if (!size.isEmpty())
        resize(size);
    _largeMode = large;
    mSetStdImage();
    update();
}
