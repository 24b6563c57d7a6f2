#pragma once

#include "NetworkKit/NetworkAPI.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Base of the face-swap, picture, template and emoji endpoints: the service headers with the
// bearer token, as for the account endpoints.
class FaceSwapBaseAPI : public NetworkAPI
{
public:
    std::optional<NetworkHeaders> headers() const override;
};

// POST "/addTask" {target, source}
class NetworkAPIAddTask : public FaceSwapBaseAPI
{
public:
    NetworkAPIAddTask(QString target, QString source) : target(std::move(target)), source(std::move(source)) {}
    QString path() const override { return QStringLiteral("/addTask"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString target;
    QString source;
};

// GET "/tasks" ?offset&limit
class NetworkAPITasks : public FaceSwapBaseAPI
{
public:
    NetworkAPITasks(std::optional<qint64> offset, std::optional<qint64> limit) : offset(offset), limit(limit) {}
    QString path() const override { return QStringLiteral("/tasks"); }
    QJsonObject parameters() const override;

    std::optional<qint64> offset;
    std::optional<qint64> limit;
};

// GET "/getTaskInfo" ?taskID
class NetworkAPITaskInfo : public FaceSwapBaseAPI
{
public:
    explicit NetworkAPITaskInfo(QString taskID) : taskID(std::move(taskID)) {}
    QString path() const override { return QStringLiteral("/getTaskInfo"); }
    QJsonObject parameters() const override;

    QString taskID;
};
