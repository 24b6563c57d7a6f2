#pragma once

#include <QString>

// Hides the values of bearer tokens, Authorization and X-Debug-Secret headers, cookies, token
// query items and the service's own tokens in one log line; names stay readable.
QString maskSecrets(const QString& line);

// Every message of the process goes through maskSecrets() on its way to standard error.
void installMaskingMessageHandler();
