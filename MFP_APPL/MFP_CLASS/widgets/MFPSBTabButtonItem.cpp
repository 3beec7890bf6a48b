/*
 * A tab button filled from a property map, which setInfoByName looks up by name. Without a map, or
 * with an empty name, the button stays in place but is disabled and paints nothing, because
 * paintEvent asks the flag that setInfo keeps.
 */
#include "MFPSBTabButtonItem.h"

#include "LocalizedString.h"
#include "ButtonInformation.h"

// The "SourceTab" set: normal, _Hilited under the pointer, _Pushed while
// chosen or pressed, _Dimmed while the strip is disabled.
MFPSBTabButtonItem::MFPSBTabButtonItem(QWidget* parent) : ImageCustomButton(QStringLiteral("SourceTab"), parent) { }

void MFPSBTabButtonItem::setInfo(const std::optional<QVariantMap>& info)
{
    if (info) {
        _visible = true;
        setEnabled(true);
        setProperty("tag", info->value(QStringLiteral("tag")).toInt());
        setText(LocalizedString(info->value(QStringLiteral("title")).toString()));
        setToolTip(LocalizedString(info->value(QStringLiteral("tips")).toString()));
        update();
    } else {
        // The tag and text of the last map remain stored; only the painting, the tooltip and the
        // enabled state go.
        _visible = false;
        setEnabled(false);
        setToolTip(QString());
        repaint();
    }
}

void MFPSBTabButtonItem::setInfoByName(const QString& name)
{
    if (name.isEmpty()) {
        setInfo(std::nullopt);
        return;
    }
    setInfo(buttonInformation(name));
}

void MFPSBTabButtonItem::paintEvent(QPaintEvent* event)
{
    if (_visible)
        ImageCustomButton::paintEvent(event);
}
