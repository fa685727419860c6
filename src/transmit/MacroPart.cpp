/*
 * Stores a part's kind and bytes as given, without checking them.
 */
#include "MacroPart.h"

MacroPart::MacroPart(Types type, const QByteArray &value)
    : mType(type)
    , mValue(value)
{}
