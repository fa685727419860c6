#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PortObject;

// The rows of the options dialog's lists, worked out apart from the widgets. In a list of rows an
// empty text stands for a divider, which cannot be chosen.
namespace OptionLists {

// The port pop-up: one row per catalogue port ("name (description)"), the custom path when set,
// "Custom...", a divider, the TCP endpoint when set and no port bears its name,
// "TCP Connection...", a divider, "NULL Device".
QStringList portRows(const QList<PortObject> &ports, const QString &customPortName,
                     const QString &tcpConfig);
// The port a row stands for: its text up to the first blank ("NULL" for "NULL Device").
QString firstWord(const QString &row);
// The first row whose first word is the name (letter case ignored); -1 when none is.
int rowOfPort(const QStringList &rows, const QString &name);
// The rate rows in the list's order, then "-" and "Custom...".
QStringList baudRateRows(const QList<int> &rates);
// What the port-information menu shows for a catalogue port.
QStringList portInformation(const PortObject &port);

// The sizes offered by the font-size menus: the fixed sizes and each of the extra sizes not yet
// among them, in ascending order.
QList<int> fontSizes(const QList<int> &extraSizes);
// The size rows, then "-" and "Other...".
QStringList fontSizeRows(const QList<int> &sizes);

// The encoding menu's row of a store index: the row after "ASCII" is a divider.
int encodingRow(int storeIndex);
// The encoding menu's rows: the store's names with a divider after "ASCII".
QStringList encodingRows(const QStringList &names);

// A macro pop-up: "None", a divider when there are macros, one row per macro label; and the row
// of the last macro whose label is the chosen one (0, "None", when none is).
QStringList macroRows(const QStringList &labels);
int macroRow(const QStringList &labels, const QString &chosen);

} // namespace OptionLists
