#pragma once

// The base of the browser's tab-button bars: a view of buttons above or
// beside a tab view whose own tabs are hidden, selecting its panes. The bar
// draws nothing itself; its subviews do. Title colours are colour texts
// ("#000000" at first). The tab view is not owned. Main thread only.

#include "TabView.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ImageCustomButton;

class MFPTabButton : public QWidget {
    Q_OBJECT

public:
    explicit MFPTabButton(QWidget* parent = nullptr);

    // Binds the tab view; a framed one gets the grey frame colour.
    void setTabView(TabView* tabView);
    TabView* tabView() const { return mTabView; }
    // Called by the owner once the bar is placed; subclasses set up here.
    virtual void initTabBtn();
    virtual void tabButtonAct(QObject* sender);
    virtual void setBtnTitleAndTipAtIndex(const std::optional<QString>& title, const std::optional<QString>& tip,
        int index);
    void setEnable(bool enable) { _isEnable = enable; }
    bool isEnable() const { return _isEnable; }
    // The button's title: the text of the message key in the normal title
    // colour, in the bold system font of `size` points unless `size` is 0.
    void setTabButtonTitle(ImageCustomButton* button, const QString& key, float size);
    virtual void selectTabButton(int index);
    int indexOfSelectedTab() const;

protected:
    QPointer<QLabel> mBackGround;
    QPointer<TabView> mTabView;
    bool _isEnable = true;
    QString _normalTitleColorCode = QStringLiteral("#000000");
    QString _pushedTitleColorCode = QStringLiteral("#000000");
    QString _hilitedTitleColorCode = QStringLiteral("#000000");
    QString _dimmedTitleColorCode = QStringLiteral("#000000");
};
