/*
 * Lays out two picture labels and a button in a centred column on a plain background. The setters
 * that change a picture or hide a child resize the panel afterwards, since its size follows its
 * visible content; enabling the button needs no resize.
 */
#include "MFPMergeGuideView.h"

#include "ImageNamed.h"
#include "LocalizedString.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

MFPMergeGuideView::MFPMergeGuideView(QWidget* parent) : QWidget(parent)
{
    mNumberImg = new QLabel(this);
    mNumberImg->setObjectName(QStringLiteral("NumberImg"));
    mScannerImg = new QLabel(this);
    mScannerImg->setObjectName(QStringLiteral("ScannerImg"));
    mScanBtn = new QPushButton(LocalizedString(QStringLiteral("IDS_SUBSCAN_MSG_4")), this);
    mScanBtn->setToolTip(LocalizedString(QStringLiteral("IDS_SCAN2_MSG_12")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(mNumberImg, 0, Qt::AlignHCenter);
    layout->addWidget(mScannerImg, 0, Qt::AlignHCenter);
    layout->addWidget(mScanBtn, 0, Qt::AlignHCenter);
}

void MFPMergeGuideView::setNumberImgForName(const QString& name)
{
    mNumberImg->setPixmap(QPixmap::fromImage(imageNamed(name)));
    adjustSize();
}

void MFPMergeGuideView::setScannerImgForName(const QString& name)
{
    mScannerName = name;
    // An empty name clears the picture without an image lookup, which also makes scannerImgShown()
    // false.
    mScannerImg->setPixmap(name.isEmpty() ? QPixmap() : QPixmap::fromImage(imageNamed(name)));
    adjustSize();
}

void MFPMergeGuideView::setHideScannerImg(bool hide)
{
    mScannerImg->setHidden(hide);
    adjustSize();
}

void MFPMergeGuideView::setHideScanBtn(bool hide)
{
    mScanBtn->setHidden(hide);
    adjustSize();
}

void MFPMergeGuideView::setEnabledScanBtn(bool enabled)
{
    mScanBtn->setEnabled(enabled);
}

bool MFPMergeGuideView::scannerImgShown() const
{
    // isHidden() looks at the label's own hide flag, so the answer can be true while the panel
    // itself is not on screen yet.
    return !mScannerImg->isHidden() && !mScannerImg->pixmap().isNull();
}

void MFPMergeGuideView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xB9, 0xB9, 0xB4));
}
