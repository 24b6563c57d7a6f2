/*
 * Copies the members of the JIN endpoints into a fresh QJsonObject under literal keys, so that
 * each parameters() call reflects what the members hold at that moment.
 */
#include "VelnoriaAPI/JINCatgoryAPI.h"

QJsonObject NetworkAPIUploadNewJIN::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("jin_cat_name"), jin_cat_name);
    insertField(f, QStringLiteral("imageUrl"), imageUrl);
    return f;
}

QJsonObject NetworkAPIGetJINListByCategory::parameters() const
{
    // Both are std::optional<qint64> and go to insertField as they are; no default page is put in
    // their place here.
    QJsonObject f;
    insertField(f, QStringLiteral("offset"), offset);
    insertField(f, QStringLiteral("limit"), limit);
    insertField(f, QStringLiteral("jin_cat_name"), jin_cat_name);
    return f;
}

QJsonObject NetworkAPIUploadNewCategory::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("jin_cat_name"), jin_cat_name);
    return f;
}

QJsonObject NetworkAPIDeleteJIN::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("id"), id);
    insertField(f, QStringLiteral("url"), url);
    return f;
}

QJsonObject NetworkAPIDeleteJINCategory::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("id"), id);
    insertField(f, QStringLiteral("name"), name);
    return f;
}
