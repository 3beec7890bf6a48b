/*
 * Shows a sheet with two radio buttons and writes the chosen row, 0 or 1, into a variable of the
 * caller. dialogOpen() selects the current row and keeps the caller's pointer; the buttons end the
 * dialog with 1 or 0, and sheetDidEnd() stores the row on 1 and then forgets the pointer. One
 * shared instance serves the callers.
 */
#include "MFPRejectionSetting.h"

#include "SharedSlot.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "LocalizedString.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constinit SharedSlot<MFPRejectionSetting> sharedMFPRejectionSettingSlot;

} // namespace

MFPRejectionSetting& MFPRejectionSetting::sharedDialog()
{
    return sharedMFPRejectionSettingSlot.get();
}

void MFPRejectionSetting::setSharedForTest(std::unique_ptr<MFPRejectionSetting> sheet)
{
    sharedMFPRejectionSettingSlot.set(std::move(sheet));
}

void MFPRejectionSetting::releaseShared()
{
    sharedMFPRejectionSettingSlot.reset();
}

MFPRejectionSetting::MFPRejectionSetting(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MFPRejectionSetting"));
    auto* layout = new QVBoxLayout(this);
    oSettingBox = new QGroupBox(LocalizedString(QStringLiteral("IDS_REJECTION_MSG_3")), this);
    auto* rows = new QVBoxLayout(oSettingBox);
    oRejectionMatrix = new QButtonGroup(this);
    const QString rowKeys[] = { QStringLiteral("IDS_REJECTION_MSG_4"), QStringLiteral("IDS_REJECTION_MSG_5") };
    for (int row = 0; row < 2; ++row) {
        auto* button = new QRadioButton(LocalizedString(rowKeys[row]), oSettingBox);
        // The row number is the button's id, so checkedId() and button() work directly on the
        // setting's value.
        oRejectionMatrix->addButton(button, row);
        rows->addWidget(button);
    }
    layout->addWidget(oSettingBox);
    addDialogButtonRow(this, layout, LocalizedString(QStringLiteral("IDS_REJECTION_MSG_6")),
                       LocalizedString(QStringLiteral("IDS_REJECTION_MSG_7")), [this] { ok(); }, [this] { cancel(); },
                       &oOkButton, &oCancelButton);
}

MFPRejectionSetting::~MFPRejectionSetting() = default;

void MFPRejectionSetting::dialogOpen(std::int64_t* inoutSetting, QWidget* parentWindow)
{
    if (!inoutSetting)
        return;
    selectRow(static_cast<int>(*inoutSetting));
    // Kept until the sheet ends, so the caller's variable must live that long.
    _inoutSetting = inoutSetting;
    // Window-modal on the caller without becoming its child: the sheet
    // outlives any one dialog.
    QWidget* window = parentWindow ? parentWindow->window() : nullptr;
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (window && window->windowHandle()) {
        // Forces the native window into being; before that windowHandle() may be null and the
        // sheet could not be tied to its caller.
        winId();
        if (QWindow* handle = windowHandle())
            handle->setTransientParent(window->windowHandle());
    }
    DialogService::shared().beginSheet(*this, [this](int code) { sheetDidEnd(code); });
}

void MFPRejectionSetting::ok()
{
    done(1);
}

void MFPRejectionSetting::cancel()
{
    done(0);
}

void MFPRejectionSetting::sheetDidEnd(int returnCode)
{
    hide();
    // Any code but 1 leaves the caller's value as it was.
    if (returnCode == 1 && _inoutSetting)
        *_inoutSetting = selectedRow();
    _inoutSetting = nullptr;
}

int MFPRejectionSetting::selectedRow() const
{
    // Gives -1 when no button is checked.
    return oRejectionMatrix->checkedId();
}

void MFPRejectionSetting::selectRow(int row)
{
    // A value without a button, such as 2, leaves the selection unchanged.
    if (QAbstractButton* button = oRejectionMatrix->button(row))
        button->setChecked(true);
}
