#pragma once

// A keyword field of the search panel, or the easy-search field of the disk
// panel: it keeps at most keywordLimit() characters (beeping when it cuts)
// and turns the Return key into a search request once the edit has ended:
// kMFPDoDetailSearchNoification for a detailed-search field, else
// kMFPDoEasySearchNotification, each with the field as object. Main thread
// only.

#include <QLineEdit>

// Object: the field (as a const QWidget*).
inline constexpr const char* kMFPDoEasySearchNotification = "MFPDoEasySearchNotification";
inline constexpr const char* kMFPDoDetailSearchNoification = "MFPDoDetailSearchNoification";

class MFPSearchTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit MFPSearchTextField(QWidget* parent = nullptr);
    ~MFPSearchTextField() override;

    // The field made last.
    static MFPSearchTextField* sharedSearchTextField();

    static constexpr int kDefaultLimit = 255;

    void setDetailSearch(bool detail) { _isDetailSearch = detail; }
    bool isDetailSearch() const { return _isDetailSearch; }
    void setCustomKeywordLimit(int limit) { _keyword_limit = limit; }
    int keywordLimit() const { return _keyword_limit; }
    void setBlockEnter(bool block) { _isEnterBlock = block; }
    bool isEditing() const { return _isEditText; }

    // The text cut to the limit (one beep when cut).
    void checkString();
    // Checks the text first (it may still hold an unchecked paste).
    void setEnabled(bool enabled);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textChanged();
    void endEditing();

    int _keyword_limit = kDefaultLimit;
    bool _isEditText = false;
    bool _isDetailSearch = false;
    bool _isEnterBlock = false;
    bool _returnPressed = false;
};
