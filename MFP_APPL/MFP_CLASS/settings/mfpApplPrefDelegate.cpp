#include "mfpApplPrefDelegate.h"

#include "DialogService.h"
#include "LocalizedString.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int mfpApplPrefDelegate::changePrinter = 0;

mfpApplPrefDelegate::mfpApplPrefDelegate() = default;

mfpApplPrefDelegate::~mfpApplPrefDelegate()
{
    delete mDialog.data();
}

bool mfpApplPrefDelegate::mInitDialog(const QString& autoSaveFolder)
{
    changePrinter = 0;
    mSelectedDir = autoSaveFolder;
    if (!mDialog) {
        mDialog = new QDialog;
        mDialog->setObjectName(QStringLiteral("ApplPrefDialog"));
        mDialog->setWindowTitle(LocalizedString(QStringLiteral("IDS_SUB_MSG_3")));
        auto* layout = new QVBoxLayout(mDialog);
        mFolderLabel = new QLabel(mDialog);
        mFolderLabel->setObjectName(QStringLiteral("autoSaveFolder"));
        mFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* choose = new QPushButton(LocalizedString(QStringLiteral("IDS_COMMON_CHOOSE")), mDialog);
        choose->setObjectName(QStringLiteral("chooseFolder"));
        QObject::connect(choose, &QPushButton::clicked, mDialog, [this] { chooseFolder(); });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, mDialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, mDialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, mDialog, &QDialog::reject);
        layout->addWidget(mFolderLabel);
        layout->addWidget(choose);
        layout->addWidget(buttons);
    }
    mFolderLabel->setText(mSelectedDir);
    return true;
}

QDialog* mfpApplPrefDelegate::mGetDialog()
{
    return mDialog;
}

void mfpApplPrefDelegate::chooseFolder()
{
    FileChooserRequest request;
    request.startFolder = mSelectedDir;
    request.parent = mDialog;
    const QString chosen = DialogService::shared().chooseFolder(request);
    if (chosen.isEmpty())
        return;
    mSelectedDir = chosen;
    mFolderLabel->setText(chosen);
}

mfpApplPrefDelegate*& mfpApplPrefDelegate::registered()
{
    static mfpApplPrefDelegate* slot = nullptr;
    return slot;
}
