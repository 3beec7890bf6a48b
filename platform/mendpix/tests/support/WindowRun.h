#pragma once

// The application side of a window's run, recorded: the pictures it hands
// out, what the window saves back, the frame it reports and its end. One run
// at a time (the table's callbacks are plain functions).

#include "MendpixAPI.h"
#include "TempHome.h"

#include <QImage>
#include <QStringList>

#include <array>
#include <functional>

class MendpixWindow;

struct RecordedApplication {
    QList<QImage> pictures;
    QStringList paths;
    int handedOut = 0;
    int released = 0;
    int ends = 0;
    std::array<std::int32_t, 4> frame {};
    struct Saved {
        std::int32_t index;
        QString name;
        QString folder;
        std::int32_t type;
        QImage image;
        bool autoCorrected;
    };
    QList<Saved> saved;
    std::int32_t saveResult = kMXResultOK;
    QByteArray message;
};

// The callback table over `application`, which must outlive its use.
MXAPI_FUNCLIST recordingTable(RecordedApplication& application);

// Serves the window's events until `done` answers true; fails the test when
// it does not within a generous bound.
bool serveUntil(const std::function<bool()>& done);
// Until the window's previews and saves have come back.
bool settle(const MendpixWindow& window);

class WindowRun : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordedApplication state;
};
