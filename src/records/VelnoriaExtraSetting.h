#pragma once

#include "json/JSONValue.h"

#include <QString>
#include <QStringList>

#include <optional>

struct VelnoriaUser;

// Settings the service sends for all users. Every field has a default, so a record exists before the
// first fetch and a reply that leaves keys out still gives a complete record.
struct VelnoriaExtraSetting {
    QString intro_text = defaultIntroText();
    QString pre_intro_text = defaultPreIntroText();
    qint64 completion_4_8 = 30;
    qint64 prompt_4_8 = 15;
    qint64 completion_4_32 = 60;
    qint64 prompt_4_32 = 30;
    double prompt_35_16 = 1.5;
    qint64 completion_35_16 = 2;
    qint64 limit_token_3_5 = 4096;
    qint64 limit_token_3_5_16 = 16384;
    qint64 limit_token_4_8 = 8192;
    qint64 limit_token_4_32 = 32768;
    bool supportAlipay = true;
    QStringList blacklist;
    qint64 good_review_award = 1;
    QString inReviewVersion = QStringLiteral("0.1.0");

    static QString defaultIntroText();
    static QString defaultPreIntroText();

    static VelnoriaExtraSetting fromReply(const superjson::Json &json);
    // Strict: every one of the sixteen keys is required with its kind.
    static std::optional<VelnoriaExtraSetting> fromStored(const superjson::Json &json);
    // All sixteen keys, in field order.
    superjson::Json toStored() const;

    // The e-mail block check: a user without an e-mail is blocked; otherwise whether blacklist holds
    // that exact address.
    bool blocks(const VelnoriaUser &user) const;

    friend bool operator==(const VelnoriaExtraSetting &, const VelnoriaExtraSetting &) = default;
};
