#pragma once

// Fixture of the scan-settings dialog tests: a private home, scripted alerts
// and dialogs, a model database of two fixture printers (one whose feeder
// scans both sides itself, one without), a scanner object that names no
// device (its custom-area limits are the layer's fallback, 10 x 10 to
// 215.9 x 297 mm) and a recording object in place of the core.

#include "CoreAccess.h"
#include "ScanPref.h"

#include "CPlatenry.h"
#include "MacTypes.h"
#include "ModelDescription.h"
#include "ScriptedAlerts.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include <QComboBox>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The core as the dialogs see it: records stored, and its answer about
// high-speed transfer.
class ScanDialogCore final : public CoreAccess {
public:
    bool mGetCurrentJHST() override { return highSpeed; }
    bool mSetCurrentScanPref(std::int32_t source, const ScanPref& scanPref) override
    {
        stored.push_back({ source, scanPref });
        return true;
    }

    struct Stored {
        std::int32_t source;
        ScanPref record;
    };
    std::vector<Stored> stored;
    bool highSpeed = false;
};

class ScanDialogTest : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a fixture printer current: "Duplex Printer" or "Simplex Printer".
    void usePrinter(const QString& printerName);

    ScriptedAlerts* alerts = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    ScanDialogCore core;
    std::unique_ptr<ModelDescription> database;
    std::unique_ptr<CPlatenry> scanner;
};

// Selects the item whose mapped value is `value`, as the user would; false
// when the pop-up has none.
template <std::size_t N> bool choose(QComboBox* pop, const std::array<std::int32_t, N>& map, std::int32_t value)
{
    for (int item = 0; item < pop->count() && item < static_cast<int>(N); ++item) {
        if (map[item] == value) {
            pop->setCurrentIndex(item);
            emit pop->activated(item);
            return true;
        }
    }
    return false;
}

template <std::size_t N>
std::vector<std::int32_t> itemValues(const QComboBox* pop, const std::array<std::int32_t, N>& map)
{
    std::vector<std::int32_t> values;
    for (int item = 0; item < pop->count() && item < static_cast<int>(N); ++item)
        values.push_back(map[item]);
    return values;
}

// A record of `scanType` with every listed sheet type at the model's
// defaults, made through the dialog's own defaults button.
template <typename Dialog> ScanPref defaultRecord(Dialog& dialog, std::int32_t scanType, FourCharCode signature)
{
    dialog.mMode = scanType;
    dialog.mScanInfoSig = signature;
    dialog.mScanPrefNew = ScanPref {};
    dialog.mAct_ResetSetting();
    return dialog.mScanPrefNew;
}
