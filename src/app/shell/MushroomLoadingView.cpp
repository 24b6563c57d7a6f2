/*
 * Fixes both sides to the one given height, so no layout can stretch the animation, which plays
 * from construction.
 */
#include "app/shell/MushroomLoadingView.h"

MushroomLoadingView::MushroomLoadingView(int height, QWidget *parent)
    : LottieWidget(animationName(), 1.0, LoopMode::loop, PlaybackState::playing, parent)
{
    setObjectName(QStringLiteral("MushroomLoadingView"));
    setFixedSize(height, height);
}
