#pragma once

// The print dialog: the strip of pictures with check boxes and the buttons
// page setup (tag 1), print settings (2), save (11), print (12) and close
// (13). Photo mode has no Save button; document mode (a one-click print
// job) saves the job's pictures through the job and asks before closing on
// pictures not yet saved. Made and owned by MFPPrintManager; shown over its
// parent, whose input it blocks while it is up. Closing ends only the
// dialog's own modal loop, never another one. Main thread only.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <cstdint>

class MFPPrintImageListView;
class MFPPrintManager;
class QPushButton;
class QScrollArea;

class MFPPrintDialog : public QDialog {
    Q_OBJECT

public:
    enum Tag { PageSetup = 1, PrintSettings = 2, Save = 11, Print = 12, End = 13 };

    explicit MFPPrintDialog(MFPPrintManager& manager);
    ~MFPPrintDialog() override;

    // The dialog once the print manager has made it, else nullptr.
    static MFPPrintDialog* sharedDialog();

    void openPanelWithFiles(const QStringList& files, bool photo, QWidget* parent);
    void buttonAction(int tag);
    void pageSettingAction();
    void printSettingAction();
    void printAction();
    void saveAction();
    // Hides the dialog and lets its parent go, without asking.
    void closePanel();
    void imageSelectChenged();
    void setSavedImage();
    void redrawThumbnail();

    MFPPrintImageListView& listView() const { return *oListView; }
    QPushButton* button(int tag) const;
    bool hasNoSaveImage() const { return _hasNoSaveImage; }
    bool saveButtonInPanel() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The confirmation and the job's end shared by the close button and the
    // title bar; false when the user keeps the dialog.
    bool mayClose();

    MFPPrintManager& _manager;
    QScrollArea* _scroll = nullptr;
    MFPPrintImageListView* oListView = nullptr;
    QPushButton* oPaperSettingButton = nullptr;
    QPushButton* oPrintSettingButton = nullptr;
    QPushButton* oSaveButton = nullptr;
    QPushButton* oPrintButton = nullptr;
    QPushButton* oEndButton = nullptr;
    QPointer<QWidget> _parentWindow;
    bool _hasNoSaveImage = false;
    bool _closing = false;
};
