#include "MFPIndexManager.h"

#include "DialogService.h"
#include "LocalizedString.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct NoticeSheet {
    QDialog* dialog = nullptr;
    QCheckBox* dontShow = nullptr;
};

// A notice sheet: the message, the "do not show again" box, OK and, for the
// start notice, Cancel. Each notice is made when shown and deleted once it
// ended, so no window outlives the one it was shown on.
NoticeSheet makeNoticeSheet(QWidget* parent, const QString& objectName, const QString& message, bool withCancel)
{
    NoticeSheet notice;
    notice.dialog = new QDialog(parent);
    notice.dialog->setObjectName(objectName);
    notice.dialog->setWindowTitle(QString());
    auto* text = new QLabel(message, notice.dialog);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    text->setMinimumWidth(360);
    notice.dontShow = new QCheckBox(LocalizedString(QStringLiteral("IDS_DLG2_MSG_10")), notice.dialog);
    notice.dontShow->setObjectName(QStringLiteral("dontDisplay"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(notice.dontShow);
    buttons->addStretch();
    if (withCancel) {
        auto* cancel = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_42")), notice.dialog);
        cancel->setObjectName(QStringLiteral("cancel"));
        QObject::connect(cancel, &QPushButton::clicked, notice.dialog, &QDialog::reject);
        buttons->addWidget(cancel);
    }
    auto* ok = new QPushButton(LocalizedString(QStringLiteral("IDS_READ1_MSG_41")), notice.dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, notice.dialog, &QDialog::accept);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(notice.dialog);
    layout->addWidget(text);
    layout->addLayout(buttons);
    return notice;
}

} // namespace

void MFPIndexManager::showAutoClassificationStartDialog(QWidget* parent, std::function<void()> ended)
{
    _isAutoClassificationCanceled = false;
    if (_acs_IsDontDisply) {
        if (ended)
            ended();
        return;
    }
    const NoticeSheet notice = makeNoticeSheet(parent, QStringLiteral("AutoClassificationStartNotice"),
        LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_31")), true);
    QDialog* dialog = notice.dialog;
    QCheckBox* dontShow = notice.dontShow;
    DialogService::shared().beginSheet(*dialog, [this, dialog, dontShow, ended](int result) {
        if (result == QDialog::Accepted) {
            _acs_IsDontDisply = dontShow->isChecked();
        } else {
            // A cancelled notice is shown again next time, whatever the box said.
            dontShow->setChecked(false);
            _isAutoClassificationCanceled = true;
        }
        dialog->hide();
        dialog->deleteLater();
        if (ended)
            ended();
    });
}

void MFPIndexManager::showAutoClassificationEndDialog(QWidget* parent, std::function<void()> ended,
    std::int32_t classifiedNum, std::int32_t unreadableNum)
{
    // Pictures that could not be read are told whatever the box said: the
    // user would otherwise never learn why they stay unclassified.
    if (_ace_IsDontDisply && unreadableNum <= 0) {
        if (ended)
            ended();
        return;
    }
    QString message = LocalizedCount(QStringLiteral("IDS_CATEGORY_MSG_32"), classifiedNum);
    if (unreadableNum > 0)
        message += QLatin1Char(' ') + LocalizedCount(QStringLiteral("IDS_CATEGORY_UNREADABLE"), unreadableNum);
    const NoticeSheet notice = makeNoticeSheet(parent, QStringLiteral("AutoClassificationEndNotice"), message, false);
    QDialog* dialog = notice.dialog;
    QCheckBox* dontShow = notice.dontShow;
    DialogService::shared().beginSheet(*dialog, [this, dialog, dontShow, ended](int result) {
        // Closed any other way than OK, the notice stays on.
        if (result == QDialog::Accepted && dontShow->isChecked())
            _ace_IsDontDisply = true;
        dialog->hide();
        dialog->deleteLater();
        if (ended)
            ended();
    });
}
