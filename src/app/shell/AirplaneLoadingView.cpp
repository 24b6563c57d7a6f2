/*
 * Sets up a Lottie widget that starts out playing, loops and keeps a fixed square size.
 */
#include "app/shell/AirplaneLoadingView.h"

AirplaneLoadingView::AirplaneLoadingView(int height, QWidget *parent)
    : LottieWidget(animationName(), 1.0, LoopMode::loop, PlaybackState::playing, parent)
{
    setObjectName(QStringLiteral("AirplaneLoadingView"));
    setFixedSize(height, height);
}
