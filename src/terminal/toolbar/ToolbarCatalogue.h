#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class BetterToolbarButton;
class QObject;

// The 36 buttons a terminal window's toolbar can show.
namespace ToolbarCatalogue {

struct Row
{
    QString name;
    QString label;
    QString picture;
    bool dropDown;
    bool enabled;
};

const QList<Row> &rows();
// The items of a drop-down button's menu; "-" is a separator.
QStringList menuItems(const QString &button, bool withRaster);
// Builds every button, icons made from the pictures; owned by parent.
QList<BetterToolbarButton *> build(QObject *parent, bool withRaster);

} // namespace ToolbarCatalogue
