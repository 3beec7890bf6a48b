#include "ListNeighbours.h"

#include <QFileInfo>

QStringList ListNeighbours::names()
{
    QStringList out;
    for (qint64 i = 0; i < list.numOfItems(); ++i)
        out << QFileInfo(list.path(i, true)).completeBaseName();
    return out;
}
