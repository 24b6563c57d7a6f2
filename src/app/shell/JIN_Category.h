#pragma once

#include "app/shell/JIN.h"

#include <QList>
#include <QString>

#include <optional>

struct JIN_Category_Model;

// One tab of the template grid. Every category the app builds has an empty list: the grid keeps
// its pictures elsewhere.
struct JIN_Category {
    QString id;
    QString name;
    QList<JIN> jins;

    // No category chosen yet ("new"), the user's own bodies ("my_bodys", "我的垫图") and the
    // category of a picked body ("my_upload_body_category", "上传垫图").
    static const JIN_Category &placeholderNew();
    static const JIN_Category &myBodys();
    static const JIN_Category &myUploadBody();

    // From the service's record: its "ID" (or a fresh UUID text) and "CatName" (or "未知").
    static JIN_Category fromModel(const JIN_Category_Model &model);
    // The service's categories in their order, followed by myBodys().
    static QList<JIN_Category> listFromModels(const QList<JIN_Category_Model> &models);

    superjson::Json toStored() const;
    static std::optional<JIN_Category> fromStored(const superjson::Json &json);
};

bool operator==(const JIN_Category &a, const JIN_Category &b);
size_t qHash(const JIN_Category &category, size_t seed = 0);

Q_DECLARE_METATYPE(JIN_Category)
