// The watch every test program runs: a text key shown where its text
// belongs fails the test, wherever in a window it sits, and a window with
// only real texts passes.

#include "ShownKeyWatch.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One place where a key can show up. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct ShownKeyCase {
    const char* name;
    // Puts the key somewhere in the window.
    std::function<void(QWidget& window, const QString& key)> place;
};

class ShownKey : public ::testing::TestWithParam<ShownKeyCase> {};

TEST_P(ShownKey, FailsTheTestWhenTheWindowIsDrawn)
{
    QWidget window;
    new QVBoxLayout(&window);
    // A real text stands beside the key, so the watch has to find the key among widgets that are
    // in order.
    window.layout()->addWidget(new QLabel(QStringLiteral("Automatic")));
    window.resize(300, 200);
    // A title or tooltip is looked at as soon as it is set.
    const auto placeAndDraw = [&window] {
        GetParam().place(window, QStringLiteral("IDS_KEEP9_MSG_99"));
        // grab() renders the window and its children without showing it, which gives the watch a
        // drawing to look at.
        window.grab();
    };
    // Passes on exactly one non-fatal failure that contains the key. A watch that stays silent
    // fails here, and so does one that reports the same key twice, for instance on setting the
    // title and again on drawing.
    EXPECT_NONFATAL_FAILURE(placeAndDraw(), "IDS_KEEP9_MSG_99");
}

// The window must already have its layout. Adding the child there also makes it the window's
// child, so it is deleted with the window.
void add(QWidget& window, QWidget* child)
{
    window.layout()->addWidget(child);
}

INSTANTIATE_TEST_SUITE_P(Widgets, ShownKey,
    ::testing::Values(
        ShownKeyCase {"windowTitle", [](QWidget& w, const QString& key) { w.setWindowTitle(key); }},
        ShownKeyCase {"label", [](QWidget& w, const QString& key) { add(w, new QLabel(key)); }},
        ShownKeyCase {"labelAmongText",
            [](QWidget& w, const QString& key) { add(w, new QLabel(QStringLiteral("Size: ") + key)); }},
        ShownKeyCase {"button", [](QWidget& w, const QString& key) { add(w, new QPushButton(key)); }},
        ShownKeyCase {"tooltip",
            [](QWidget& w, const QString& key) {
                // The button's own text is a real one, which leaves the tooltip as the sole place
                // of the key.
                auto* button = new QPushButton(QStringLiteral("Scan"));
                button->setToolTip(key);
                add(w, button);
            }},
        ShownKeyCase {"comboItemNotSelected",
            [](QWidget& w, const QString& key) {
                auto* combo = new QComboBox;
                // The first item becomes the current one, so the key is not among what the closed
                // box draws. The watch has to read the items themselves.
                combo->addItems({QStringLiteral("Colour Document"), key});
                add(w, combo);
            }},
        ShownKeyCase {"lineEditPlaceholder",
            [](QWidget& w, const QString& key) {
                auto* edit = new QLineEdit;
                edit->setPlaceholderText(key);
                add(w, edit);
            }},
        ShownKeyCase {"groupTitle", [](QWidget& w, const QString& key) { add(w, new QGroupBox(key)); }},
        ShownKeyCase {"listRow",
            [](QWidget& w, const QString& key) {
                auto* list = new QListWidget;
                list->addItems({QStringLiteral("Photo"), key});
                add(w, list);
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownKeyWatchTexts, RealTextsAndLookalikesPass)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.setWindowTitle(QStringLiteral("Tessaro"));
    // Lower case or without the underscore is no key.
    layout->addWidget(new QLabel(QStringLiteral("ids_note.jpg")));
    // Starts with the same three letters as a key but has no underscore after them, so a check of
    // those letters alone would be too wide.
    layout->addWidget(new QLabel(QStringLiteral("IDSCAN 2")));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Automatic"), QStringLiteral("300 dpi")});
    layout->addWidget(combo);
    // The search goes down to children at any depth but leaves out the window itself, whose title
    // is not checked by this loop.
    for (QWidget* widget : window.findChildren<QWidget*>())
        EXPECT_TRUE(ShownKeyWatch::keysShownBy(*widget).isEmpty()) << widget->metaObject()->className();
    // Drawing the window gives the running watch its chance to object; a false hit would fail this
    // test.
    EXPECT_FALSE(window.grab().isNull());
}

} // namespace
