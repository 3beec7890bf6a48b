#pragma once

// The settings panel beside the grid of the scan views: the scan-kind
// pop-up, the size and resolution of the current setting, Scan, Clear,
// Setup and Return, and a check box that makes Scan use the scanner
// driver's own window. It keeps no scan settings: the scan panel controller
// of the current source registers its actions and fills the texts. The
// check box is kept in the preference "UseScanDirver"; auto scan, which
// offers no driver window, turns it off and gives it back on leaving.
//
// One panel, made with the browser window; the class-level operations act
// on it. Main thread only.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class ColorBox;
class ImageCustomButton;
class QCheckBox;
class QLabel;
class QWidget;
class mfpPopUpButton;

inline constexpr const char* kUseScanDirver = "UseScanDirver";

class ScanViewMgr : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void(QObject* sender)>;

    // Builds the panel in `parent` and becomes the shared one.
    explicit ScanViewMgr(QWidget* parent = nullptr);
    ~ScanViewMgr() override;

    static ScanViewMgr* sharedManager();

    QWidget* view() const;
    mfpPopUpButton* menuPopup() const { return oMenu; }
    QLabel* sizeString() const { return oSize; }
    QLabel* resoString() const { return oResolution; }
    ImageCustomButton* scanButton() const { return oScanButton; }
    ImageCustomButton* clearButton() const { return oClearButton; }
    ImageCustomButton* setupButton() const { return oSetupButton; }
    ImageCustomButton* returnBtn() const { return oReturnBtn; }
    QCheckBox* openDriverCB() const { return oOpenDriverCB; }
    QLabel* sizeTitle() const { return oSizeTitle; }

    // The controller that takes the actions; an action is sent only while it lives.
    void setTarget(QObject* target) { _target = target; }
    void setScanAction(Action action) { _scanAction = std::move(action); }
    void setClearAction(Action action) { _clearAction = std::move(action); }
    void setPopupAction(Action action) { _popupAction = std::move(action); }
    void setSetPrefAction(Action action) { _setPrefAction = std::move(action); }
    void setOpenDriverAction(Action action) { _openDriverAction = std::move(action); }

    // Scan: through the driver's window while the box is on, else the
    // registered scan action.
    void scan(QObject* sender);
    void clear(QObject* sender);
    void openColorPopup(QObject* sender);
    void setPref(QObject* sender);
    void openDriverAct();
    void scootLowerItems();
    void scootUpperItems();
    std::int32_t scanViewMode() const { return _scanViewMode; }
    void setScanViewMode(std::int32_t mode);
    void refreshScanView();
    void setAutoMode(bool autoMode);

    // Class-level operations on the shared panel (nothing without one).
    static void resetPopup();
    static void addItemToPopup(const QString& key, const QString& imageName = {});
    static void selectItemInPopup(std::int32_t index);
    static void setEnableAllButtons(bool enable);
    static void setEnableClearButton(bool enable);
    static void setSizeString(const QString& text);
    static void setResoString(const QString& text);
    static void setActions(QObject* target, Action scan, Action clear, Action popup, Action setPref);
    static void setOpenDriverAction(QObject* target, Action action);
    static void changeScanViewMode(std::int32_t mode);
    static bool isOpenDriver();
    static void setOpenDriverCBHidden(bool hidden);
    static void scan_class(QObject* sender);

signals:
    // Scan with the use-driver box ticked: the scan runs in the driver's
    // own window.
    void driverScanRequested();
    // The scan buttons were enabled or disabled; the application's menu bar
    // follows them.
    void mainMenuItemsEnableRequested(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stretches the panel and its rows to the view's width (never narrower
    // than laid out).
    void fitWidth(int viewWidth);
    void send(const Action& action, QObject* sender);
    void moveFilmItems(int dy);

    QPointer<ColorBox> oLeftBox;
    mfpPopUpButton* oMenu = nullptr;
    ImageCustomButton* oClearButton = nullptr;
    ImageCustomButton* oScanButton = nullptr;
    ImageCustomButton* oSetupButton = nullptr;
    ImageCustomButton* oReturnBtn = nullptr;
    QCheckBox* oOpenDriverCB = nullptr;
    ColorBox* oBox1 = nullptr;
    QLabel* oPopupTitle = nullptr;
    QLabel* oSizeTitle = nullptr;
    QLabel* oSize = nullptr;
    QLabel* oResolutionTitle = nullptr;
    QLabel* oResolution = nullptr;
    QPointer<QObject> _target;
    Action _scanAction, _clearAction, _popupAction, _setPrefAction, _openDriverAction;
    std::int32_t _scanViewMode = 0;
    bool mIsODBackUp = false;
};
