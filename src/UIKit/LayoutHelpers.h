#pragma once

#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <functional>

class QAction;

// The size a sheet opens at: the active window's content size divided by 1.5, or 1000 × 1400
// divided by 1.5 when there is no active window.
QSizeF keyWindowIdealSize();

// Hides the widget while keeping its place in the layout (or shows it again).
void setShown(QWidget *widget, bool visible);

// Calls `action` with the widget's new size after every resize, for as long as the widget lives.
void measureSize(QWidget *widget, std::function<void(QSize)> action);

// A holder that keeps `content` centred in whatever room it is given.
QWidget *centredIn(QWidget *content, QWidget *parent);

// F5 and Ctrl+R on `owner` and its children run `refresh`; a list's refresh on a desktop, where
// there is no pull gesture. The action belongs to `owner`.
QAction *addRefreshShortcuts(QWidget *owner, std::function<void()> refresh);
