#pragma once

#include "AppBasic/AfterFirstPaint.h"

#include <QWidget>

#include <cstdio>

// With TOVIX_REPORT_FIRST_PAINT=1, prints "first frame painted" once the window's first frame is
// out, for the start-up probe in bench/startup. Does nothing otherwise.
inline void reportFirstPaint(QWidget *window)
{
    if (!window || qEnvironmentVariableIntValue("TOVIX_REPORT_FIRST_PAINT") != 1)
        return;
    const auto report = [] {
        std::fputs("first frame painted\n", stdout);
        std::fflush(stdout);
    };
    // Only a painted frame counts, and the start-up work waiting for it does not.
    afterFirstPaint(window, report, -1, FirstPaintPlace::first);
}
