#pragma once

#include <QFont>
#include <QString>

// A font of the settings as the views show it: a family the machine lacks ("Monaco") is shown in
// the system's fixed-width font while the settings keep its name. Size 0 keeps the font's size.
QFont viewFont(const QString &family, qreal pointSize);
