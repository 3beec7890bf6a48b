#pragma once

// The in-place rename field: laid over a picture's name label, it takes the
// new name (without the extension, which is kept), checks it, renames the
// file and carries the file's index category, and through its owner the
// history entry, to the new path.
//
// Owner's order: make the field with the label's frame in the owner's
// coordinates, set its text and font, select the text, set the path, fit it,
// and connect textDidEndEditing. On that signal call executeNameChange; on
// true read srcPath and dstPath; in every case delete the field. The signal
// comes once per field: on Return, when the text loses the focus (a click
// elsewhere, the window deactivated), on a click outside the field or a
// scroll reported by the browser window, or when an alert took the field off.
//
// Names: not empty, at most 64 UTF-16 units, neither "/" nor ":", not
// beginning with "."; the new name must not be taken. Paths are compared
// exactly, as the file system does; the rename itself never replaces a file.
// Main thread only.

#include <QRect>
#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class MFPNameChangeTextField;

// Posted by the browser window for every mouse-down and scroll while it is
// in rename mode; userInfo carries the event's kind and global position.
inline constexpr char kMFPMouseDownNotification[] = "MFPMouseDownNotification";
inline constexpr char kMFPMouseDownEventTypeKey[] = "MFPEventType";
inline constexpr char kMFPMouseDownGlobalPositionKey[] = "MFPEventGlobalPosition";
// Event kinds of that notification.
inline constexpr int kMFPLeftMouseDown = 1;
inline constexpr int kMFPRightMouseDown = 3;
inline constexpr int kMFPScrollWheel = 22;

class MFPNameChangeField : public QWidget {
    Q_OBJECT

public:
    // The longest name typed, in UTF-16 units.
    static constexpr int kMaxNameLength = 64;

    // `frame` in the coordinates of the parent the owner will give it.
    explicit MFPNameChangeField(const QRect& frame, QWidget* parent = nullptr);
    ~MFPNameChangeField() override;

    void setFont(const QFont& font);
    void selectText();
    void setStringValue(const QString& text);
    QString stringValue() const;
    void setFilePath(const QString& path);
    QString srcPath() const { return mFilePath; }
    // The source's folder, the typed name and the source's extension.
    QString dstPath() const;
    bool isEndEdit() const { return mIsEndEdit; }
    // Resizes the field to its text, inside the parent's visible part.
    void fitTextFieldArea();
    MFPNameChangeTextField* textField() const { return mTextField; }

    bool checkNoInputName() const;
    // The name rules; shows the message of a broken rule.
    bool checkFileName();
    // True when `path` or a folder above it carries the immutable attribute
    // (links are not followed).
    static bool checkLocked(const QString& path);
    // Checks the name and renames the file; true when it has the new name.
    bool executeNameChange();
    // Moves the index category from the old path to the new one.
    bool transferCategory();
    // The owner's history move; called after a successful rename.
    void setHistoryTransfer(std::function<void(const QString& from, const QString& to)> transfer);

    // Takes the field off its parent, then shows the message as an error alert.
    void showAlert(const QString& message, const QString& messageKey);

    // Test hook: called with the new path just before the file is moved.
    static void setBeforeRenameHookForTest(std::function<void(const QString& destination)> hook);

    // Ends editing once; `byClickOrWindow` marks an end not asked by Return.
    void endEditing(bool byClickOrWindow);

signals:
    void textDidEndEditing(MFPNameChangeTextField* field);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void mouseDidClicked(int eventType, const QPointF& globalPosition);

    MFPNameChangeTextField* mTextField = nullptr;
    QString mFilePath;
    bool mIsEndEdit = false;
    bool mEnded = false;
    QRect mDefaultRect;
    std::function<void(const QString&, const QString&)> mHistoryTransfer;
};

// The editable text of the rename field: one paragraph, wrapped to the
// field's width; line breaks typed or pasted are taken out.
class MFPNameChangeTextField : public QTextEdit {
    Q_OBJECT

public:
    explicit MFPNameChangeTextField(MFPNameChangeField* owner);

    // Removes line breaks; the insertion point moves back by the number removed.
    void checkStringWithNotif();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textDidChange();

    MFPNameChangeField* mOwner;
    bool mFiltering = false;
};
