#pragma once

// The PDF page editor: a floating window in which the pages of chosen
// pictures and PDFs are reviewed, turned, reordered, added and deleted, the
// last change undone, and the result saved as new PDFs (one per page, or one
// of all pages). It holds at most 99 pages. The main menu stays disabled
// while it is open. Saving names the files on a worker thread ("pdf-save")
// and writes each one on the main thread; the sources are only read.
// Main thread only, except the save worker.

#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class MFPPDFEditTabView;
class QAbstractButton;
class QLabel;
class WDCImagePage;

class MFPPDFEditWindow : public QWidget {
public:
    // The editor holds fewer pages than this.
    static constexpr std::int32_t kPageLimit = 100;
    static constexpr int kMaxPictureSide = 10'500;

    enum class Button {
        LeftTurn,
        RightTurn,
        ZoomIn,
        ZoomOut,
        Thumbnails,
        Preview,
        Fit,
        First,
        Previous,
        Next,
        Last,
        Delete,
        Add,
        Undo,
        Reset,
        SaveSelected,
        SaveAll,
        End,
    };

    static MFPPDFEditWindow& sharedPDFEditWindow();
    // The editor when one was made; nullptr otherwise.
    static MFPPDFEditWindow* existingPDFEditWindow();
    // Whether the editor is on screen; asking makes no editor.
    static bool isEditorVisible();
    static void setSharedForTest(std::unique_ptr<MFPPDFEditWindow> window);
    // Deletes the editor (the core's quit, while Qt still runs).
    static void releaseShared() { setSharedForTest(nullptr); }
    // The files the Add button's open panel gives, in tests.
    static void setOpenPanelForTest(std::function<QStringList()> panel);
    // Called on the main thread after each PDF of a save was written, with
    // its number from 0 (tests press Break there).
    static void setAfterWriteForTest(std::function<void(int file)> afterWrite);
    // Called on the main thread with the name chosen for a PDF just before
    // it is written (tests take the name meanwhile).
    static void setBeforeWriteForTest(std::function<void(const QString& path)> beforeWrite);

    explicit MFPPDFEditWindow(QWidget* parent = nullptr);
    ~MFPPDFEditWindow() override;

    // Opens the editor on `files` (pictures and PDFs).
    void openWindowWithFiles(const QStringList& files);
    void initContents();
    // Checks files about to be added; shows the first failure's alert.
    bool checkFiles(const QStringList& files);
    // Whether the pages stay below the limit (with the editor's pages unless
    // `withOpen`). A PDF whose pages cannot be counted fails.
    bool checkValidPageNum(const QStringList& files, bool withOpen) const;
    // Pages of a file: 1 for a picture, the page count of a PDF, -1 when a
    // PDF cannot be read.
    static std::int32_t pagesOfFile(const QString& path);

    void buttonAction(Button button);
    QAbstractButton* button(Button button) const;
    void thumbnailButtonPressed(bool force);
    void previewButtonPressed(bool force);
    void fitButtonPressed(bool apply);
    void setViewMode(std::int32_t mode);
    // The close prompt; true when the window may close.
    bool windowShouldClose();
    void closeAfterSave();

    MFPPDFEditTabView* tabView() const { return oTabView; }
    const QStringList& filesWhenOpen() const { return _filesWhenOpen; }
    bool needsToSave() const { return _needsToSave; }
    bool isFitImage() const { return _isFitImage; }
    QString pathFieldText() const;

    // The save road.
    bool saveAsPDF(const QList<std::shared_ptr<WDCImagePage>>& pages, bool saveAll, std::function<void()> didEnd);
    // A free PDF name for `base` (folder and name, no extension); numbered
    // "_0001", "_00000001", "_000000000001" when `sequence` or when
    // base.pdf is taken.
    static QString makeSequenceFilename(const QString& base, bool sequence);
    bool isSaving() const { return _saveThread.joinable(); }
    // Lets a running save stop after its current file and waits for it,
    // serving its main-thread steps meanwhile.
    void stopSaving();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct SaveJob;
    struct SaveResult;
    void buildContents();
    void changedImageSelection(const QVariantMap& info, bool hasInfo);
    void undoResetNotified(bool stored);
    void didUndoNotified();
    void enableZoomButtons();
    void savePDFThread(std::shared_ptr<SaveJob> job);
    // `unreadable`: the damaged page's file after kPdfCantReadErr.
    std::int32_t writePDF(const SaveJob& job, const QList<int>& indexes, QString* path, QString* unreadable);
    // The failure's real cause: a damaged page names its file, any other
    // the folder written into.
    void runAlertDialog(std::int32_t status, const QString& path, const QString& unreadable);
    void savingProgressSheet_Start(qint64 steps);
    void savingProgressSheet_End();
    void imageButtonEnable(bool enable);
    void savePDFEnd(const QList<SaveResult>& results, bool cancelled);
    void announceSavedPdf(const QString& savePath, const QList<std::shared_ptr<WDCImagePage>>& sources);

    QWidget* oControlView = nullptr;
    QLabel* oCtrlBtnAreaTitle = nullptr;
    QLabel* oPathFld = nullptr;
    QLabel* oNumItemsFld = nullptr;
    MFPPDFEditTabView* oTabView = nullptr;
    QList<QAbstractButton*> _buttons;

    QStringList _filesWhenOpen;
    bool _displayedProgress = false;
    std::atomic<bool> _bSaveCancel { false };
    bool _isFitImage = true;
    bool _needsToSave = false;
    std::function<void()> _didEndToSavePDF;
    QString _shownPath;
    // The pages being saved, held on the main thread until the save ends.
    QList<std::shared_ptr<WDCImagePage>> _savingPages;
    std::thread _saveThread;
    std::atomic<bool> _saveThreadDone { true };
};
