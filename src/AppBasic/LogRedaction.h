#pragma once

#include <QString>

// Masks bearer tokens, "Authorization" values, cookie values and token query items in a log line.
QString redactSecrets(const QString &line);

// Installs the process-wide message handler that writes every redacted line to stderr.
void installRedactingMessageHandler();
