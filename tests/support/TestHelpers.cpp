/*
 * Makes test data from a seeded generator; bounded(256) yields 0 to 255, one byte each.
 */
#include "TestHelpers.h"

#include <QRandomGenerator>

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : data)
        c = char(generator.bounded(256));
    return data;
}
