#pragma once

#include "common/Picture.h"

#include <QWidgetAction>

// One toolbar item: a push or drop-down button with its own words and two icons, or a
// separator, fixed space or flexible space made from the toolbar configuration.
class BetterToolbarButton : public QWidgetAction
{
    Q_OBJECT

public:
    enum Style { PushButton, DropDownMenu, Separator, Space, FlexSpace };

    BetterToolbarButton(const QString &name, Style style, QObject *parent = nullptr);

    Style style() const { return mStyle; }
    bool isButton() const { return mStyle == PushButton || mStyle == DropDownMenu; }

    QString Label;
    PictureRef LightIcon;
    PictureRef DarkIcon;

    // Icon for the appearance; caption and tooltip by labels.
    void Update(bool showLabels);
    void showIconFor(bool dark);
    // The icon Update last chose.
    PictureRef shownIcon() const { return mShownIcon; }
    void setShownIcon(const PictureRef &icon);

    // A one-colour silhouette of the picture: black for light, white for dark; none for none.
    static PictureRef CreateIcon(const PictureRef &picture, bool dark);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    Style mStyle;
    PictureRef mShownIcon;
};
