#pragma once

// A private home for each wrapper test, the index library without detection
// parameters (so set-up answers the same wherever the tests run), a manual
// clock, and the store's path and contents.

#include "Clock.h"
#include "TempHome.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class WrapperFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    QString configFolder() const;
    QString store() const;
    // The store's dictionary (the NUL after the XML checked and cut).
    QVariantMap readStore(const QString& file = QString()) const;
    // A store file holding these texts (each gets its NUL), and more keys.
    void writeStore(const QString& file, const QByteArray& indexText, const QByteArray& imageText,
                    const QVariantMap& more = {}) const;
    // An existing picture file.
    QString picture(const QString& name);

    // The wrappers' timers run on it.
    ManualClock clock;
};
