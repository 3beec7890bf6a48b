#pragma once

// The page strip under the save-as-PDF dialog: one thumbnail per picture to
// be saved, in the order it will be saved, each labelled with the file name
// or page number it will get. The item array (dataArray) is that order; the
// save job reads it after OK. The user selects a thumbnail, zooms it with a
// double click and drags it to another place.
//
// Two views: the preview view shows only the pictures; the add view (kind 4)
// shows the pages of an existing PDF first, on a grey band, then the
// pictures that will be appended. Thumbnails load lazily, visible cells
// only, one request per strip at a time, on a 0.1 s timer that runs while
// the dialog is up (_loading.cpp); the add view's PDF choice is in _add.cpp.
//
// The controller builds the strip's widgets (previewArea(), laid out by the
// dialog) and reaches back to its dialog for the file kind, the name field,
// the folder and the kind pop-up. MFPSavePreviewController serves the
// save-files dialog of one-click jobs. Main thread only.

#include "mfpSavePDFThumbnailCell.h"

#include "NotificationCenter.h"
#include "ScanCodes.h"
#include "Timer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <tuple>

class PreviewLabelMatrix;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class ThumbnailMatrix;
class mfpSavePDFAddImageMatrix;
class mfpSavePDFDlog;
class mfpSavePDFImageMatrix;
class mfpSavePDFScrollDocumentView;
class mfpSavePDFZoomController;

class mfpSavePDFPreviewController : public QObject {
public:
    // One picture of the strip.
    struct PreviewItem {
        std::int32_t itemID = 0;   // the picture's index in its list (or the job's page)
        bool selected = false;
        std::int32_t rotate = 0;   // save-files preview: quarter turns to apply at OK
    };

    // A thumbnail request: the same three values schedule it and cancel it.
    struct LoadRequest {
        std::int32_t itemNum = 0;
        std::int32_t pageNum = 0;
        std::int32_t columnNum = 0;
        auto key() const { return std::make_tuple(itemNum, pageNum, columnNum); }
    };

    static constexpr qreal kCellWidth = 88;
    static constexpr qreal kLabelWidth = 78;
    static constexpr qreal kLabelSpacing = 10;
    // The strip's visible width: six thumbnails.
    static constexpr int kStripWidth = 520;
    static constexpr int kStripHeight = 130;

    explicit mfpSavePDFPreviewController(mfpSavePDFDlog* dialog);
    ~mfpSavePDFPreviewController() override;

    // The header, the strip and the footer, for the dialog's layout.
    QWidget* previewArea() const { return _previewArea; }

    // ---- Called by the dialog and the save job --------------------------------

    void changeMode(SaveFileKind kind, bool needReloadPreview);
    void setPreviewMatrixText(SaveFileKind kind);
    void checkSubDir();
    void startTimer();
    void stopTimer();
    bool timerRunning() const { return _timer.isActive(); }
    void ending();
    const QList<PreviewItem>& dataArray() const { return _dataArray; }
    // 0 and NO outside the array.
    std::int32_t itemIDFromInfoArray(int index) const;
    bool selectedValueFromInfoArray(int index) const;
    // The chosen PDF while it exists; null otherwise.
    QString sourcePDFPath() const;
    void invalidPDF();
    virtual std::int32_t numberOfCheckedItems() const;

    // ---- Driven by the strip ---------------------------------------------------

    void selectThumbnail();
    void selectAddThumbnail() { }
    virtual void previewImageDoubleAction();
    void addImageDoubleAction();
    void controlTextDidChange();
    void viewBoundsChanged();
    void thumbnailArranged(const Notification& notification);
    void setThumbnailSelectAt(int column);
    void arrangeCellPosition(int oldPosition, int newPosition);

    // ---- Add view ----------------------------------------------------------------

    void open();
    void backToPreviousMode();
    static std::int32_t numberOfPDFPages(const QString& path);
    void initAddView();
    // The add matrices are in the strip.
    bool addViewShown() const;
    bool addHeaderShown() const;
    std::int32_t sourcePDFPages() const { return _sourcePDFPages; }
    bool isInvalidPDF() const { return _invalidPDF; }

    // ---- Thumbnail loading -------------------------------------------------------

    void startPreviewThumbnailLoading();
    void startAddThumbnailLoading();
    void stopPreviewThumbnailLoading();
    void stopAddThumbnailLoading();
    void setWaitingStatusToVisibleCells();
    void firedByTimer();
    void loadPreviewThumbnail(const LoadRequest& request);
    void loadAddThumbnail(const LoadRequest& request);
    void setInvalidPreviewImage(int column);
    virtual QImage getImageThumbnail(std::int32_t item);
    QImage getPDFThumbnail(const QString& path, std::int32_t page);
    bool isRetouchedImage(std::int32_t item) const;
    QRectF trimRatio(std::int32_t item) const;
    int previewThumbnailLoadingCount() const { return _previewThumbnailLoadingCount; }
    int addThumbnailLoadingCount() const { return _addThumbnailLoadingCount; }

    // ---- Rules the strip follows -------------------------------------------------

