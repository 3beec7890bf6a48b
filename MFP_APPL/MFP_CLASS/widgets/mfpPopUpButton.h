#pragma once

// A pop-up menu whose items carry an integer tag (the sort pop-ups of the
// panels), with the classic controls' hide and show: it leaves its view on
// mHide and goes back on top on mShow; the view is remembered at the first
// mHide. Main thread only.

#include "ClassicHideShow.h"

#include <QComboBox>

#include <cstdint>

class mfpPopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit mfpPopUpButton(QWidget* parent = nullptr);

    void addItemWithTitle(const QString& title, std::int32_t tag);
    void addItemWithTag(const QString& title, std::int32_t tag) { addItemWithTitle(title, tag); }
    // Selects the first item with the tag; false (selection unchanged) when none has it.
    bool selectItemWithTag(std::int32_t tag);
    // The tag of the selected item; -1 when none is selected.
    std::int32_t tagOfSelectedItem() const;

    void mHide() { mHideShow.mHide(); }
    void mShow() { mHideShow.mShow(); }
    bool mIsVisible() const { return mHideShow.mIsVisible(); }

    // Opens the list at least as wide as its widest item, whatever the
    // button's own width, so no item is shortened.
    void showPopup() override;
    // The list width that shows every item whole.
    int listWidthForItems() const;

    // With `fits`, the closed pop-up draws its text in a font made smaller,
    // as far as needed, for its longest item to fit between the icon and the
    // arrow; the list and the size hint keep the widget's own font. For a
    // pop-up whose width its panel fixes.
    void setFitsLongestItem(bool fits);
    // The font the closed pop-up draws its text in.
    QFont labelFont() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ClassicHideShow mHideShow { this, false, false };
    bool mFitsLongestItem = false;
};
