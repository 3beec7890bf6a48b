#pragma once

// Fixture for tests that scan: a private copy of the project's SANE folder
// (SANE_CONFIG_DIR) with the build's backend folder first on
// LD_LIBRARY_PATH, control entries for the virtual device, and a recorder
// for the scan callback.

#include "MacTypes.h"
#include "TempHome.h"

#include <QString>

#include <functional>
#include <vector>

struct RecordedEvent {
    int pageIndex = 0;
    int event = 0;
    QString path;           // event 3
    int detail = -1;        // event 6; -1 without a detail
    bool onMainThread = false;
    bool fileComplete = false;   // event 3: the file exists, is not hidden and has data
};

class EventRecorder {
public:
    static int callback(int pageIndex, int event, void* param, void* context);

    std::vector<RecordedEvent> events;
    bool scanReturned = false;           // set by the test after Scan returned
    bool deliveredBeforeReturn = false;
    bool reentered = false;
    std::function<void(const RecordedEvent&)> onEvent;

    bool ended() const;                   // an end event (4, 5, 6) arrived
    std::vector<int> eventCodes() const;
    std::vector<QString> pagePaths() const;

private:
    int depth = 0;
};

class CPlatenry;

Str255 str255(const char* text);

class VirtualScannerTest : public TempHome {
protected:
    void SetUp() override;

    // libsane reads SANE_CONFIG_DIR once per process and keeps the path, so
    // every test of a program uses the same folder; SetUp restores its files.
    static QString saneFolder();
    // Replaces tessaro.conf in the private SANE folder for this test.
    void writeConfig(const QByteArray& text);
    // $XDG_RUNTIME_DIR/Tessaro/vdev/<device>/<entry>
    void setControl(const QString& device, const QString& entry, const QByteArray& content = {});
    QString pageFolder() const;

    // Device, source, resolution and the page folder of the next scan.
    void prepare(CPlatenry& scanner, const char* device, int scanType, int dpi = 75) const;
    // Scan: checks that nothing arrives from inside Scan, waits for the end.
    static bool scanToEnd(CPlatenry& scanner, EventRecorder& recorder);

    // Processes events until `done` or a generous limit (a hang fails the
    // test instead of blocking the run).
    static bool waitUntil(const std::function<bool()>& done);
};

// Pixel size, components and density of a JPEG file, read with libjpeg.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    int densityUnit = 0;
    int xDensity = 0;
    bool ok = false;
};
JpegInfo readJpegInfo(const QString& path);
