/*
 * Implements a toolbar action that is drawn as an ordinary button, a separator or an empty spacer
 * widget, and that picks its icon by the current appearance.
 */
#include "terminal/toolbar/BetterToolbarButton.h"

#include "controls/ToolButtonCanvas.h"

#include <QIcon>
#include <QWidget>

BetterToolbarButton::BetterToolbarButton(const QString &name, Style style, QObject *parent)
    : QWidgetAction(parent)
    , mStyle(style)
{
    setObjectName(name);
    setSeparator(style == Separator);
}

QWidget *BetterToolbarButton::createWidget(QWidget *parent)
{
    // With no widget of its own, the action gets the toolbar's standard button or separator.
    if (mStyle != Space && mStyle != FlexSpace)
        return nullptr;
    auto *spacer = new QWidget(parent);
    spacer->setObjectName(objectName());
    if (mStyle == Space)
        spacer->setFixedWidth(16);
    else
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

void BetterToolbarButton::Update(bool showLabels)
{
    showIconFor(ToolButtonCanvas::darkAppearance());
    // The words appear in one place at a time: as caption with labels on, as tooltip with labels
    // off.
    setText(showLabels ? Label : QString());
    setToolTip(showLabels ? QString() : Label);
}

void BetterToolbarButton::showIconFor(bool dark)
{
    setShownIcon(dark ? DarkIcon : LightIcon);
}

void BetterToolbarButton::setShownIcon(const PictureRef &icon)
{
    // Kept beside the QIcon, from which the picture could not be read back.
    mShownIcon = icon;
    setIcon(icon ? icon->toIcon() : QIcon());
}

PictureRef BetterToolbarButton::CreateIcon(const PictureRef &picture, bool dark)
{
    if (!picture)
        return {};
    return ToolButtonCanvas::CreateIcon(picture, dark, false);
}
