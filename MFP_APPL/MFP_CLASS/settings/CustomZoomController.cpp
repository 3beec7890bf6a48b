/*
 * Runs a modal sheet with one digits-only field and turns the typed text into an accepted zoom
 * percent. startDlog() fills the field, ties the sheet to the caller's window and waits; ok() ends
 * the wait with done(1) once the number is in range, cancel() with done(0). Both ok() and the
 * answer of startDlog() go through customZoomInRange(), so the limits are applied in one place.
 */
#include "CustomZoomController.h"

#include "mfpAlert.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "LocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

CustomZoomValue customZoomInRange(std::int64_t percent)
{
    // The clamp is done in 64 bits before narrowing to int, so a huge input cannot wrap into the
    // range. 500 gives {400, true}, 10 gives {25, true} and 100 gives {100, false}.
    const std::int64_t clamped = std::clamp<std::int64_t>(percent, kMinCustomZoom, kMaxCustomZoom);
    return {int(clamped), clamped != percent};
}

CustomZoomController::CustomZoomController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomZoomController"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_SCALE_MSG_2")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LocalizedString(QStringLiteral("IDS_SCALE_MSG_2")), this));
    auto* row = new QHBoxLayout;
    oZoomField = new QLineEdit(this);
    oZoomField->setObjectName(QStringLiteral("zoomField"));
    oZoomField->setAlignment(Qt::AlignRight);
    oZoomField->setMaxLength(5);
    // Digits only; the range is checked on OK so that the user is told.
    oZoomField->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), oZoomField));
    row->addWidget(oZoomField, 1);
    row->addWidget(new QLabel(LocalizedString(QStringLiteral("IDS_SCALE_MSG_3")), this));
    layout->addLayout(row);
    addDialogButtonRow(this, layout, LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_34")),
                       LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_35")), [this] { ok(); }, [this] { cancel(); },
                       &oOkButton, &oCancelButton);
}

CustomZoomController::~CustomZoomController() = default;

int CustomZoomController::startDlog(QWidget* window, std::int64_t percent)
{
    oZoomField->setText(QString::number(percent));
    oZoomField->selectAll();
    QWidget* over = window ? window->window() : nullptr;
    setWindowModality(over ? Qt::WindowModal : Qt::ApplicationModal);
    if (over && over->windowHandle()) {
        // Asking for winId() creates the native window; until then windowHandle() can be null. The
        // link is set by hand because the dialog is not reparented to `window`.
        winId();
        if (QWindow* handle = windowHandle())
            handle->setTransientParent(over->windowHandle());
    }
    setResult(0);
    const int code = DialogService::shared().runModal(*this);
    hide();
    // 0 cannot be mistaken for a zoom, since the lowest accepted percent is 25.
    if (code != 1)
        return 0;
    return customZoomInRange(oZoomField->text().toLongLong()).percent;
}

void CustomZoomController::ok()
{
    bool number = false;
    const std::int64_t typed = oZoomField->text().toLongLong(&number);
    // An empty field fails to parse and counts as 0, so it is set to 25 and reported like a number
    // that is too low.
    const CustomZoomValue value = customZoomInRange(number ? typed : 0);
    if (value.corrected) {
        oZoomField->setText(QString::number(value.percent));
        const QString text = LocalizedString(QStringLiteral("IDS_ERROR8_MSG_4"))
                                 .arg(QString::number(kMinCustomZoom), QString::number(kMaxCustomZoom));
        mfp_Alert_StdOkAlert_Filled(2, QStringLiteral("IDS_ERROR8_MSG_4"), text, this);
        oZoomField->selectAll();
        return;
    }
    done(1);
}

void CustomZoomController::cancel()
{
    done(0);
}
