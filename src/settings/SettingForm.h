#pragma once

// How a value is written on its line, and the type its QVariant carries in SettingsAccess.
enum class SettingForm {
    Boolean,   // bool
    Integer,   // qint64
    Real,      // double
    Text,      // QString
    Hex,       // QByteArray, written as "0D 0A"
    SpacedHex, // QByteArray, same text form, read with the plain hex decoder
    List,      // QStringList, joined by TAB
    Colour,    // uint (the 32-bit colour value, transparency in the top byte: 0 is opaque);
               // a QColor is accepted too when the text is composed
    Word,      // qint64, written as the word of its conversion table
    Frame,     // QRect (left, top, width, height)
    Keyword,   // QStringList of keyword-rule texts, one line each
    Trace,     // QStringList of trace-property texts, one line each, "index:" in front
    Macro      // QStringList of macro entries, one line each
};

// The word table a Word setting converts through.
enum class SettingWords {
    None,
    BaudRate,
    DataBits,
    Parity,
    StopBits,
    EnterKey,
    TerminalMode,
    ViewerMode,
    CaptureFormat,
    TimeStampFormat,
    ChartXAxisDataSource,
    TimeReference,
    FileXferMode
};
