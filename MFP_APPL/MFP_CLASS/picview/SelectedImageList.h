#pragma once

// The browser window's selected-image lists: the pictures the user collected
// for a task, one list per side (0 scanner, 1 memory card, 2 computer), each
// with its items in order, their records (checked copies, held in the list's
// own picture list), the highlighted item and the insertion point of the
// next items. Every question and change goes to the current list.
//
// The browser controller owns one per window; the application delegate
// hands it to the areas below the browser (setCurrent), which read and
// change it directly. Whoever shows a count, a Clear button or the strip
// follows `changed`, so every route that changes a list updates them.
// Until a model is wired, current() is an inert one: empty, and every
// change does nothing. Main thread only.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class PicView;
class Rosterkeep;
class mfpPicView;
struct PicData;

// One item of a selected-image list: the picture's path, its thumbnail
// (null until loaded) and its tooltip.
struct ImageFile {
    QString path;
    QImage thumb;
    QSize size;
    QString tips;
    std::int32_t pdfType = 0; // 0 not a PDF, 1 one page, 2 several pages

    // A thumbnail whose larger side exceeds 128 is scaled down to 128,
    // keeping its proportions.
    void setThumb(const QImage& image);
    // The tooltip; without one, the picture's size in pixels.
    QString tooltip() const;
};

class SelectedImageList final : public QObject {
    Q_OBJECT
public:
    explicit SelectedImageList(QObject* parent = nullptr);
    ~SelectedImageList() override;

    // The wired model, or the inert one.
    static SelectedImageList& current();
    // Wires `model` (not owned; followed until it goes); nullptr unwires.
    static void setCurrent(SelectedImageList* model);

    bool isInert() const { return mInert; }

    // Which list is current: 0 scanner, 1 memory card, 2 computer. Other
    // values are refused.
    std::int32_t mode() const { return mMode; }
    void setMode(std::int32_t mode);

    // ---- The current list -----------------------------------------------

    // Its picture view and records; the list's own hidden view (made once a
    // QApplication exists) unless another view was set. nullptr without.
    PicView* picView();
    // nullptr goes back to the list's own view.
    void setPicView(PicView* view);
    Rosterkeep* rosterkeep();

    // The items, in display order; record i of the list describes item i.
    const QList<ImageFile>& images() const;
    qint64 imageCount() const { return images().size(); }
    qint64 indexAtPath(const QString& path) const;
    bool hasImage(const QString& path) const { return indexAtPath(path) >= 0; }
    // The index of the item's record in the list's records; -1 when none
    // has its path.
    qint64 picNum(const ImageFile& item);

    qint64 hilitedIndex() const;
    // -1 for none; an index outside the list counts as none.
    void setHilitedIndex(qint64 index);
    // The highlighted item's path; null when none is highlighted.
    QString selectedImagePath() const;
    // Removes the highlighted item.
    void removeSelectedImages();

    // A picture ticked in a grid or a panel: listed (unless it is already)
    // with its thumbnail and tooltip from the record, at the insertion point
    // or the end. The highlight goes. Emits pictureAdded for a new item.
    void addImage(const PicData& record);
    // Where a listed file's tooltip comes from: its size read from the
    // file's header, or the grid's tooltip of the file.
    enum class FileTips { Header, Grid };
    // A file written or dropped outside a grid, with its thumbnail (null:
    // loaded later) and PDF kind, unless it is listed. The highlight goes.
    void addFile(const QString& path, const QImage& image, std::int32_t pdfType, FileTips tips,
        mfpPicView* grid = nullptr);
    // Adds the item and its record at the insertion point (which then moves
    // behind them), or at the end without one.
    void addImageFile(const ImageFile& item, const PicData& record);
    // Moves item `from` with its record to `to`.
    void moveImage(qint64 from, qint64 to);
    void removeImageFile(const QString& path);
    void removeAllImages();
    // Removes the items whose files have gone, with their records.
    void validateAllImages();
    void setImagePath(qint64 index, const QString& path);
    void setImageTips(qint64 index, const QString& tips);
    // Overwrites the record listed under `path` with a checked copy of `record`.
    void updatePicData(const QString& path, const PicData& record);
    // A renamed or moved file: its item takes the new path and the record's
    // tooltip, its record a copy of `record`.
    void renameImage(const QString& path, const QString& dstPath, const PicData& record);
    // A folder renamed or moved: the items and records under `oldFolder`
    // follow it to `newFolder`.
    void updatePathsFrom(const QString& oldFolder, const QString& newFolder);
    // The grid's picture for a listed path: the item's thumbnail, its size
    // as tooltip when it has none, and for a PDF file not yet marked, its
    // kind by its page count. False when the path is not listed.
    bool updateImageFile(const QString& path, const QImage& image);
    // The item at `index` with its thumbnail loaded later: only the item
    // changes, its path stays.
    void setImageItem(qint64 index, const ImageFile& item);

    // The insertion point of the next items; -1 appends. A point beyond the
    // items is the end.
    void setDropDest(qint64 index, bool drawIndication);
    qint64 dropDest() const;
    bool drawsDestIndication() const;

    // While several items are added in one go, the strip leaves its
    // tooltips until the last one is in.
    void setSelectingMultiImage(bool on);
    bool isSelectingMultiImage() const { return mSelectingMultiImage; }

signals:
    // The current list, its items, their count or the highlight changed.
    void changed();
    // A picture ticked in a grid or a panel became a new item.
    void pictureAdded(const QString& path);

private:
    struct List;
    // The inert model of current().
    struct InertTag { };
    explicit SelectedImageList(InertTag);

    List& currentList();
    const List& currentList() const;
    // Makes the list's own picture list once a QApplication exists.
    void makeOwnList(List& list);
    void releaseOwnLists();
    static void releaseAllOwnLists();

    std::array<std::unique_ptr<List>, 3> mLists;
    std::int32_t mMode = 0;
    bool mSelectingMultiImage = false;
    bool mInert = false;
};
