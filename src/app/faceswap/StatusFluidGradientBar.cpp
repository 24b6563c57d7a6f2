/*
 * Translates a task status into the symbol, text key and two flags, for success and for
 * processing, that the base bar takes.
 */
#include "app/faceswap/StatusFluidGradientBar.h"

StatusFluidGradientBar::StatusFluidGradientBar(FaceTaskStatus status, QWidget *parent)
    : FluidStatusBar(parent), m_status(status)
{
    setStatus(status);
}

void StatusFluidGradientBar::setStatus(FaceTaskStatus status)
{
    m_status = status;
    setState(::symbolName(status), ::displayTextKey(status), status == FaceTaskStatus::success,
             status == FaceTaskStatus::processing);
}
