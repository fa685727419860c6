#pragma once

#include <QString>

class QWidget;

// Plays a mouse gesture on a widget: space-separated steps "press", "in", "out",
// "release-in", "release-out"; inside is the centre, outside lies beyond the bottom-right corner.
void playGesture(QWidget *widget, const QString &steps);
// Shows a widget in its own window and waits until it is exposed.
void showAndWait(QWidget *widget);
