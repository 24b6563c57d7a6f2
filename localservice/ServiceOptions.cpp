/*
 * Turns the command line into a filled ServiceOptions, or into a message and false. The parser
 * splits the arguments, two small helpers check numbers against their ranges, and the results
 * gather in a local struct. That struct is copied to the caller as the last step, so a refused
 * command line leaves the caller's options as they were. A request for help also ends in false,
 * with the help text as the message.
 */
#include "ServiceOptions.h"

#include <QCommandLineParser>

namespace {

// An absent option returns true and leaves *out alone, so the caller must load the default into it
// first. A refused value doesn't touch *out either: --port 70000 yields "--port wants a whole
// number from 0 to 65535".
bool readInt(const QCommandLineParser& parser, const QString& name, qint64 min, qint64 max,
             qint64* out, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 value = parser.value(name).toLongLong(&ok);
    // ok is false for empty text, for trailing letters and for numbers too big for 64 bits, so
    // those get the same message as a value out of range.
    if (!ok || value < min || value > max) {
        *error = QStringLiteral("--%1 wants a whole number from %2 to %3").arg(name).arg(min).arg(max);
        return false;
    }
    *out = value;
    return true;
}

// Same contract as readInt, for fractions: both ends count as valid, so 0, 0.25 and 1 pass while
// 1.5 is refused.
bool readShare(const QCommandLineParser& parser, const QString& name, double* out, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || value < 0.0 || value > 1.0) {
        *error = QStringLiteral("--%1 wants a share from 0 to 1").arg(name);
        return false;
    }
    *out = value;
    return true;
}

} // namespace

