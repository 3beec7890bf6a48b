/*
 * Starts a test with scripted services and a destination folder made under the temporary home.
 */
#include "SaveDestinationFixture.h"

#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>

void SaveDestinationFixture::SetUp()
{
    TempHome::SetUp();
    alerts = &ScriptedAlerts::install();
    dialogs = &ScriptedDialogs::install();
    QDir().mkpath(destination());
}

int SaveDestinationFixture::pressOk(QDialog& shown)
{
    // No button gives -1, so finding it again after the click means OK was refused.
    shown.setResult(-1);
    shown.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    if (shown.result() == -1)
        shown.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    return shown.result();
}