    // The width of the document view for n pictures after p PDF pages, with
    // `contentWidth` visible and cells `cellWidth` wide; nullopt for n < 1 or p < 0.
    static std::optional<float> documentWidth(int pictures, int pdfPages, float contentWidth, float cellWidth);
    // The size a thumbnail of `image` gets in a picture area of `frame`.
    static QSize fittedSize(const QSize& image, const QSizeF& frame);
    // The names the pictures would get as base names in `folder`: the name
    // itself when free, then name_0001 and on; a name is taken when a .pdf,
    // .jpg, .tif or .pct file of it is there.
    static QStringList sequentialNames(const QString& folder, const QString& name, int count);

    // ---- The strip's widgets, for the dialog and tests ----------------------------

    mfpSavePDFImageMatrix* previewImageMatrix() const { return _previewImageMatrix; }
    PreviewLabelMatrix* previewTextMatrix() const { return _previewTextMatrix; }
    mfpSavePDFAddImageMatrix* addImageMatrix() const { return _addImageMatrix; }
    PreviewLabelMatrix* addTextMatrix() const { return _addTextMatrix; }
    mfpSavePDFScrollDocumentView* documentView() const { return _previewScrollDocumentView; }
    QScrollArea* scrollView() const { return _previewScrollView; }
    mfpSavePDFZoomController* zoomController() const { return _zoomController.get(); }
    QString footerText() const;
    QString headerText() const;
    // The visible width of the strip.
    float contentWidth() const;

protected:
    // The subclass brings its own page matrix, zoom window and notification.
    mfpSavePDFPreviewController(mfpSavePDFDlog* dialog, std::unique_ptr<mfpSavePDFImageMatrix> imageMatrix,
                                std::unique_ptr<mfpSavePDFZoomController> zoom, const QString& arrangedName);
    void awakeFromNib(std::unique_ptr<mfpSavePDFImageMatrix> imageMatrix,
                      std::unique_ptr<mfpSavePDFZoomController> zoom, const QString& arrangedName);
    virtual bool isPreviewKind(SaveFileKind kind) const;
    virtual bool hasFileNamePreview(SaveFileKind kind) const;
    // Whether the file name is remembered at a mode change from `previousKind`.
    virtual bool remembersFileName(SaveFileKind previousKind) const;
    virtual void modeChangeForKind(SaveFileKind kind);
    virtual void beforeInitPreviewView() { }
    virtual void setupDataArray();
    // Whether the zoom window is titled with the label for `kind`.
    virtual bool zoomTitledForKind(SaveFileKind kind) const;

    void initPreviewView();
    void resizeDocumentView(int pictures, int pdfPages);
    void setPreviewMatrixTextSequential();
    void scrollToX(qreal x);
    void setHeaderTexts(const QString& header, const QString& footer);
    QImage fitted(const QImage& image, const QSizeF& frame) const;
    void showZoom(const QImage& image, int column, const PreviewLabelMatrix* labels, bool titled);

    mfpSavePDFDlog* savePDFDelegate = nullptr;
    QList<PreviewItem> _dataArray;
    int _lastMenuItem = -1;
    QString _multiFileName;
    bool _hasMultiFileName = false;
    std::int32_t _checkedItems = 0;

private:
    using RequestKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    void scheduleRequest(ThumbnailMatrix* matrix, int column, bool addStrip);
    void cancelRequests(ThumbnailMatrix* matrix, std::map<RequestKey, TimerHandle>& requests);
    void markVisibleCells(ThumbnailMatrix* matrix);
    void showNormalHeader(bool normal);
    void showAddMatrices(bool show);

    QWidget* _previewArea = nullptr;
    QWidget* previewHeaderView = nullptr;
    QWidget* normalHeaderView = nullptr;
    QWidget* addHeaderView = nullptr;
    QLabel* normalHeaderTextField = nullptr;
    QLabel* addHeaderTextField = nullptr;
    QLabel* sourcePDFTitleTextField = nullptr;
    QLabel* sourcePDFPathTextField = nullptr;
    QPushButton* sourcePDFOpenButton = nullptr;
    QScrollArea* _previewScrollView = nullptr;
    mfpSavePDFScrollDocumentView* _previewScrollDocumentView = nullptr;
    mfpSavePDFImageMatrix* _previewImageMatrix = nullptr;
    PreviewLabelMatrix* _previewTextMatrix = nullptr;
    mfpSavePDFAddImageMatrix* _addImageMatrix = nullptr;
    PreviewLabelMatrix* _addTextMatrix = nullptr;
    QLabel* previewFooterTextField = nullptr;
    std::unique_ptr<mfpSavePDFZoomController> _zoomController;

    TimerHandle _timer;
    QPointF _textMatrixBaseOrigin;
    QString _sourcePDFPath;
    std::int32_t _sourcePDFPages = 0;
    bool _invalidPDF = false;
    int _previewThumbnailLoadingCount = 0;
    int _addThumbnailLoadingCount = 0;
    bool _isPreviewThumbnailLoadCanceling = false;
    bool _isAddThumbnailLoadCanceling = false;
    // The delayed loads scheduled and not run yet, per strip, by request.
    std::map<RequestKey, TimerHandle> _previewRequests;
    std::map<RequestKey, TimerHandle> _addRequests;
};
