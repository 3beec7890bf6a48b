// The full-auto kind's scan settings: the scanner and the picture decide the
// type, size and resolution, so the window offers only the automatic colour
// correction and, where the feeder scans both sides by itself, the duplex
// scanning of the sheets found printed on both sides.

#include "OneclickSettingController.h"

#include "MFPGlobalRecord.h"
#include "ScanCodes.h"

#include "LocalizedString.h"
#include "ModelDescription.h"
#include "PlatenryTypes.h"

#include "OneClickWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

void OneclickSettingController::buildFullAutoBox(QVBoxLayout* layout)
{
    w.fullAutoBox = new QGroupBox(LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_15")), mWindow.data());
    auto* box = new QVBoxLayout(w.fullAutoBox);
    w.autoCorrectCheck = new QCheckBox(LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_72")), w.fullAutoBox);
    w.autoCorrectCheck->setToolTip(LocalizedString(QStringLiteral("IDS_TESRX_MSG_123")));
    box->addWidget(w.autoCorrectCheck);
    w.autoDuplexCheck = new QCheckBox(LocalizedString(QStringLiteral("IDS_ONECLICK_MSG_73")), w.fullAutoBox);
    w.autoDuplexCheck->setToolTip(LocalizedString(QStringLiteral("IDS_READ2_MSG_18")));
    box->addWidget(w.autoDuplexCheck);
    layout->addWidget(w.fullAutoBox);
    w.fullAutoBox->hide();

    QObject::connect(w.autoCorrectCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Bit 0 is the choice; bit 1, the mark of a choice not offered, stays.
        std::uint8_t& option = currentType().autoColorCorrect;
        option = static_cast<std::uint8_t>((option & ~1u) | (on ? 1u : 0u));
    });
    QObject::connect(w.autoDuplexCheck, &QCheckBox::toggled, this,
                     [this](bool on) { currentType().duprexAutoScan = on ? 1 : 0; });
}

void OneclickSettingController::fillFullAutoBox()
{
    const ScanTypeInfo& type = currentType();
    {
        const QSignalBlocker block(w.autoCorrectCheck);
        w.autoCorrectCheck->setChecked((type.autoColorCorrect & 3) == 1);
    }
    w.autoCorrectCheck->setEnabled(type.numAutoColorCorrect > 1);
    // Offered where the model lets the automatic scan use the feeder's duplex.
    const ModelDescription* model = gMFPGlobal.modelDescription;
    const bool duplex = model && model->isADFAutoAvailable(static_cast<std::int32_t>(ScanType::Auto), kOSIT,
                                                           static_cast<std::int32_t>(OneClickKind::FullAuto));
    w.autoDuplexCheck->setVisible(duplex);
    const QSignalBlocker block(w.autoDuplexCheck);
    w.autoDuplexCheck->setChecked(duplex && type.duprexAutoScan != 0);
}
