/*
 * Maps the extra settings to and from JSON, supplies two built-in Markdown texts, and decides
 * whether a user is blocked. Replies are read leniently, falling back to a logged default record,
 * while stored settings are read strictly.
 */
#include "records/VelnoriaExtraSetting.h"

#include "records/RecordCoding.h"
#include "records/VelnoriaUser.h"

template <class V>
void describe(V &v, VelnoriaExtraSetting &r)
{
    // Each key repeats its field's name exactly. The spelling is uneven, as in completion_35_16
    // beside limit_token_3_5_16, so a key cannot be derived from its neighbours.
    v("intro_text", r.intro_text);
    v("pre_intro_text", r.pre_intro_text);
    v("completion_4_8", r.completion_4_8);
    v("prompt_4_8", r.prompt_4_8);
    v("completion_4_32", r.completion_4_32);
    v("prompt_4_32", r.prompt_4_32);
    v("prompt_35_16", r.prompt_35_16);
    v("completion_35_16", r.completion_35_16);
    v("limit_token_3_5", r.limit_token_3_5);
    v("limit_token_3_5_16", r.limit_token_3_5_16);
    v("limit_token_4_8", r.limit_token_4_8);
    v("limit_token_4_32", r.limit_token_4_32);
    v("supportAlipay", r.supportAlipay);
    v("blacklist", r.blacklist);
    v("good_review_award", r.good_review_award);
    v("inReviewVersion", r.inReviewVersion);
}

QString VelnoriaExtraSetting::defaultIntroText()
{
    // Markdown collapses blank lines, so the two "&nbsp;" paragraphs are what keeps a visible gap
    // between the sections.
    return QStringLiteral("## 🎁 注册即送额度\n"
                          "新用户注册后即可获得免费体验额度，马上和你的 AI 伙伴聊起来。\n\n"
                          "&nbsp;\n\n"
                          "&nbsp;\n\n"
                          "## 🤝 邀请好友一起玩\n"
                          "每邀请一位好友完成注册，你和好友都能获得额外的聊天额度。\n\n"
                          "*奖励以活动页面公布的规则为准。*");
}

QString VelnoriaExtraSetting::defaultPreIntroText()
{
    // Each "\n" ends a list item; without it two items would run together on one line.
    return QStringLiteral("## 认识你的 AI 聊天伙伴\n"
                          "- 随时随地陪你聊天解闷\n"
                          "- 记住你的喜好和习惯\n"
                          "- 帮你写作、翻译和总结\n"
                          "- 支持图片和语音输入\n"
                          "- 多种角色自由切换\n"
                          "- 聊天内容加密保存");
}

VelnoriaExtraSetting VelnoriaExtraSetting::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<VelnoriaExtraSetting>(json);
}

std::optional<VelnoriaExtraSetting> VelnoriaExtraSetting::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<VelnoriaExtraSetting>(json);
}

superjson::Json VelnoriaExtraSetting::toStored() const
{
    return recordcoding::toStored(*this);
}

bool VelnoriaExtraSetting::blocks(const VelnoriaUser &user) const
{
    // A user without an Email is blocked even when the blacklist is empty. That test comes first
    // because the lookup dereferences Email.
    return !user.Email || blacklist.contains(*user.Email);
}
