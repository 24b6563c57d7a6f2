#pragma once

#include "json/JSONValue.h"
#include "records/FaceTaskStatus.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One face-swap task as the service reports it. Keys are the field names ("Source" beside
// "TargetURL" is the service's own spelling).
struct FaceTask {
    QString ID = newID(); // a fresh UUID text when the service sends none
    std::optional<QString> UserID;
    std::optional<QUrl> Source;    // the portrait
    std::optional<QUrl> TargetURL; // the template
    std::optional<FaceTaskStatus> TaskStatus;
    std::optional<QUrl> OutputURL;
    std::optional<QDateTime> CreatedTime; // "yyyy-MM-dd HH:mm:ss", UTC
    std::optional<double> Duration;       // seconds

    static QString newID();

    QString id() const { return ID; }
    bool isProcessing() const { return TaskStatus == FaceTaskStatus::processing; }

    // Never fails: a bad value leaves its field absent (a missing "ID" a fresh one).
    static FaceTask fromReply(const superjson::Json &json);
    // Strict: requires a text "ID"; a wrong kind or an unknown status fails.
    static std::optional<FaceTask> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;
};

// Equal when ID, OutputURL, TaskStatus and Duration are; who, the inputs and the time take no part.
bool operator==(const FaceTask &a, const FaceTask &b);
size_t qHash(const FaceTask &task, size_t seed = 0);

Q_DECLARE_METATYPE(FaceTask)
