/*
 * Lets the user edit a file name in place and renames the file on disk. The text child filters
 * each change and has the outer field refit itself, while Return, lost focus and reported clicks
 * or scrolls all lead to endEditing, which emits a single signal. The owner answers it with
 * executeNameChange, which checks the name, then the locks and rights, renames, and moves the
 * index category and history. The stored source path and the current text together give the
 * destination, so both must stay unchanged until the owner has read them.
 */
#include "MFPNameChangeField.h"

#include "FileOps.h"
#include "LocalizedString.h"
#include "NotificationCenter.h"
#include "ShelfwrightWrapper.h"
#include "mfpAlert.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Source and destination both pass through here, so the exact comparison between them is not upset
// by spelling: "e" followed by a combining acute accent becomes the single character "é".
QString precomposed(const QString& path)
{
    return path.normalized(QString::NormalizationForm_C);
}

QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Something, a link included, stands at `path`, or nothing does: asked by
// the bytes of the name, which need not be UTF-8. A folder we may not search
// tells neither; that is answered by the rights check.
bool anyItemAt(const QString& path)
{
    struct stat info {};
    return ::lstat(FileOps::nativePath(path).constData(), &info) == 0;
}

bool nothingAt(const QString& path)
{
    struct stat info {};
    // ENOTDIR also proves absence: a part of the path that should be a folder is something else.
    // Other errors, such as EACCES, give false.
    return ::lstat(FileOps::nativePath(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The immutable attribute of one item, read without following a final link.
bool isImmutable(const QByteArray& path)
{
    // O_NONBLOCK keeps the open from waiting on a named pipe, and O_NOFOLLOW makes it fail on a
    // link. What cannot be opened counts as not immutable.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    // File systems without these attributes fail the ioctl, which also counts as not immutable.
    return read && (flags & FS_IMMUTABLE_FL) != 0;
}

std::function<void(const QString&)>& beforeRenameHook()
{
    // One hook for all fields, empty until a test sets it.
    static std::function<void(const QString&)> hook;
    return hook;
}

bool isLineBreak(QChar c)
{
    return c == QChar(0x000A) || c == QChar(0x000D) || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

MFPNameChangeField::MFPNameChangeField(const QRect& frame, QWidget* parent)
    : QWidget(parent), mDefaultRect(frame)
{
    setObjectName(QStringLiteral("MFPNameChangeField"));
    setGeometry(frame);
    mTextField = new MFPNameChangeTextField(this);
    mTextField->setGeometry(0, 0, frame.width(), frame.height());
    setFocusProxy(mTextField);
    NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(kMFPMouseDownNotification), nullptr,
        [this](const Notification& notification) {
            // A notification without the type key gives 0, which mouseDidClicked ignores.
            mouseDidClicked(notification.userInfo.value(QString::fromLatin1(kMFPMouseDownEventTypeKey)).toInt(),
                notification.userInfo.value(QString::fromLatin1(kMFPMouseDownGlobalPositionKey)).toPointF());
        });
}

MFPNameChangeField::~MFPNameChangeField()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MFPNameChangeField::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}

void MFPNameChangeField::setFont(const QFont& font)
{
    QWidget::setFont(font);
    mTextField->setFont(font);
    // fitTextFieldArea takes its height from the document, so the document must have the same
    // font.
    mTextField->document()->setDefaultFont(font);
}

void MFPNameChangeField::selectText()
{
    mTextField->setFocus(Qt::OtherFocusReason);
    mTextField->selectAll();
}

void MFPNameChangeField::setStringValue(const QString& text)
{
    mTextField->setPlainText(text);
    fitTextFieldArea();
}

QString MFPNameChangeField::stringValue() const
{
    return mTextField->toPlainText();
}

void MFPNameChangeField::setFilePath(const QString& path)
{
    mFilePath = precomposed(path);
}

// Only the part after the last dot counts as the extension: for "/a/photo.tar.gz" and the typed
// name "new" the result is "/a/new.gz".
QString MFPNameChangeField::dstPath() const
{
    const QFileInfo source(mFilePath);
    const QString extension = source.suffix();
    QString path = source.path() + QLatin1Char('/') + stringValue();
    if (!extension.isEmpty())
        path += QLatin1Char('.') + extension;
    return precomposed(path);
}

void MFPNameChangeField::fitTextFieldArea()
{
    // Each fit starts from the label's original frame, not from the present geometry, so repeated
    // fits do not drift and the field shrinks again when text is deleted.
    const QRect d = mDefaultRect;
    QTextDocument* document = mTextField->document();
    // The width comes first, since the wrapping and with it the height depend on it.
    document->setTextWidth(d.width());
    int height = int(std::ceil(document->size().height()));
    QRect visible;
    if (const QWidget* superview = parentWidget()) {
        visible = superview->visibleRegion().boundingRect();
        // A parent that is not on screen has no visible region; its whole rectangle stands in.
        if (visible.isEmpty())
            visible = superview->rect();
        height = std::min(height, visible.height());
    }
    mTextField->setGeometry(0, 0, d.width(), height);
    // The field grows downwards from its top edge and stays inside the visible part.
    int top = d.top();
    if (!visible.isEmpty()) {
        // QRect's bottom() is the last row inside, hence the + 1. With a visible part of rows 0 to
        // 119, a label top of 100 and a text height of 36, 136 exceeds 120 and the top moves up to
        // 84.
        if (top + height > visible.bottom() + 1)
            top = visible.bottom() + 1 - height;
        if (top < visible.top())
            top = visible.top();
    }
    setGeometry(d.left(), top, d.width(), height);
}

bool MFPNameChangeField::checkNoInputName() const
{
    return !stringValue().isEmpty();
}

// An unchanged name passes as valid; executeNameChange tests for it again. An empty name fails
// without a message, while the other broken rules go through showAlert, which takes the field off
// its parent.
bool MFPNameChangeField::checkFileName()
{
    const QString name = stringValue();
    if (name.isEmpty())
        return false;
    if (name.size() > kMaxNameLength) {
        showAlert(LocalizedString(QStringLiteral("IDS_ERROR9_MSG_8")).arg(kMaxNameLength),
            QStringLiteral("IDS_ERROR9_MSG_8"));
        return false;
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.'))) {
        showAlert(LocalizedString(QStringLiteral("IDS_ERROR4_MSG_11")), QStringLiteral("IDS_ERROR4_MSG_11"));
        return false;
    }
    const QString destination = dstPath();
    // Exact: on this system "Photo.jpg" and "photo.jpg" are two names.
    if (mFilePath == destination)
        return true;
    // The unchanged name has to be let through before this test, or the file would count as its
    // own obstacle.
    if (anyItemAt(destination)) {
        showAlert(LocalizedString(QStringLiteral("IDS_TESRX_MSG_110")).arg(lastComponent(mFilePath)),
            QStringLiteral("IDS_TESRX_MSG_110"));
        return false;
    }
    return true;
}

bool MFPNameChangeField::checkLocked(const QString& path)
{
    // Starts from an absolute path so that the walk upwards ends at the root: for "/a/b" it tests
    // "/a/b", "/a" and "/".
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        if (isImmutable(FileOps::nativePath(current)))
            return true;
        if (current == QLatin1String("/") || current.isEmpty())
            return false;
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return false;
        current = parent;
    }
}

// The order of the checks decides which message appears, and the first failure ends the attempt.
// False also covers an unchanged name, where no message is shown, so the owner must not take false
// to mean that an alert appeared.
bool MFPNameChangeField::executeNameChange()
{
    const auto fail = [this](const char* key, const QString& argument = QString()) {
        const QString text = LocalizedString(QString::fromLatin1(key));
        // The default argument is a null string, so only messages given a name have a placeholder
        // filled.
        showAlert(argument.isNull() ? text : text.arg(argument), QString::fromLatin1(key));
        return false;
    };
    if (mFilePath.isEmpty())
        return fail("IDS_TESRX_MSG_121");
    if (!checkFileName())
        return false;
    const QString destination = dstPath();
    if (mFilePath == destination)
        return false; // nothing to do
    const QString folder = QFileInfo(mFilePath).path();
    if (checkLocked(folder))
        return fail("IDS_TESRX_MSG_121");
    if (nothingAt(mFilePath))
        return fail("IDS_TESRX_MSG_121");
    const QString oldName = lastComponent(mFilePath);
    // Renaming needs the right to write into and search the folder, for
    // this user with all of its groups; the file's own write bit plays no part.
    if (isImmutable(FileOps::nativePath(mFilePath))
        || ::faccessat(AT_FDCWD, FileOps::nativePath(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return fail("IDS_TESRX_MSG_122", oldName);
    if (beforeRenameHook())
        beforeRenameHook()(destination);
    // Another process may have taken the name since checkFileName looked, so the rename itself has
    // to refuse an existing target; that case gets the same message as the earlier check.
    const StatusCode status = FileOps::renameNoReplace(mFilePath, destination);
    if (status == kDupFNErr)
        return fail("IDS_TESRX_MSG_110", oldName);
    if (status != kNoErr)
        return fail("IDS_TESRX_MSG_121");
    // Done only after the rename succeeded. mFilePath keeps the old path, which transferCategory,
    // the history move and the owner's srcPath still need.
    transferCategory();
    if (mHistoryTransfer)
        mHistoryTransfer(mFilePath, destination);
    return true;
}

bool MFPNameChangeField::transferCategory()
{
    ShelfwrightWrapper& index = ShelfwrightWrapper::sharedShelfwrightWrapper();
    // Stays unclassified if the search writes no category. The new path receives the category
    // before the old path is reset.
    IndexCode category = kUnclassifiedIndex;
    index.easySearchImage(mFilePath, &category);
    index.easyChangeImage(dstPath(), category);
    index.easyChangeImage(mFilePath, kUnclassifiedIndex);
    return true;
}

void MFPNameChangeField::setHistoryTransfer(std::function<void(const QString&, const QString&)> transfer)
{
    mHistoryTransfer = std::move(transfer);
}

void MFPNameChangeField::setBeforeRenameHookForTest(std::function<void(const QString&)> hook)
{
    beforeRenameHook() = std::move(hook);
}

void MFPNameChangeField::showAlert(const QString& message, const QString& messageKey)
{
    // Detaching means the former parent no longer deletes the field, so that stays the owner's
    // task. A second message finds no parent and goes straight to the alert.
    if (parentWidget()) {
        hide();
        setParent(nullptr);
    }
    mfp_Alert_StdOkAlert_Filled(0, messageKey, message, nullptr);
}

void MFPNameChangeField::endEditing(bool byClickOrWindow)
{
    if (mEnded)
        return;
    // Set before the signal: an alert raised while the owner handles it hides the field, and the
    // focus lost by that can lead back here.
    mEnded = true;
    if (byClickOrWindow)
        mIsEndEdit = true;
    emit textDidEndEditing(mTextField);
}

void MFPNameChangeField::mouseDidClicked(int eventType, const QPointF& globalPosition)
{
    // A scroll ends editing even over the field itself, while clicks get the position test below.
    if (eventType != kMFPLeftMouseDown && eventType != kMFPRightMouseDown && eventType != kMFPScrollWheel)
        return;
    // A click into the field's own text goes on editing.
    if (eventType != kMFPScrollWheel && isVisible() && rect().contains(mapFromGlobal(globalPosition).toPoint()))
        return;
    endEditing(true);
}

MFPNameChangeTextField::MFPNameChangeTextField(MFPNameChangeField* owner) : QTextEdit(owner), mOwner(owner)
{
    setObjectName(QStringLiteral("MFPNameChangeTextField"));
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab therefore never enters the name; it moves the focus on, which ends the editing.
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    connect(this, &QTextEdit::textChanged, this, [this] { textDidChange(); });
}

void MFPNameChangeTextField::textDidChange()
{
    // setPlainText inside the filter emits textChanged again; the flag stops that inner round, and
    // the outer one does the fitting.
    if (mFiltering)
        return;
    checkStringWithNotif();
    mOwner->fitTextFieldArea();
}

void MFPNameChangeTextField::checkStringWithNotif()
{
    const QString text = toPlainText();
    QString filtered;
    filtered.reserve(text.size());
    for (QChar c : text) {
        if (!isLineBreak(c))
            filtered.append(c);
    }
    // toPlainText gives a break between paragraphs as "\n": a single block
    // holds the typed text unless a break came in.
    if (filtered.size() == text.size() && document()->blockCount() == 1)
        return;
    const qsizetype removed = text.size() - filtered.size();
    const qsizetype position = textCursor().position();
    // Pasting "c", a break and "d" after "ab" leaves the cursor at 5; one character is removed, so
    // it goes to 4, the end of "abcd". A result outside the text falls back to the end.
    qsizetype start = position - removed;
    if (start < 0 || start > filtered.size())
        start = filtered.size();
    mFiltering = true;
    setPlainText(filtered);
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(start));
    setTextCursor(cursor);
    mFiltering = false;
}

void MFPNameChangeTextField::keyPressEvent(QKeyEvent* event)
{
    // Return and the keypad's Enter are not passed on, so they insert no paragraph.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        mOwner->endEditing(false);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void MFPNameChangeTextField::focusOutEvent(QFocusEvent* event)
{
    // The base class goes first, because endEditing signals the owner, whose part is to delete the
    // field.
    QTextEdit::focusOutEvent(event);
    // The text edit's own context menu takes the focus for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        mOwner->endEditing(true);
}
