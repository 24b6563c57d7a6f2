/*
 * Turns the service's records into the JSON objects its replies carry. Each toJson copies the
 * fields under fixed key names whose mixed spelling is part of the format, and dates pass through
 * one of two UTC formatters. Some fields are left out while they have no value. The last function
 * returns constant settings and reads no record.
 */
#include "ServiceRecords.h"

#include <QJsonArray>

namespace {

// Leaves the key out instead of writing an empty string, so a reader can test for its presence.
void putIfSet(QJsonObject& object, const char* key, const QString& value)
{
    if (!value.isEmpty())
        object.insert(QLatin1String(key), value);
}

} // namespace

// The text names no time zone, so the shift to UTC must come first: 20:00 at UTC+8 becomes
// 12:00:00. An invalid time gives an empty string.
QString normalDate(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString millisecondDate(const QDateTime& time)
{
    // The quotes make T and Z plain letters, and zzz pads to three digits, so 5 ms prints as .005.
    // The Z is true only because of toUTC().
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QJsonObject AuthUser::toJson() const
{
    // The same id goes out under both user_id and id.
    return {{"user_id", userId},
            {"email_id", emailId},
            {"email", email},
            {"id", userId},
            {"created_at", millisecondDate(created)},
            {"updated_at", millisecondDate(updated)},
            {"verified", verified}};
}

QJsonObject UserPicture::toJson() const
{
    return {{"ID", id}, {"UserID", userId}, {"AType", type}, {"ImageURL", imageUrl},
            {"CreatedAt", normalDate(created)}};
}

QJsonObject FaceTask::toJson() const
{
    QJsonObject object{{"ID", id},       {"UserID", userId},       {"Source", source},
                       {"TargetURL", target}, {"TaskStatus", status}, {"CreatedTime", normalDate(created)}};
    putIfSet(object, "OutputURL", outputUrl);
    // A negative duration means none is known yet; zero is a real value and is written.
    if (duration >= 0)
        object.insert("Duration", duration);
    return object;
}

QJsonObject EmojiTask::toJson() const
{
    QJsonObject object{{"ID", id},
                       {"UserID", userId},
                       {"RawPrompt", rawPrompt},
                       {"ENPrompt", enPrompt},
                       {"TaskStatus", status},
                       {"CreatedTime", normalDate(created)}};
    // These three depend only on their own text, not on the status, so whoever changes the status
    // must also fill or clear them.
    putIfSet(object, "OutputURL", outputUrl);
    putIfSet(object, "OutputNoBkgURL", outputNoBkgUrl);
    putIfSet(object, "EmojiError", error);
    return object;
}

QJsonObject TemplateCategory::toJson() const
{
    return {{"ID", id}, {"CatName", name}, {"CreatedAt", normalDate(created)}};
}

// The record holds just the category's id, so the caller has to look up the name and pass it in.
QJsonObject TemplatePicture::toJson(const QString& categoryName) const
{
    return {{"ID", id}, {"category_id", categoryId}, {"category_name", categoryName},
            {"image_url", imageUrl}, {"CreatedAt", normalDate(created)}};
}

QJsonObject ServiceUser::toJson() const
{
    // The dates differ on purpose of format: created carries milliseconds and Z, while end_date
    // and updated use the plain form.
    QJsonObject object{{"UserID", id},
                       {"Email", email},
                       {"SUBS_COUNT", subsCount},
                       {"end_date", normalDate(endDate)},
                       {"UserName", name},
                       {"Invitations", invitations},
                       {"Tokens", tokens},
                       {"inviteReward", inviteReward},
                       {"payReward", payReward},
                       {"code", code},
                       {"created", millisecondDate(created)},
                       {"updated", normalDate(updated)}};
    putIfSet(object, "Avatar", avatar);
    return object;
}

QJsonObject extraSettingsJson()
{
    // Adjacent literals join into one string, so a line break exists only where \n is written. The
    // numbers go out as JSON numbers, 1.5 being the one fraction.
    return {
        {"intro_text",
         QStringLiteral("## ✨ 一键换脸\n上传一张清晰的正脸照片，选一张垫图，几秒后就能看到结果。\n"
                        "&nbsp;\n## 🎨 表情贴纸\n写一句话，生成带背景和透明背景的两种贴纸。\n"
                        "&nbsp;\n*本地服务：所有数据只保存在这台电脑的内存里。*")},
        {"pre_intro_text",
         QStringLiteral("## 使用前请注意\n- 照片里只有一张正脸\n- 光线充足，不戴墨镜\n"
                        "- 垫图里的人物尽量朝前\n- 处理一般只要几秒钟\n- 结果保存在任务列表里\n"
                        "- 不要上传他人的隐私照片")},
        {"completion_4_8", 30},
        {"prompt_4_8", 15},
        {"completion_4_32", 60},
        {"prompt_4_32", 30},
        {"prompt_35_16", 1.5},
        {"completion_35_16", 2},
        {"limit_token_3_5", 4096},
        {"limit_token_3_5_16", 16384},
        {"limit_token_4_8", 8192},
        {"limit_token_4_32", 32768},
        {"supportAlipay", true},
        {"blacklist", QJsonArray{QStringLiteral("blocked@example.test")}},
        {"good_review_award", 1},
        {"inReviewVersion", QStringLiteral("0.1.0")},
    };
}
