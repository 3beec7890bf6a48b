#pragma once

// The floating panel that shows, while a PDF one-click job scans, the
// settings it scans and saves with, in place of the settings window (which
// the job makes transparent meanwhile). Rows without a value are left out
// and the panel is sized to the rows shown. One shared object; main thread.

#include "MacTypes.h"

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;

class ScanInfoPanelController final : public QWidget {
public:
    static ScanInfoPanelController& getCurrentObject();
    // The shared panel when it exists, else nullptr.
    static ScanInfoPanelController* existing();
    static void releaseShared();

    ScanInfoPanelController();

    // The job's operation in the seven-button layout (1, 10, 11), else -1.
    void setOparationForTitle(std::int32_t operation);
    // The custom area shown for size 24; none hides that row.
    void setCustomRect(const std::optional<Rect>& rect, std::int32_t unit);
    // Colour mode, resolution, size code, save type (-1 none), file name and
    // folder (empty: none).
    void setInfo(std::int64_t color, std::int64_t resolution, std::int64_t size, std::int32_t saveType,
                 const QString& name, const QString& folder);
    void open();

    // Rows in their order of placement: colour, size, resolution, name, type, folder.
    enum Row { Colour, Size, Resolution, Name, Type, Folder, kRows };
    int shownRows() const { return mShown; }
    bool rowShown(Row row) const;
    QString rowText(Row row) const;
    // The content height the rows need: 25 points a row and 32 more.
    int contentHeight() const { return 25 * mShown + 32; }

private:
    void setRow(Row row, const QString& value);

    std::array<QLabel*, kRows> oTitles {};
    std::array<QLabel*, kRows> oValues {};
    std::optional<Rect> mCustomRect;
    std::int32_t mCustomUnit = 0;
    std::int32_t mOperation = -1;
    int mShown = kRows;
};
