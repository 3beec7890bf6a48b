#pragma once

// Fixture base of the save dialog tests: scripted alerts and dialogs, and
// an empty destination folder the dialogs save into.

#include "TempHome.h"

#include <QString>

class QDialog;
class ScriptedAlerts;
class ScriptedDialogs;

class SaveDestinationFixture : public TempHome {
protected:
    void SetUp() override;

    QString destination() const { return path(QStringLiteral("Saved")); }

    // Presses OK on a shown dialog; one that refuses OK stays open and
    // Cancel ends it then. The dialog's result.
    static int pressOk(QDialog& shown);

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
};
