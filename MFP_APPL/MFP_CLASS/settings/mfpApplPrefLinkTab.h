#pragma once

// The preferences dialog's scanner-button tab, for printers whose model has
// scanner buttons: which one-click function each task slot of the device's
// buttons (copy, mail, photo, PDF) starts, whether a job from a scanner
// button closes the main window afterwards, and a button that restores the
// default links. Choices stay in the tab until the dialog's OK; Cancel
// stores nothing. Links moved elsewhere (the slots' drag) are stored at once
// for the printer in use. Link values are positions in the one-click list of
// scanner-button printers (0 full automatic ... 7 PDF), 8 none. Main thread.

#include <QVariantMap>
#include <QWidget>

#include <array>
#include <functional>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

class mfpApplPrefLinkTab final : public QWidget {
    Q_OBJECT

public:
    // Puts the tab into the dialog's `tabs` when the printer in use has
    // scanner buttons and takes it out otherwise; fills it for the printer
    // at each opening and after a printer change. The tab is made on the
    // first call and stores its choices when the dialog ends with OK.
    static mfpApplPrefLinkTab* syncTab(QTabWidget* tabs);

    explicit mfpApplPrefLinkTab(QWidget* parent = nullptr);
    // Runs on each tab as it is made: the application connects its signals
    // there (tests install nothing).
    static void setWiring(std::function<void(mfpApplPrefLinkTab&)> wiring);

    enum Slot { Copy, Mail, Photo, Pdf, kSlots };
    using Links = std::array<std::int32_t, kSlots>;
    static constexpr std::int32_t kNoFunction = 8;

    // Fills the pop-ups for the printer in use from its stored links.
    void mInitSFSSettingTab();
    // A choice in slot `slot`'s pop-up; one another slot holds is refused
    // with an alert and the pop-up shows the slot's value again.
    void mAct_SFSPop(Slot slot);
    void mAct_SFSSetDefault();
    // OK: takes the choices into the link values, relinks the main window's
    // slots, stores the links for the printer and the close-main switch.
    void reloadSfsSetting();
    // A slot of another view took a link: {"linkType", "buttonType"}.
    void changeLinkButton(const QVariantMap& info);

    std::int32_t link(Slot slot) const { return mLinks[std::size_t(slot)]; }
    // The four links of a stored link dictionary; a missing key, or a value
    // that is no number from 0 to 8, links nothing (kNoFunction).
    static std::array<std::int32_t, kSlots> storedLinks(const QVariant& dictionary);
    static QVariantMap linksValue(const std::array<std::int32_t, kSlots>& links);
    // Link value of item `index` of a pop-up, and the item of a value.
    std::int32_t linkValueForItem(int index) const;
    int itemForLinkValue(std::int32_t value) const;

    struct Widgets {
        std::array<QLabel*, kSlots> titles {};
        std::array<QComboBox*, kSlots> pops {};
        QCheckBox* closeMain = nullptr;
        QPushButton* setDefault = nullptr;
        QLabel* heading = nullptr;
    };
    const Widgets& widgets() const { return w; }

signals:
    // What the tab asks of the main-menu window and the core: clicks into
    // the main-menu window blocked (false) while its alert is up, the main
    // window's scanner-button slots linked anew and drawn again, a
    // printer's links stored (only the keys given), the preferences written.
    void mainMenuAcceptsClicksRequested(bool accepts);
    void linkButtonSlotsRequested(const mfpApplPrefLinkTab::Links& links);
    void linkButtonSlotsRedrawRequested();
    void storeLinksRequested(const QVariantMap& links, const QString& printerName);
    void writePreferencesRequested();

private:
    std::int32_t buttonNum() const;
    bool fourButtons() const { return buttonNum() == 4; }

    Widgets w;
    std::array<std::int32_t, kSlots> mLinks {kNoFunction, kNoFunction, kNoFunction, kNoFunction};
    std::int32_t mButtonNum = 0;
    QString mFilledFor;   // printer the tab shows; empty: fill at the next sync
};
