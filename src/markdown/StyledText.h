#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// One run of highlighted code. A run without a colour takes the colour of the text around it.
struct StyledRun
{
    QString text;
    std::optional<QColor> color;

    friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

using StyledText = QList<StyledRun>;

// The characters of all runs, in order.
QString plainTextOf(const StyledText &text);
