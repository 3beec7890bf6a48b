/*
 * Builds a bar with the guide text and two buttons and paints it in a colour taken from the global
 * media mode. The constructor records the bar as the shared one, and clicks leave it only as
 * signals. Localized button texts come from setupButtons(), not from the constructor.
 */
#include "TitleArea.h"

#include "LocalizedString.h"
#include "MFPGlobalRecord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// A QPointer turns null by itself when the bar is destroyed, so the destructor has nothing to
// reset.
QPointer<TitleArea> gSharedTitleArea;
} // namespace

TitleArea::TitleArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleArea"));
    setFocusPolicy(Qt::StrongFocus);
    mGuideText = new QLabel(this);
    mGuideText->setObjectName(QStringLiteral("GuideText"));
    mHelp = new QPushButton(this);
    mHelp->setObjectName(QStringLiteral("Help"));
    mHelp->setText(QStringLiteral("?"));
    mSetting = new QPushButton(this);
    mSetting->setObjectName(QStringLiteral("Setting"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(mGuideText, 1);
    layout->addWidget(mHelp);
    layout->addWidget(mSetting);
    connect(mHelp, &QPushButton::clicked, this, &TitleArea::guidanceRequested);
    connect(mSetting, &QPushButton::clicked, this, &TitleArea::preferencesRequested);
    gSharedTitleArea = this;
}

TitleArea::~TitleArea() = default;

TitleArea* TitleArea::sharedTitleArea()
{
    return gSharedTitleArea.data();
}

QColor TitleArea::backgroundColor(std::int32_t mediaMode)
{
    // Mode 0 and values outside 1 to 4 fall through to the last colour.
    if (mediaMode >= 1 && mediaMode <= 3)
        return QColor(0xCD, 0xE7, 0xEE);
    if (mediaMode == 4)
        return QColor(0xCE, 0xDA, 0xF2);
    return QColor(0xEB, 0xF4, 0xFF);
}

void TitleArea::setupButtons()
{
    mHelp->setToolTip(LocalizedString(QStringLiteral("IDS_START7_MSG_7")));
    mSetting->setText(LocalizedString(QStringLiteral("IDS_SUB_MSG_3")));
    mSetting->setToolTip(
        LocalizedString(QStringLiteral("IDS_START7_MSG_4")).arg(LocalizedString(QStringLiteral("IDS_TITLE_MSG"))));
    // paintEvent() reads the media mode afresh, so this repaint picks up a changed mode.
    update();
}

void TitleArea::setGuideText(const QString& text)
{
    // Qt treats null and empty strings as equal, hence the separate null test.
    if (!text.isNull() && text == mGuideText->text())
        return;
    mGuideText->setText(text);
}

QString TitleArea::guideText() const
{
    return mGuideText->text();
}

void TitleArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor(static_cast<std::int32_t>(gMFPGlobal.mediaMode)));
}
