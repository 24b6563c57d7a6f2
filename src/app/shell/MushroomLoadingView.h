#pragma once

#include "platform/LottieWidget.h"

// A square loading indicator: the hopping mushroom ("magic"), looping at normal speed for as long
// as it is shown. The emoji screens show it while they wait.
class MushroomLoadingView : public LottieWidget
{
    Q_OBJECT
public:
    explicit MushroomLoadingView(int height, QWidget *parent = nullptr);

    static QString animationName() { return QStringLiteral("magic"); }
};
