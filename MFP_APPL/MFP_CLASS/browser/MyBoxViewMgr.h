#pragma once

// The My Box tree: the pictures of the My Box folder by date (years, months,
// days) and by category of the image index (the categories, an unclassified
// row and the row that opens the category editor). Choosing a row makes the
// disk panel show those pictures; the grid's current picture selects its
// row without telling the panel again; pictures dropped on a category are
// filed under it. Main thread only.

#include "TreeSelection.h"

#include <QObject>
#include <QStandardItemModel>

#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

class MFPTreeView;

class MyBoxViewMgr : public QObject {
    Q_OBJECT
public:
    explicit MyBoxViewMgr(MFPTreeView* view, QObject* parent = nullptr);
    ~MyBoxViewMgr() override;

    static MyBoxViewMgr* sharedViewMgr();
    // How the application connects the shared tree's signals (Wiring.h).
    static void setWiring(std::function<void(MyBoxViewMgr&)> wiring);

    // A category code's level numbers (first to fourth).
    static std::int32_t levelNumber(std::int32_t code, int level);

    QStandardItemModel& model() { return *mModel; }
    MFPTreeView* view() const { return mView; }
    QStandardItem* topRow() const;
    QStandardItem* dateRoot() const;
    QStandardItem* categoryRoot() const;
    QStandardItem* searchResultRow() const;

    void initContent();
    // Dates written "%Y/%m/%d", in the grid's order; the categories are
    // read from the index again.
    void setContent(const QStringList& dates);
    void addSearchResultRow();
    static bool hasSearchResultPath();

    // Grid requests: refused while the settle delay runs.
    void selectItemAtIDXCategoryID(const QString& code);
    void selectItemAtDate(const QString& year, const QString& month, const QString& day);
    void selectCategoryItem();
    bool selectByPicView() const { return mSelection.selectByPicView(); }

    // Dropping pictures on a row: whether it takes them, and filing them.
    static bool acceptsDropOn(const QVariantMap& row);
    bool changeIndexRequired(const QStringList& paths, const QVariantMap& row);
    // The categories were edited: fills the rows again from the index,
    // keeping the row chosen.
    void categoriesChanged();

signals:
    // The category editor opened from the tree ended with OK (the tree has
    // filled its rows again): `updateFiles` holds the index items of the
    // pictures whose category was renamed or deleted.
    void categoriesEdited(const QVariantList& updateFiles);

private:
    void selectionChanged();
    // The category-edit row: runs the user-category editor; after OK every
    // view refreshes, otherwise the category root is chosen.
    void itemMouseClick();

    MFPTreeView* mView;
    QStandardItemModel* mModel;
    QStringList mDates;
    TreeSelection mSelection;
};