bool parseServiceOptions(const QStringList& arguments, ServiceOptions* options, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loopback stand-in of the Tovix task service, its login pages and image store."));
    parser.addHelpOption();
    parser.addOptions({
        {"port", "TCP port on 127.0.0.1; 0 picks a free one (default 8787).", "N"},
        {"public-origin", "Origin written into image addresses (default http://127.0.0.1:<port>).", "URL"},
        {"dev-token", "Bearer token of the ready dev user (default tovix-dev-token).", "TOKEN"},
        {"task-delay", "Milliseconds a face-swap task stays \"processing\" (default 3000).", "MS"},
        {"emoji-delay", "Milliseconds an emoji task takes to reach \"Done\" (default: task delay).", "MS"},
        {"latency", "Milliseconds added before every reply.", "MS"},
        {"error-rate", "Share of API replies answered 500 (0..1, evenly spread).", "R"},
        {"drop-rate", "Share of API requests whose connection is dropped (0..1).", "R"},
        {"fault-path", "Limit --error-rate/--drop-rate to this API path (repeatable).", "PATH"},
        {"fault-seed", "Spread --error-rate/--drop-rate by a pattern drawn from this seed, the same for "
                       "the n-th request to a path in every run (default 0: evenly spread).", "N"},
        {"expire-tokens", "Every token counts as expired (\"JWT is expired\")."},
        {"expired-status", "Status of the expired-token reply: 401 (default) or 200.", "CODE"},
        {"token-ttl", "Seconds a login-page token stays valid (0 = forever).", "S"},
        {"upload-rate", "Hold upload replies as if the body arrived at this many bytes/s.", "BPS"},
        {"max-upload-bytes", "Largest accepted upload body (default 10 MiB).", "N"},
        {"max-body-bytes", "Largest accepted JSON or form body (default 256 KiB).", "N"},
        {"max-connections", "Connections open at once (default 1024).", "N"},
        {"header-timeout", "Milliseconds a connection may take to send its headers (default 10000).", "MS"},
        {"body-timeout", "Milliseconds a request may take to send its body (default 60000).", "MS"},
        {"idle-timeout", "Milliseconds a connection may stay silent (default 15000).", "MS"},
        {"quiet", "Do not log one line per request."},
    });
    // parse() only reports a problem, whereas process() would print and end the program itself. It
    // takes the first argument to be the program name and skips it.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // With parse() the help option is merely recorded, so it has to be answered here. An unknown
    // option beside it has already failed above.
    if (parser.isSet("help")) {
        *error = parser.helpText();
        return false;
    }
    // A bare word is refused instead of ignored, so "8787" typed without --port doesn't quietly
    // start on the default port.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }

    ServiceOptions o;
    // readInt writes qint64, so narrower settings pass through these locals. Each starts at the
    // value an absent option should give. Those starting from a literal (latency, ttl, rate,
    // expiredStatus) overwrite the struct's default below, so a new default must be set in both
    // places.
    qint64 port = o.port, taskDelay = o.faults.taskDelayMs, latency = 0, ttl = 0, rate = 0;
    qint64 maxUpload = o.maxUploadBytes, maxBody = o.maxBodyBytes, expiredStatus = 401;
    qint64 maxConnections = o.transport.maxConnections, headerTimeout = o.transport.headerTimeoutMs,
           bodyTimeout = o.transport.bodyTimeoutMs, idleTimeout = o.transport.idleTimeoutMs;
    // The chain stops at the first refusal, so *error names the first bad option in this order,
    // not in the order typed.
    if (!readInt(parser, "port", 0, 65535, &port, error)
        || !readInt(parser, "task-delay", 0, 600000, &taskDelay, error)
        || !readInt(parser, "latency", 0, 60000, &latency, error)
        || !readInt(parser, "token-ttl", 0, 365LL * 24 * 3600, &ttl, error)
        || !readInt(parser, "upload-rate", 0, 1LL << 40, &rate, error)
        || !readInt(parser, "max-upload-bytes", 1, 512LL * 1024 * 1024, &maxUpload, error)
        || !readInt(parser, "max-body-bytes", 1, 64LL * 1024 * 1024, &maxBody, error)
        || !readInt(parser, "expired-status", 200, 401, &expiredStatus, error)
        || !readInt(parser, "max-connections", 16, 100000, &maxConnections, error)
        || !readInt(parser, "header-timeout", 100, 600000, &headerTimeout, error)
        || !readInt(parser, "body-timeout", 100, 3600000, &bodyTimeout, error)
        || !readInt(parser, "idle-timeout", 1000, 3600000, &idleTimeout, error))
        return false;
    // Read after task-delay because its default is the delay just parsed: --task-delay 500 alone
    // gives 500 for both. The seed's upper bound is the largest quint32.
    qint64 emojiDelay = taskDelay, faultSeed = 0;
    if (!readInt(parser, "emoji-delay", 0, 600000, &emojiDelay, error)
        || !readInt(parser, "fault-seed", 0, 4294967295LL, &faultSeed, error))
        return false;
    // The range check above lets through everything between the two codes, such as 302, so the
    // exact pair is tested here.
    if (expiredStatus != 200 && expiredStatus != 401) {
        *error = QStringLiteral("--expired-status wants 200 or 401");
        return false;
    }
    if (!readShare(parser, "error-rate", &o.faults.errorRate, error)
        || !readShare(parser, "drop-rate", &o.faults.dropRate, error))
        return false;

    // The casts lose nothing, since each range checked above fits its target type. The upload rate
    // may reach 2^40 and therefore stays 64-bit.
    o.port = quint16(port);
    o.faults.taskDelayMs = int(taskDelay);
    o.faults.emojiDelayMs = int(emojiDelay);
    o.faults.latencyMs = int(latency);
    o.faults.expiredStatus = int(expiredStatus);
    o.faults.uploadBytesPerSecond = rate;
    o.faults.expireTokens = parser.isSet("expire-tokens");
    // values() keeps every repeat of the option. Without the option the list is empty, which means
    // all API paths.
    o.faults.faultPaths = parser.values("fault-path");
    o.faults.faultSeed = quint32(faultSeed);
    o.tokenTtlSeconds = int(ttl);
    o.maxUploadBytes = maxUpload;
    o.maxBodyBytes = maxBody;
    o.transport.maxConnections = int(maxConnections);
    o.transport.headerTimeoutMs = int(headerTimeout);
    o.transport.bodyTimeoutMs = int(bodyTimeout);
    o.transport.idleTimeoutMs = int(idleTimeout);
    o.quiet = parser.isSet("quiet");
    // value() gives an empty string for an absent option, so without this test the default token
    // would be wiped.
    if (parser.isSet("dev-token")) {
        o.devToken = parser.value("dev-token");
        // Catches an option given with nothing after the equals sign.
        if (o.devToken.isEmpty()) {
            *error = QStringLiteral("--dev-token must not be empty");
            return false;
        }
    }
    if (parser.isSet("public-origin")) {
        o.publicOrigin = parser.value("public-origin");
        // Cuts a single trailing slash, so an origin typed with or without it is stored the same.
        if (o.publicOrigin.endsWith('/'))
            o.publicOrigin.chop(1);
    }
    *options = o;
    return true;
}
