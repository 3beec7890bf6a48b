/*
 * Keeps the link slots of one scanner button in step and moves links between slots by drag and
 * drop. setPushButtonEvent is where a slot's link changes; it posts a notification that other
 * slots take up in pushButtonLinkChanged. A drag starts in mousePressEvent and carries only a
 * marker, so the drop side reads the link from the source slot in performDragOperation. The shared
 * set of live slots, kept by the constructor and destructor, decides whether a bare pointer may be
 * cast to a slot.
 */
#include "MFPSFSLinkButton.h"

#include "ImageNamed.h"

#include "LocalizedString.h"
#include "NotificationCenter.h"
#include "Pasteboard.h"
#include "Wiring.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSet>

namespace {

Wiring<MFPSFSLinkButton> linkSlotWiring;

// Images of the link types 1 (copy) to 4 (PDF).
constexpr const char* kLinkImages[] = {"ScannerButton_Copy", "ScannerButton_Mail", "ScannerButton_Photo",
                                       "ScannerButton_PDF"};

// The live slots: a notification's sender is taken for a slot only when it
// is one of them.
QSet<const void*>& liveLinkSlots()
{
    static QSet<const void*> live;
    return live;
}

// A slot drag carries only a marker; the link itself is read from the slot
// it started from.
QByteArray linkDragMarker()
{
    return Pasteboard::wrapPrivate(QByteArrayLiteral("dragImage"));
}

bool carriesLinkDrag(const QMimeData* data)
{
    if (!data || !data->hasFormat(QLatin1String(kMFPLinkImageFilePasteboardType)))
        return false;
    const std::optional<QByteArray> body =
        Pasteboard::unwrapPrivate(data->data(QLatin1String(kMFPLinkImageFilePasteboardType)));
    return body && *body == "dragImage";
}

} // namespace

MFPSFSLinkButton::MFPSFSLinkButton(std::int32_t buttonType, QWidget* parent) :
    QWidget(parent), mButtonType(buttonType)
{
    setAcceptDrops(true);
    // The slot joins the live set before the wiring runs, so a link set from the wiring is already
    // recognised by the other slots.
    liveLinkSlots().insert(this);
    NotificationCenter::defaultCenter().addObserver(this, QLatin1String(kMFPPushButtonLinkChanged), nullptr,
        [this](const Notification& note) { pushButtonLinkChanged(note.object); });
    linkSlotWiring.wire(*this);
}

void MFPSFSLinkButton::setWiring(std::function<void(MFPSFSLinkButton&)> wiring)
{
    // Slots are made with the windows, after the start.
    linkSlotWiring.set(std::move(wiring));
}

MFPSFSLinkButton::~MFPSFSLinkButton()
{
    liveLinkSlots().remove(this);
}

void MFPSFSLinkButton::setPushButtonEvent(std::int32_t linkType)
{
    _linkImage = {};
    if (linkType >= 1 && linkType <= 4) {
        // Type 1 takes entry 0, so the array must stay in the order of the link types.
        _linkImage = imageNamed(QLatin1String(kLinkImages[linkType - 1]));
        setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_24")));
    } else {
        setToolTip({});
    }
    update();
    // Must be stored before the post: receivers read linkType() from the sender, not from the
    // notification.
    _linkType = linkType;
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPPushButtonLinkChanged), this);
}

void MFPSFSLinkButton::pushButtonLinkChanged(const void* sender)
{
    // The membership test comes before the cast, because the sender is an untyped pointer. A slot
    // also hears its own post and skips it here.
    if (sender == this || !liveLinkSlots().contains(sender))
        return;
    const auto* other = static_cast<const MFPSFSLinkButton*>(sender);
    // Equal links end the chain of posts. If slots A and B share a button and A is set to 2, B
    // takes 2 and posts in turn; A already holds 2 and stops.
    if (other->buttonType() != mButtonType || other->linkType() == _linkType)
        return;
    const std::int32_t linkType = other->linkType();
    setPushButtonEvent(linkType);
    NotificationCenter::defaultCenter().post(QLatin1String(kMFPLinkButtonChanged), nullptr,
        {{QStringLiteral("linkType"), linkType}, {QStringLiteral("buttonType"), mButtonType}});
}

bool MFPSFSLinkButton::acceptsDragFrom(const QObject* source) const
{
    // The QObject address can be looked up among the slot addresses because QObject is the first
    // base of QWidget.
    return source && source != this && liveLinkSlots().contains(source) && _linkType == 0;
}

bool MFPSFSLinkButton::performDragOperation(QObject* source)
{
    if (!acceptsDragFrom(source))
        return false;
    auto* from = static_cast<MFPSFSLinkButton*>(source);
    // Read before the source is emptied, which overwrites it. With source 2 and target 0, the
    // result is source 0 and target 2.
    const std::int32_t linkType = from->linkType();
    from->setPushButtonEvent(0);
    setPushButtonEvent(linkType);
    emit linkMoved();
    return true;
}

QPixmap MFPSFSLinkButton::dragPixmap() const
{
    QPixmap pixmap(size());
    pixmap.fill(Qt::transparent);
    if (_linkImage.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setOpacity(0.7);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(pixmap.rect()), _linkImage);
    return pixmap;
}

void MFPSFSLinkButton::paintEvent(QPaintEvent*)
{
    if (_linkImage.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), _linkImage);
}

void MFPSFSLinkButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || _linkType == 0 || _linkImage.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The drag takes ownership of the mime data, and Qt deletes the drag object itself.
    auto* data = new QMimeData;
    data->setData(QLatin1String(kMFPLinkImageFilePasteboardType), linkDragMarker());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragPixmap());
    drag->setHotSpot(event->position().toPoint());
    drag->exec(Qt::CopyAction);
}

void MFPSFSLinkButton::dragEnterEvent(QDragEnterEvent* event)
{
    // The source is null for a drag from another application, so such a drag is refused even with
    // a matching marker.
    if (carriesLinkDrag(event->mimeData()) && acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MFPSFSLinkButton::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesLinkDrag(event->mimeData()) && acceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MFPSFSLinkButton::dragLeaveEvent(QDragLeaveEvent*)
{
    update();
}

void MFPSFSLinkButton::dropEvent(QDropEvent* event)
{
    if (carriesLinkDrag(event->mimeData()) && performDragOperation(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}
