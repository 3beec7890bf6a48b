#pragma once

// The editor's two tabs: a grid of page thumbnails, and a strip of pages
// above the preview of the focused page. The page cells live in the table of
// the tab shown and move to the other table when the tab changes. Every
// selection change goes to the editor window as "MFPSelectImageNotification"
// (userInfo "path" and "numImages", empty without a focused page).
// Main thread only.

#include <QStackedWidget>
#include <QStringList>

#include <cstdint>
#include <memory>

class MFPPDFEditPhotoView;
class QScrollArea;
class WDCImagePage;
class WDCImagePageTableView;

inline constexpr char kPDFEditSelectImage[] = "MFPSelectImageNotification";

class MFPPDFEditTabView : public QStackedWidget {
public:
    explicit MFPPDFEditTabView(QWidget* parent = nullptr);
    ~MFPPDFEditTabView() override;

    void initContents();
    void setFiles(const QStringList& files) { _files = files; }
    const QStringList& files() const { return _files; }
    // The table of the shown tab.
    WDCImagePageTableView* currentPageView() const;
    WDCImagePageTableView* thumbnailPageView() const { return oThumbnailPageView; }
    WDCImagePageTableView* previewPageView() const { return oPreviewPageView; }
    MFPPDFEditPhotoView* photoView() const { return oPhotoView; }
    std::int32_t selectedIndex() const { return _selectedIndex; }

    void selectTabViewItemAtIndex(std::int32_t index);
    void selectPageAtIndex(std::int32_t index);
    void reloadFiles(const QStringList& files);
    QList<std::shared_ptr<WDCImagePage>> selectedPages() const;
    QList<std::shared_ptr<WDCImagePage>> allPages() const;
    void setNeedsRotate(bool right);

    bool canImagesMoveToFirst() const;
    bool canImagesMoveToPrevious() const;
    bool canImagesMoveToNext() const;
    bool canImagesMoveToLast() const;
    void moveImagesToFirst();
    void moveImagesToPrevious();
    void moveImagesToNext();
    void moveImagesToLast();
    bool canSaveSelectedImages() const;
    bool hasSavableImages() const;

    bool setPhotoZoom(bool zoomIn);
    bool isZoomAvailable(bool zoomIn) const;
    void setPhotoFit(bool fit);

    void changedImageSelection(WDCImagePageTableView& table);
    // The thumbnail grid's double click: the window shows the preview.
    void setDoubleClickHandler(std::function<void()> handler) { _doubleClick = std::move(handler); }

private:
    WDCImagePageTableView* tableOfTab(std::int32_t index) const;

    WDCImagePageTableView* oPreviewPageView = nullptr;
    WDCImagePageTableView* oThumbnailPageView = nullptr;
    MFPPDFEditPhotoView* oPhotoView = nullptr;
    QScrollArea* oPhotoScroll = nullptr;
    QStringList _files;
    std::int32_t _selectedIndex = 0;
    std::function<void()> _doubleClick;
};
