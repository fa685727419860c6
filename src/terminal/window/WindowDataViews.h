#pragma once

#include "terminal/HexViewState.h"
#include "terminal/ViewScroll.h"

#include <QByteArray>
#include <QString>
#include <Qt>

class HexView;
class NewEditField;
class QAction;
class QMenu;
class QMimeData;
class QPainter;
class QWidget;
class winTerm;

// The window's views of the received data (plain text, hex, raster and the hidden canvas):
// drawing them, their selection and scroll state, copy and save, context menus and font zoom.
class WindowDataViews
{
public:
    explicit WindowDataViews(winTerm &window);

    void DisplayData(const QByteArray &text);
    void DisplayPlain(const QByteArray &text);
    void DisplayHex(const QByteArray &text);
    void DisplayRaster(const QByteArray &text);
    // Styles the keyword rules' matches in the visible part of the plain text.
    void ApplyKeywordFormatting();
    void AppendTextData(const QByteArray &text);
    void ScrollTextArea();
    void DoClear();
    void DoPauseDisplay(bool value);
    // Stores a byte selection and, in the plain view, selects those characters.
    void ApplySelection(int first, int last);
    ViewScroll &viewScroll() { return mScroll; }
    const ViewScroll &viewScroll() const { return mScroll; }
    // The plain-text area in use, chosen by WrapPlainText.
    NewEditField *txtData() const;
    bool displayOn() const { return mDisplayOn; }
    void setDisplayOn(bool on) { mDisplayOn = on; }
    HexViewState &hexView() { return mHexView; }
    const HexViewState &hexView() const { return mHexView; }
    int GetMaxNumHexChars() const;

    QString HexFont() const;
    int HexFontSize() const;
    bool CondenseLines() const;
    void ApplyTextSize();

    // Copy and save, context menus, font zoom (WindowDataViewsCopy.cpp).
    QByteArray GetHexSelection() const;
    void DoCopy();
    void SaveText(const QByteArray &text);
    bool ChangeFontSize(int view, int delta);
    // Select All of the Edit menu: in the hex view the whole buffer; elsewhere false, so the
    // focused control selects its own text.
    bool _EditSelectAll_Action();
    int ConvertListBoxPosToDataIndex(HexView *list, int x, int y, bool wide) const;
    bool PlainTextConstructContextMenu(NewEditField *area, QMenu *menu);
    void PlainTextContextMenuAction(NewEditField *area, QAction *chosen);
    bool HexViewConstructContextMenu(HexView *list, QMenu *menu);
    void HexViewContextMenuAction(HexView *list, QAction *chosen);
    // Control with the wheel zooms a view's font instead of scrolling it.
    bool fontZoomWheel(int view, int delta);
    // The plain area's selection as a byte range of the receive buffer.
    void recordTextSelection(NewEditField *area);

    // Plain-text views (the wrapping and the non-wrapping one share the bodies)
    bool txtDataWrap_KeyDown(NewEditField *field, const QString &key);
    void txtDataWrap_DropObject(NewEditField *field, const QMimeData *item, Qt::DropAction action);
    void txtDataWrap_Open(NewEditField *field);
    bool txtDataWrap_ContextualMenuAction(NewEditField *field, QAction *chosen);
    bool txtDataWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int x, int y);
    bool txtDataWrap_MouseWheel(NewEditField *field, int x, int y, int deltaX, int deltaY);
    void txtDataWrap_SelChange(NewEditField *field);
    bool txtDataNoWrap_KeyDown(NewEditField *field, const QString &key);
    void txtDataNoWrap_DropObject(NewEditField *field, const QMimeData *item,
                                  Qt::DropAction action);
    void txtDataNoWrap_Open(NewEditField *field);
    bool txtDataNoWrap_ContextualMenuAction(NewEditField *field, QAction *chosen);
    bool txtDataNoWrap_ConstructContextualMenu(NewEditField *field, QMenu *menu, int x, int y);
    bool txtDataNoWrap_MouseWheel(NewEditField *field, int x, int y, int deltaX, int deltaY);
    void txtDataNoWrap_SelChange(NewEditField *field);
    // Hex view
    bool listData_CellTextPaint(HexView *list, QPainter &g, int row, int column, int x, int y);
    bool listData_CellBackgroundPaint(HexView *list, QPainter &g, int row, int column);
    bool listData_CellClick(HexView *list, int row, int column, int x, int y);
    void listData_DropObject(HexView *list, const QMimeData *item, Qt::DropAction action);
    bool listData_KeyDown(HexView *list, const QString &key);
    bool listData_MouseDown(HexView *list, int x, int y);
    void listData_Open(HexView *list);
    bool listData_MouseWheel(HexView *list, int x, int y, int deltaX, int deltaY);
    void listData_MouseDrag(HexView *list, int x, int y);
    void listData_DoubleClick(HexView *list);
    void listData_MouseUp(HexView *list, int x, int y);
    bool listData_ContextualMenuAction(HexView *list, QAction *chosen);
    bool listData_ConstructContextualMenu(HexView *list, QMenu *menu, int x, int y);
    // Hidden canvas and raster view
    bool InvisibleCanvas_MouseDown(QWidget *canvas, int x, int y);
    void cvData_Open(QWidget *canvas);
    void cvData_Paint(QWidget *canvas, QPainter &g);
    void cvData_ScaleFactorChanged(QWidget *canvas);
    bool cvData_KeyDown(QWidget *canvas, const QString &key);
    void cvData_DropObject(QWidget *canvas, const QMimeData *item, Qt::DropAction action);

private:
    winTerm &w;
    ViewScroll mScroll;
    HexViewState mHexView;
    bool mDisplayOn = true;
};
