#pragma once

#include "platform/LottieWidget.h"

// A square loading indicator: the paper plane, looping at normal speed for as long as it is shown.
// The host chooses the edge (150 over the window, 80 to 200 in lists and grids).
class AirplaneLoadingView : public LottieWidget
{
    Q_OBJECT
public:
    explicit AirplaneLoadingView(int height, QWidget *parent = nullptr);

    static QString animationName() { return QStringLiteral("airplane_loading"); }
};
