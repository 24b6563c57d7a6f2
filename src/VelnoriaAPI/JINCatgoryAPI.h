/*
 * Declares the endpoints that list, add and delete JIN pictures and their categories, each an
 * object holding the arguments of one call. The constructor stores the arguments, and path(),
 * method() and parameters() then describe the request. The two listing classes leave method() to
 * the base class, while the classes that add or delete override it with POST. The members are
 * public and not const, so a change made after construction still shows in the next parameters()
 * call.
 */
#pragma once

#include "VelnoriaAPI/SwapFace.h"

// POST "/uploadNewJIN" {jin_cat_name, imageUrl}
class NetworkAPIUploadNewJIN : public FaceSwapBaseAPI
{
public:
    // The parameters share their names with the members: inside the parentheses the name means the
    // parameter, so std::move empties the local copy and not the member.
    NetworkAPIUploadNewJIN(QString jin_cat_name, QString imageUrl)
        : jin_cat_name(std::move(jin_cat_name)), imageUrl(std::move(imageUrl)) {}
    QString path() const override { return QStringLiteral("/uploadNewJIN"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString jin_cat_name;
    QString imageUrl;
};

// GET "/getJINListByCategory" ?offset&limit&jin_cat_name
class NetworkAPIGetJINListByCategory : public FaceSwapBaseAPI
{
public:
    NetworkAPIGetJINListByCategory(std::optional<qint64> offset, std::optional<qint64> limit, QString jin_cat_name)
        : offset(offset), limit(limit), jin_cat_name(std::move(jin_cat_name)) {}
    QString path() const override { return QStringLiteral("/getJINListByCategory"); }
    QJsonObject parameters() const override;

    // An empty optional and a 0 stay different values up to parameters(), so passing 0 is not the
    // same as leaving the argument out.
    std::optional<qint64> offset;
    std::optional<qint64> limit;
    QString jin_cat_name;
};

// POST "/uploadNewCategory" {jin_cat_name}
class NetworkAPIUploadNewCategory : public FaceSwapBaseAPI
{
public:
    explicit NetworkAPIUploadNewCategory(QString jin_cat_name) : jin_cat_name(std::move(jin_cat_name)) {}
    QString path() const override { return QStringLiteral("/uploadNewCategory"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString jin_cat_name;
};

// GET "/getAllCategories"
class NetworkAPIGetAllCategories : public FaceSwapBaseAPI
{
public:
    QString path() const override { return QStringLiteral("/getAllCategories"); }
};

// POST "/deleteJIN" {id?, url?}
class NetworkAPIDeleteJIN : public FaceSwapBaseAPI
{
public:
    // Both arguments have the same type, so position alone tells id from url; either may be
    // std::nullopt.
    NetworkAPIDeleteJIN(std::optional<QString> id, std::optional<QString> url) : id(std::move(id)), url(std::move(url)) {}
    QString path() const override { return QStringLiteral("/deleteJIN"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    std::optional<QString> id;
    std::optional<QString> url;
};

// POST "/deleteJINCategory" {id?, name?}
class NetworkAPIDeleteJINCategory : public FaceSwapBaseAPI
{
public:
    NetworkAPIDeleteJINCategory(std::optional<QString> id, std::optional<QString> name)
        : id(std::move(id)), name(std::move(name)) {}
    QString path() const override { return QStringLiteral("/deleteJINCategory"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    std::optional<QString> id;
    std::optional<QString> name;
};
