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
    connect(quit, &QAction::triggered, this, [] {
        if (mfpAppDelegate* core = mfpAppDelegate::sharedDelegate())
            core->mApplClose();
    });
    auto* label = new QLabel(LocalizedString(QStringLiteral("Tessaro")), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(640, 420);
}

void PlaceholderMainWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        userClose = true;
    QMainWindow::closeEvent(event);
}
