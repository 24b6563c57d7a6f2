/*
 * Supplies the application's version facts, the About box text and the check whether the running
 * version is newer than a given one. The facts are gathered once from build-time macros into a
 * shared AppInfo; the overloads without explicit values pass them on to those that take values,
 * where the rules are. The comparison has no failure result: a missing or odd part settles it one
 * way or the other.
 */
#include "AppBasic/AppBase.h"

#include "AppBasic/EnviromentDevMode.h"
#include "AppBasic/KitResourceBundle.h"

#include <QFont>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#ifndef TOVIX_SHORT_VERSION
#define TOVIX_SHORT_VERSION ""
#endif
#ifndef TOVIX_BUILD_NUMBER
#define TOVIX_BUILD_NUMBER ""
#endif

namespace {
std::optional<QString> nonEmpty(const char *text)
{
    const QString s = QString::fromUtf8(text);
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

// An optional sign, then decimal digits, within 64 bits.
std::optional<qint64> decimal(const QString &part)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(part).hasMatch())
        return std::nullopt;
    // The pattern keeps out surrounding spaces, which toLongLong would accept. Digits beyond 64
    // bits leave ok false, so such a part counts as no number.
    bool ok = false;
    const qint64 v = part.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}
} // namespace

const AppInfo &AppBase::info()
{
    static const AppInfo info{nonEmpty(TOVIX_SHORT_VERSION), nonEmpty(TOVIX_BUILD_NUMBER),
                              QStringLiteral("app.tovix.Tovix")};
    return info;
}

QString AppBase::versionText(const AppInfo &info)
{
    return QStringLiteral("Version ") + info.shortVersion.value_or(QString()) + QStringLiteral(" (")
        + info.buildNumber.value_or(QString()) + QStringLiteral(")");
}

QString AppBase::versionText()
{
    static const QString text = versionText(info());
    return text;
}

bool AppBase::isNewer(const std::optional<QString> &running, const QString &version)
{
    if (!running)
        return false;
    const QStringList mine = running->split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList theirs = version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (mine.isEmpty())
        return false;
    if (theirs.isEmpty())
        return true;
    // The first differing part decides, as a number: 1.10 is newer than 1.9. When all shared parts
    // are equal, the running version is newer only if it has more of them: 1.2.0 is newer than
    // 1.2, but 1.2 is not newer than 1.2.0. The two size checks keep the next index in range.
    for (qsizetype i = 0;; ++i) {
        const auto a = decimal(mine[i]);
        const auto b = decimal(theirs[i]);
        // A part that is no number ends the comparison in favour of the running version: 1.beta
        // against 1.5 gives true.
        if (!a || !b)
            return true;
        if (*a != *b)
            return *a > *b;
        if (i + 1 >= mine.size())
            return false;
        if (i + 1 >= theirs.size())
            return true;
    }
}

bool AppBase::isNewerThan(const QString &version)
{
    return isNewer(shortVersion(), version);
}

QString AppBase::aboutPanelCredits(const QString &versionText, bool developerMode, bool debugEnvironment)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(5, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(spacing);

    QTextCharFormat versionFormat;
    QFont system;
    system.setPixelSize(14);
    versionFormat.setFont(system);
    cursor.insertText(versionText, versionFormat);
    cursor.insertBlock(spacing);

    QTextCharFormat creditFormat;
    QFont script;
    script.setFamilies({QStringLiteral("Savoye Let"), QStringLiteral("URW Chancery L"), QStringLiteral("Z003")});
    script.setItalic(true);
    script.setPixelSize(12);
    creditFormat.setFont(script);
    cursor.insertText(QStringLiteral("Designed with care by the Tovix team"), creditFormat);

    const KitResourceBundle &kit = kitResourceBundle();
    if (developerMode) {
        // The empty character format keeps the credit line's script font from carrying over.
        cursor.insertBlock(spacing, QTextCharFormat());
        cursor.insertText(kit.localizedString(QStringLiteral("dev_mode_str")), QTextCharFormat());
    }
    if (debugEnvironment) {
        cursor.insertBlock(spacing, QTextCharFormat());
        cursor.insertText(kit.localizedString(QStringLiteral("debug_env_str")), QTextCharFormat());
    }
    return document.toHtml();
}

QString AppBase::aboutPanelCredits()
{
    const EnviromentDevMode &mode = EnviromentDevMode::shared();
    return aboutPanelCredits(versionText(), mode.developerMode(), mode.environment() == EnvironmentType::debug);
}
