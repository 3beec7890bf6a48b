#pragma once

// The category tool bar shown above the category view of the computer panel
// and of the scan panels: edit the user categories, open all groups, close
// all groups, and show every category or only those with pictures. The
// picture-view manager owns it and moves it between panels; the category
// view reads its two modes when it builds its groups. Main thread only.

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>

#include "PicView.h"

class QPushButton;

class MFPIndexToolBar : public QWidget {
    Q_OBJECT

public:
    explicit MFPIndexToolBar(QWidget* parent = nullptr);
    ~MFPIndexToolBar() override;

    // The bar made last that still exists; null when there is none.
    static MFPIndexToolBar* sharedToolBar();

    // Stands in for the user-category editor: 1 when it ended with OK, the
    // index items of the pictures whose category was renamed or deleted into
    // `updateFiles`. Without one the shared editor runs.
    using CategoryEditor = std::function<int(QVariantList* updateFiles)>;
    static void setCategoryEditor(CategoryEditor editor);

    // Inserts the bar into `parent` for the category view `grid`.
    void showToolBar(QWidget* parent, PicView* grid);
    // Takes the bar out of its parent view and keeps it for reuse.
    void hideToolBar();
    bool isShow() const { return _isVisible; }
    PicView* picView() const { return _picView; }
    QWidget* savedSuperView() const { return _SaveSuperView; }
    // True while the bar is a row of its container's layout.
    bool isLaidOut() const;

    // Scan mode hides the edit-categories and view-mode buttons.
    void setScanMode(bool scanMode);
    bool scanMode() const { return _scanMode; }
    void setToolBarAddDeleteBtnEnabled(bool editEnabled, bool closeEnabled, bool openEnabled);
    bool isEditButtonEnabled() const;
    bool isCloseButtonEnabled() const;
    bool isOpenButtonEnabled() const;

    bool isAllCategoryShow() const { return _isAllCategoryShow; }
    bool isAllCategoryOpen() const { return _isAllOpen; }
    // Opens every group without counting a use.
    void forcedCategoryOpen();

    // Button actions; `fromUser` counts the use.
    void addDeleteBtnAction();
    void openCategoryAction(bool fromUser);
    void closeCategoryAction();
    void changeCategoryViewModeAction(bool fromUser);

    QPushButton* addDeleteButton() const { return oAddDeleteBtn; }
    QPushButton* openCategoryButton() const { return oOpenCategoryBtn; }
    QPushButton* closeCategoryButton() const { return oCloseCategoryBtn; }
    QPushButton* changeViewModeButton() const { return oChangeViewModeBtn; }

    // The band's height, and the width its buttons need side by side.
    QSize sizeHint() const override;

signals:
    // The categories were edited and the editor ended with OK:
    // `updateFiles` holds the index items (path and code) of the pictures
    // whose category was renamed or deleted, for the views to refresh.
    void categoriesChanged(const QVariantList& updateFiles);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeRowAboveGrid(QWidget* parent, PicView* grid);
    void setOpenTexts();
    void setViewModeTexts();
    void layOutButtons();

    QPushButton* oAddDeleteBtn = nullptr;
    QPushButton* oOpenCategoryBtn = nullptr;
    QPushButton* oCloseCategoryBtn = nullptr;
    QPushButton* oChangeViewModeBtn = nullptr;
    QPointer<PicView> _picView;
    QPointer<QWidget> _SaveSuperView;
    bool _isVisible = false;
    bool _scanMode = false;
    bool _isAllCategoryShow = false;
    bool _isAllOpen = true;
};
