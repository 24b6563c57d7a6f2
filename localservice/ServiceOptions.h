#pragma once

#include "HttpTypes.h"

#include <QString>
#include <QStringList>

// Switches that tests flip to drive the client's failure paths. They can also be changed while
// the service runs, through POST /__debug/faults.
struct FaultSwitches {
    int latencyMs = 0;          // added before every reply
    double errorRate = 0.0;     // share of API replies answered 500
    double dropRate = 0.0;      // share of API requests whose connection is dropped unanswered
    QStringList faultPaths;     // API paths the two shares apply to; empty = every API path
    quint32 faultSeed = 0;      // > 0: the shares fall by a pattern drawn from this seed, per path
    bool expireTokens = false;  // every known token answers "JWT is expired"
    int expiredStatus = 401;    // 401 with the message, or 200 with "error"
    qint64 uploadBytesPerSecond = 0; // > 0: the upload reply is held as if read at this rate
    int taskDelayMs = 3000;     // face swap: "processing" -> "success"
    int emojiDelayMs = 3000;    // emoji: "InQueue" -> "RemovingBKG" (a third) -> "Done"
};

struct ServiceOptions {
    quint16 port = 8787;
    QString publicOrigin;       // origin put into image addresses; default http://127.0.0.1:<port>
    QString devToken = QStringLiteral("tovix-dev-token");
    qint64 maxUploadBytes = 10 * 1024 * 1024;
    qint64 maxBodyBytes = 256 * 1024;
    int tokenTtlSeconds = 0;    // 0 = tokens from the login page never expire
    TransportLimits transport;
    bool quiet = false;
    FaultSwitches faults;
};

// Parses the command line; on a bad value writes the reason to *error and returns false.
bool parseServiceOptions(const QStringList& arguments, ServiceOptions* options, QString* error);
