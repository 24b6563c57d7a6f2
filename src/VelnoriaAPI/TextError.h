#pragma once

#include <QString>

// A plain text used as an error: every description of it is the text itself.
struct TextError
{
    QString text;

    QString errorDescription() const { return text; }
    QString failureReason() const { return text; }
    QString localizedDescription() const { return text; }
};
