#pragma once

#include "app/faceswap/FluidStatusBar.h"
#include "records/FaceTaskStatus.h"

// The state of a face-swap task: "处理中" with an hourglass (moving), "完成" with a tick (hugging
// its content), "失败" with a cross.
class StatusFluidGradientBar : public FluidStatusBar
{
    Q_OBJECT
public:
    explicit StatusFluidGradientBar(FaceTaskStatus status = FaceTaskStatus::processing, QWidget *parent = nullptr);

    void setStatus(FaceTaskStatus status);
    FaceTaskStatus status() const { return m_status; }

private:
    FaceTaskStatus m_status;
};
