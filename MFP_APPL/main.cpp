#include "LocalizedString.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(LocalizedString(QStringLiteral("Tessaro")));
    window.show();
    return app.exec();
}
