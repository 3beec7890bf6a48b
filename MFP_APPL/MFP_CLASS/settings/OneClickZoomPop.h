#pragma once

// The zoom pop-up of the one-click copy and print kinds. It shows the zoom
// of the record's current sheet type and writes the user's choice straight
// into that record: the ten fixed zooms and the custom one (item 10, which
// asks for the percent) of paper types, the two fits of film, nothing to
// choose for the automatic type. Main thread only.

#include <QComboBox>

#include <cstdint>
#include <memory>

struct ScanPref;
class CustomZoomController;

// The custom item of the paper types; stored as copyZoom.
inline constexpr int kCustomZoomItem = 10;

class OneClickZoomPop final : public QComboBox {
public:
    explicit OneClickZoomPop(QWidget* parent = nullptr);
    ~OneClickZoomPop() override;

    // Rebuilds the items for `pref`'s current type and selects its zoom (a
    // zoom beyond the list selects the first item); nullptr empties it.
    void showZoom(ScanPref* pref);
    // The user chose `item`.
    void choose(int item);

    CustomZoomController& sheet();

private:
    ScanPref* mPref = nullptr;
    std::unique_ptr<CustomZoomController> mSheet;
};
