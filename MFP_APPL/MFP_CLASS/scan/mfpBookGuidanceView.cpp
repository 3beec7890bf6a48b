/*
 * Shows one page of guidance in a grid: a picture across the top row, then rows of bold label,
 * message text and, beside the third message, a small image. The constructor builds the widgets
 * once; setGuidance() refills them and hides the rows a guidance does not use. The query methods
 * read the widgets themselves, so they report what was last set.
 */
#include "mfpBookGuidanceView.h"

#include "ImageNamed.h"
#include "LocalizedString.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

// An empty key means no text and is not looked up.
QString textOf(const QString& key)
{
    return key.isEmpty() ? QString() : LocalizedString(key);
}

} // namespace

mfpBookGuidanceView::mfpBookGuidanceView(QWidget* parent) : mfpGuidanceView(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setHorizontalSpacing(12);
    mImage = new QLabel(this);
    mImage->setObjectName(QStringLiteral("IMG"));
    mImage->setAlignment(Qt::AlignCenter);
    layout->addWidget(mImage, 0, 0, 1, 3);
    for (int line = 0; line < 3; ++line) {
        mLabels[line] = new QLabel(this);
        QFont bold = mLabels[line]->font();
        bold.setBold(true);
        mLabels[line]->setFont(bold);
        mLabels[line]->setObjectName(QStringLiteral("Label%1").arg(line + 1));
        layout->addWidget(mLabels[line], line + 1, 0);
    }
    // One more message than labels: the closing note in row 4 has nothing in the label column.
    for (int line = 0; line < 4; ++line) {
        mMessages[line] = new QLabel(this);
        mMessages[line]->setWordWrap(true);
        mMessages[line]->setObjectName(QStringLiteral("MSG%1").arg(line + 1));
        layout->addWidget(mMessages[line], line + 1, 1);
    }
    mImage3 = new QLabel(this);
    mImage3->setPixmap(QPixmap::fromImage(optionalImageNamed(QStringLiteral("ScanButtonSmall"))));
    layout->addWidget(mImage3, 3, 2);
    layout->setColumnStretch(1, 1);
    // Row 5 holds no widget; it takes the spare height and keeps the rows above together.
    layout->setRowStretch(5, 1);
}

void mfpBookGuidanceView::setGuidance(const BookScanRules::Guidance& guidance)
{
    mImageName = guidance.image;
    // An empty name clears the picture, which would otherwise stay from the guidance before;
    // pictureShown() relies on this.
    mImage->setPixmap(guidance.image.isEmpty() ? QPixmap() : QPixmap::fromImage(imageNamed(guidance.image)));
    for (int line = 0; line < 4; ++line)
        mMessages[line]->setText(textOf(guidance.messages[line]));
    for (int line = 0; line < 3; ++line)
        mLabels[line]->setText(textOf(guidance.labels[line]));
    mMessages[2]->setVisible(guidance.thirdLine);
    mLabels[2]->setVisible(guidance.thirdLine);
    mImage3->setVisible(guidance.thirdLine && guidance.image3);
    // A guidance without a closing note leaves no blank row for it.
    mMessages[3]->setVisible(!guidance.messages[3].isEmpty());
    const QRectF frame = guidance.closingNoteFrame;
    // Without a frame both limits go back to Qt's defaults, so those of an earlier guidance do not
    // linger.
    mMessages[3]->setMaximumWidth(frame.isEmpty() ? QWIDGETSIZE_MAX : int(frame.width()));
    mMessages[3]->setMinimumHeight(frame.isEmpty() ? 0 : int(frame.height()));
}

QString mfpBookGuidanceView::messageText(int line) const
{
    return line >= 0 && line < 4 ? mMessages[line]->text() : QString();
}

QString mfpBookGuidanceView::labelText(int line) const
{
    return line >= 0 && line < 3 ? mLabels[line]->text() : QString();
}

bool mfpBookGuidanceView::thirdLineShown() const
{
    // isHidden() looks at this label's own flag; isVisible() would answer false until the whole
    // window is on screen.
    return !mMessages[2]->isHidden();
}

bool mfpBookGuidanceView::fourthLineShown() const
{
    return !mMessages[3]->isHidden();
}

bool mfpBookGuidanceView::pictureShown() const
{
    return !mImage->pixmap().isNull();
}
