#pragma once

// A private home with a manual clock, a fresh global record and a bundle of
// its own whose "Database" folder the test fills, plus writers for device and
// push-scan event files.

#include "Clock.h"
#include "PushScanEventFile.h"
#include "TempHome.h"

#include <QVariantMap>

class PushScanFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    QString bundle() const { return root() + QStringLiteral("/bundle"); }
    // A device file of the bundle's Database folder: {"Device": device}.
    void writeDevice(const QString& fileName, const QVariantMap& device);
    // The usual device: "Virtual MFP A4" with the SANE name "tessaro:mfp-a4".
    void writeStandardDevice();
    // The event file named for the clock's time minus `secondsAgo`; its path.
    QString writeEvent(int secondsAgo, const QVariantMap& contents);
    // A well-formed event of "Virtual MFP A4" carrying `block`.
    static QVariantMap eventContents(const PushScanEventData& block);
    // The block of a plain push scan: byte 4 = 1, the rest zero.
    static PushScanEventData plainPushScanBlock();

    ManualClock clock { QDateTime(QDate(2026, 3, 2), QTime(14, 30, 15)) };
};
