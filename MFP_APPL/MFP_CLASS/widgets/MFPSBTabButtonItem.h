#pragma once

// A scan-source button of the browser's source strip, filled from a small
// button-information list ("tag", "title" and "tips" keys). A button that
// shows no source is disabled and draws nothing. Main thread only.

#include "ImageCustomButton.h"

#include <QVariantMap>

#include <optional>

class MFPSBTabButtonItem : public ImageCustomButton {
    Q_OBJECT

public:
    explicit MFPSBTabButtonItem(QWidget* parent = nullptr);

    bool isVisibleSource() const { return _visible; }
    // With a list: shows that source; without: shows none.
    void setInfo(const std::optional<QVariantMap>& info);
    // The list of that name among the button resources; an empty name or a
    // missing list shows none.
    void setInfoByName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _visible = true;
};
