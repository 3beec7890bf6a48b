#pragma once

// The memory-card tree: one top row for the card, then the years, months
// and days of its pictures. Choosing a date makes the card panel jump to
// its pictures; the grid's current picture selects its date without
// telling the panel again. Main thread only.

#include <QObject>
#include <QStandardItemModel>

class MFPTreeView;
class RetrievingView;

class MemCardViewMgr : public QObject {
    Q_OBJECT
public:
    explicit MemCardViewMgr(MFPTreeView* view, QObject* parent = nullptr);
    ~MemCardViewMgr() override;
    static MemCardViewMgr* sharedMemCardViewMgr();

    QStandardItemModel& model() { return *mModel; }
    MFPTreeView* view() const { return mView; }

    void initContent();
    // Dates written "%Y/%m/%d", in the card panel's order.
    void setContent(const QStringList& dates);
    void selectThumbnailItem(const QVariantMap& item);
    void selectItemAtDate(const QString& year, const QString& month, const QString& day);
    // {"year"}, {"year", "month"} or all three for the selected date row.
    QVariantMap selectedItemInfo() const;
    bool selectByPicView() const { return mSelectByPicView; }

    // The cover over the tree while the card panel reads the card.
    void showRetrievingView();
    void hideRetrievingView();
    bool retrievingViewShown() const;

private:
    void selectionChanged();
    int levelOf(const QModelIndex& index) const;

    MFPTreeView* mView;
    QStandardItemModel* mModel;
    RetrievingView* mRetrievingView;
    bool mSelectByPicView = false;
};
