#include "ThumbnailArea.h"

#include "BrowserNeighbours.h"
#include "BrowserViewModes.h"


ThumbnailArea::ThumbnailArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ThumbnailArea"));
    setAutoFillBackground(true);
}

bool ThumbnailArea::setType(std::int32_t type)
{
    const auto media = BrowserViewModes::mediaModeForThumbnailType(type);
    if (!media || !BrowserNeighbours::current().changeMediaMode(media->first, media->second))
        return false;
    mType = type;
    executeView();
    return true;
}

bool ThumbnailArea::enableMemcard()
{
    return BrowserViewModes::currentSources().memCards > 0;
}

void ThumbnailArea::executeView()
{
    // Panels are whole views of the pane; the tool bar and the grid inside
    // a panel lay themselves out from the panel's size.
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && !view->isWindow())
            view->setGeometry(rect());
    }
}

void ThumbnailArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    executeView();
}
