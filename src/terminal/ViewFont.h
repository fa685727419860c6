#pragma once

#include <QFont>
#include <QString>

// A font of the settings as the views show it: a family the machine lacks ("Monaco") is shown in
// the system's fixed-width font while the settings keep its name. Size 0 keeps the font's size.
QFont viewFont(const QString &family, qreal pointSize);
// The size in points that viewFont draws with: pointSize, or the font's own size for 0.
int viewFontSize(const QString &family, int pointSize);
// The family of the system's fixed-width font, the stand-in for missing ones.
QString fixedFontFamily();
