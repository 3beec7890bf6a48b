/*
 * Shows a page count and a Cancel button that calls the given callback at most once between
 * resets. A window that is used again needs reset() before the next scan, since only that enables
 * Cancel again and returns the count to zero.
 */
#include "ScanProgressWindow_p.h"

#include "LocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ScanProgressWindow::ScanProgressWindow(std::function<void()> onCancel)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("ScanProgressWindow"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_PLATENRY_PROGRESS_TITLE")));
    setAttribute(Qt::WA_DeleteOnClose, false);
    status = new QLabel(this);
    status->setMinimumWidth(260);
    cancel = new QPushButton(LocalizedString(QStringLiteral("IDS_PLATENRY_CANCEL")), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        cancel->setEnabled(false);
        // The member is named through this because the constructor's parameter has the same name
        // and was already moved from.
        if (this->onCancel)
            this->onCancel();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status);
    layout->addLayout(buttons);
    // Comes last because it uses both the label and the button.
    reset();
}

void ScanProgressWindow::reset()
{
    pages = 0;
    cancel->setEnabled(true);
    status->setText(LocalizedString(QStringLiteral("IDS_PLATENRY_PROGRESS_WAIT")));
}

void ScanProgressWindow::setPageCount(int count)
{
    pages = count;
    status->setText(LocalizedCount(QStringLiteral("IDS_PLATENRY_PROGRESS_PAGES"), count));
}
