#pragma once

// Fails the running test when a widget shows a text key ("IDS_...") where
// its text belongs: a key that never went through the string lookup, or one
// the tables lack (the lookup then hands back the key itself). The test main
// installs one on the application, so every widget that any test builds is
// looked at when it is shown, painted, retitled or given a tooltip. Each
// text is reported once per test. Main thread only.

#include <QObject>
#include <QSet>
#include <QStringList>

class QWidget;

class ShownKeyWatch : public QObject {
public:
    // The texts of `widget` alone (not its children) that hold a key: its
    // window title, tooltip, label, button, group and tab titles, combo box
    // items, line-edit text and placeholder, menu items, and the first rows
    // of an item view.
    static QStringList keysShownBy(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check(const QWidget& widget);
    QSet<QString> mReported;
};
