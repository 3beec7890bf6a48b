/*
 * Shows a bare window whose centred label repeats the window title, with a menu bar whose Quit
 * item asks the application delegate to close the application.
 */
#include "PlaceholderMainWindow.h"

#include "mfpAppDelegate.h"

#include "LocalizedString.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>

PlaceholderMainWindow::PlaceholderMainWindow()
{
    setWindowTitle(LocalizedString(QStringLiteral("Tessaro")));
    items.mainMenu = menuBar();
    items.main = items.mainMenu->addMenu(LocalizedString(QStringLiteral("Tessaro")));
    items.window = items.mainMenu->addMenu(LocalizedString(QStringLiteral("IDS_MENU_WINDOW")));
    items.help = items.mainMenu->addMenu(LocalizedString(QStringLiteral("IDS_MENU_HELP")));
    QAction* quit = items.main->addAction(LocalizedString(QStringLiteral("IDS_MENU_QUIT")));
    quit->setShortcut(QKeySequence::Quit);
    // The delegate is looked up at the time of the click, and nothing happens if there is none.
    connect(quit, &QAction::triggered, this, [] {
        if (mfpAppDelegate* core = mfpAppDelegate::sharedDelegate())
            core->mApplClose();
    });
    // The title names the printer in use; the stand-in shows it as its content.
    auto* label = new QLabel(windowTitle(), this);
    label->setAlignment(Qt::AlignCenter);
    connect(this, &QWidget::windowTitleChanged, label, &QLabel::setText);
    setCentralWidget(label);
    resize(640, 420);
}

// Only a spontaneous event, one from the window system, counts as the user's close; close() called
// by code leaves the flag alone. Once set, the flag stays set.
void PlaceholderMainWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        userClose = true;
    QMainWindow::closeEvent(event);
}
