/*
 * Searches the visible texts of widgets for raw table keys as their events pass through the event
 * filter. eventFilter() picks the events after which a text may be newly visible, check() gathers
 * the widget's texts through keysShownBy(), and a hit becomes a test failure that names the widget
 * by its chain of parents. `mReported` keeps repeated paints from failing the same test again and
 * again.
 */
#include "ShownKeyWatch.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The table keys all start so; a key is upper case, digits and underscores.
const QRegularExpression& keyPattern()
{
    // Not anchored, so a key inside a longer text is found too. Compiled once, as this is used on
    // every paint.
    static const QRegularExpression pattern(QStringLiteral("IDS_[A-Z0-9_]+"));
    return pattern;
}

// Enough rows to see a list of fixed choices, few enough that a folder
// listing of thousands of files costs nothing per paint.
constexpr int kViewRows = 64;

void addModelTexts(const QAbstractItemModel& model, QStringList& texts)
{
    // At most 64 rows of 8 columns, two texts each, are read: 1024 texts in the worst case. Only
    // top-level rows are visited, not the children of a tree.
    const int rows = std::min(model.rowCount(), kViewRows);
    const int columns = std::min(model.columnCount(), 8);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model.index(row, column);
            texts << model.data(index, Qt::DisplayRole).toString() << model.data(index, Qt::ToolTipRole).toString();
        }
    }
}

QStringList textsOf(const QWidget& widget)
{
    // The casts below are separate tests, not a chain, and each adds what its type shows. Types
    // without a case give only their tooltip and, for a window, its title.
    QStringList texts {widget.toolTip()};
    if (widget.isWindow())
        texts << widget.windowTitle();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        texts << button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        texts << group->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        texts << edit->text() << edit->placeholderText();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i) << tabs->tabToolTip(i);
    }
    if (const auto* menu = qobject_cast<const QMenu*>(&widget)) {
        for (const QAction* action : menu->actions())
            texts << action->text() << action->toolTip();
    }
    // An item view paints its rows on its viewport.
    const QWidget* owner = widget.parentWidget();
    // Comparing with viewport() leaves out the view's other children, such as its scroll bars, so
    // the rows are read once for the widget that paints them.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(owner); view && view->viewport() == &widget) {
        if (const QAbstractItemModel* model = view->model())
            addModelTexts(*model, texts);
    }
    return texts;
}

QString describe(const QWidget& widget)
{
    QStringList path;
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        // Prepending puts the outermost parent first, as in "QDialog#options > QLabel".
        path.prepend(QString::fromLatin1(w->metaObject()->className())
            + (name.isEmpty() ? QString() : QStringLiteral("#") + name));
    }
    return path.join(QStringLiteral(" > "));
}

} // namespace

QStringList ShownKeyWatch::keysShownBy(const QWidget& widget)
{
    QStringList keys;
    for (const QString& text : textsOf(widget)) {
        auto matches = keyPattern().globalMatch(text);
        while (matches.hasNext())
            keys << matches.next().captured();
    }
    keys.removeDuplicates();
    return keys;
}

bool ShownKeyWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Paint:
    case QEvent::WindowTitleChange:
    case QEvent::ToolTipChange:
        // An application-wide filter also gets events of objects that are no widgets, such as
        // windows of type QWindow; the cast is valid only after this test.
        if (watched->isWidgetType())
            check(*static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    // Never consumes an event, so the widgets behave as they would without the watch.
    return false;
}

void ShownKeyWatch::check(const QWidget& widget)
{
    const QStringList keys = keysShownBy(widget);
    if (keys.isEmpty())
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // By widget, not by its place: a widget shown before it is put in its
    // window is the same fault.
    const QString once = (test ? QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.')
                                       + QString::fromLatin1(test->name())
                               : QString())
        + QLatin1Char('|') + QString::number(quintptr(&widget), 16) + QLatin1Char('|') + keys.join(QLatin1Char(','));
    // The entry holds the test's name, the widget's address and the keys: the same widget is
    // reported again in another test, or when its set of keys changes.
    if (mReported.contains(once))
        return;
    mReported.insert(once);
    ADD_FAILURE() << "text key shown instead of its text: " << qPrintable(keys.join(QStringLiteral(", "))) << " in "
                  << qPrintable(describe(widget));
}
