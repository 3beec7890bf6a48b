#pragma once

// The white cover with "retrieving" text laid over a tree while its panel
// collects the picture dates. It is a child of the tree it covers and keeps
// to the tree's size, less an inset on every side; the tree's rows are not
// drawn while it is shown. Main thread only.

#include <QLabel>
#include <QPointer>

class RetrievingView : public QLabel {
    Q_OBJECT
public:
    RetrievingView(QWidget* covered, int inset);

    // Lays the cover over the tree; a second call changes nothing.
    void showOver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fit();

    int mInset;
    // The covered tree's viewport, where its rows are drawn.
    QPointer<QWidget> mRows;
};
