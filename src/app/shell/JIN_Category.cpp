/*
 * Builds the tabs of the template grid from the service's records and lets them be stored,
 * compared and hashed. The fixed categories are shared constants made on first use, and one of
 * them closes each list built here, so that list is never empty.
 */
#include "app/shell/JIN_Category.h"

#include "records/JIN_Category_Model.h"
#include "records/RecordCoding.h"

template <class V>
void describe(V &v, JIN_Category &r)
{
    v("id", r.id);
    v("name", r.name);
    v("jins", r.jins);
}

const JIN_Category &JIN_Category::placeholderNew()
{
    static const JIN_Category category{QStringLiteral("new"), QString(), {}};
    return category;
}

const JIN_Category &JIN_Category::myBodys()
{
    static const JIN_Category category{QStringLiteral("my_bodys"), QStringLiteral("我的垫图"), {}};
    return category;
}

const JIN_Category &JIN_Category::myUploadBody()
{
    static const JIN_Category category{QStringLiteral("my_upload_body_category"), QStringLiteral("上传垫图"), {}};
    return category;
}

JIN_Category JIN_Category::fromModel(const JIN_Category_Model &model)
{
    // A record without an ID gets another id at each conversion, so two conversions of it compare
    // unequal.
    return JIN_Category{model.ID ? *model.ID : JIN::newID(),
                        model.CatName.value_or(QStringLiteral("未知")), {}};
}

QList<JIN_Category> JIN_Category::listFromModels(const QList<JIN_Category_Model> &models)
{
    QList<JIN_Category> out;
    // Room for myBodys() at the end: three records give four categories.
    out.reserve(models.size() + 1);
    for (const JIN_Category_Model &model : models)
        out << fromModel(model);
    out << myBodys();
    return out;
}

superjson::Json JIN_Category::toStored() const
{
    return recordcoding::toStored(*this);
}

std::optional<JIN_Category> JIN_Category::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<JIN_Category>(json);
}

bool operator==(const JIN_Category &a, const JIN_Category &b)
{
    return a.id == b.id && a.jins == b.jins && a.name == b.name;
}

size_t qHash(const JIN_Category &category, size_t seed)
{
    // The seed runs through the pictures in turn, so their order counts too.
    seed = qHashMulti(seed, category.id, category.name, category.jins.size());
    for (const JIN &jin : category.jins)
        seed = qHash(jin, seed);
    return seed;
}
