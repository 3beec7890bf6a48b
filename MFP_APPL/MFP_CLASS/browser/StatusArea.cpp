/*
 * Shows two labels side by side on a grey bar, the path taking the spare width and the count
 * keeping its own. The full path is stored apart from the label, which holds only the shortened
 * text, so every resize can shorten it afresh. The newest bar made is the one the static accessor
 * returns.
 */
#include "StatusArea.h"

#include "LocalizedString.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// A QPointer turns null when the widget is destroyed, so the accessor cannot return a dead bar.
QPointer<StatusArea> gSharedStatusArea;
} // namespace

StatusArea::StatusArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusArea"));
    mPath = new QLabel(this);
    mPath->setObjectName(QStringLiteral("Path"));
    // Without this the label's text would set its minimum width, and a long path could keep the
    // window from shrinking.
    mPath->setMinimumWidth(1);
    mNumSelected = new QLabel(this);
    mNumSelected->setObjectName(QStringLiteral("NumSelected"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(mPath, 1);
    layout->addWidget(mNumSelected);
    gSharedStatusArea = this;
}

StatusArea::~StatusArea() = default;

StatusArea* StatusArea::sharedStatusArea()
{
    return gSharedStatusArea.data();
}

void StatusArea::setFilePathText(const QString& path)
{
    mFullPath = path;
    // The middle of a long path goes, so the file name stays readable.
    const int width = std::max(mPath->width(), 1);
    mPath->setText(QFontMetrics(mPath->font()).elidedText(path, Qt::ElideMiddle, width));
}

void StatusArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A path set before the window took its size was shortened to the old width.
    if (!mFullPath.isEmpty())
        setFilePathText(mFullPath);
}

void StatusArea::clearFilePathText()
{
    // Emptying the stored path keeps a later resize from bringing it back.
    mFullPath.clear();
    if (mPath->text() != QLatin1String(" "))
        mPath->setText(QStringLiteral(" "));
}

void StatusArea::setNumSelectedText(int count)
{
    mNumSelected->setText(LocalizedString(QStringLiteral("IDS_ADF2_MSG_3")).arg(count));
    mNumSelected->repaint();
}

void StatusArea::clearFiledOfNumSelected()
{
    mNumSelected->setText(QString());
}

QString StatusArea::filePathText() const
{
    return mPath->text();
}

QString StatusArea::numSelectedText() const
{
    return mNumSelected->text();
}

void StatusArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
}
