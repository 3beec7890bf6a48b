#pragma once

// A large button of the start windows: an icon with a title, configured
// from a button-information list in the resources (":/buttons/<name>.plist":
// "tag", "title" and "tips" message keys, "imageName" N, whose icon is
// N + "-Off"). A button without information is not in use: it draws
// nothing and is disabled. The design's isVisible of this button is
// isButtonVisible here. The hover animation exists only when the button's
// first icon had a strip; a later icon without one drops it. Main thread
// only.

#include "MMButtonCell.h"
#include "RollOverButton.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

class MMButton : public RollOverButton {
    Q_OBJECT

public:
    enum class ImagePosition { Above, Left };

    // The hover strip's frame rate.
    static constexpr std::int32_t kHoverFps = 30;

    // `imageName` is the button's first icon ("Save-Off"), as an interface
    // file would give it.
    explicit MMButton(const QString& imageName = {}, QWidget* parent = nullptr);
    ~MMButton() override;

    MMButtonCell& cell() { return *mCell; }
    // Configures the button from a button-information dictionary, or takes
    // it out of use without one.
    void setInfo(const std::optional<QVariantMap>& info);
    // The information list of that name; an empty name, or a list that
    // cannot be read, takes the button out of use.
    void setInfoByName(const QString& name);
    bool isButtonVisible() const { return _visible; }
    void setOneLineText(bool oneLine) { mCell->setOneLineText(oneLine); }

    std::int32_t tag() const { return mTag; }
    void setTag(std::int32_t tag) { mTag = tag; }
    ImagePosition imagePosition() const { return mImagePosition; }
    void setImagePosition(ImagePosition position) { mImagePosition = position; }
    std::int32_t bezelStyle() const { return mBezelStyle; }
    void setBezelStyle(std::int32_t style) { mBezelStyle = style; }

protected:
    void cellMouseEntered(std::optional<QPointF> location) override;
    void cellMouseExited() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<MMButtonCell> mCell;
    bool _visible = true;
    std::int32_t mTag = 0;
    ImagePosition mImagePosition = ImagePosition::Above;
    std::int32_t mBezelStyle = 0;
};
