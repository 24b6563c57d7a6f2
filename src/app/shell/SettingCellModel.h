#pragma once

#include "app/shell/TaggedClosure.h"

#include <QIcon>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

// One row of a settings list. Equal field by field: pictures by their icon's identity, the right
// view and the action by their ids (never by their functions).
struct SettingCellModel {
    std::optional<QString> emoji;
    std::optional<QIcon> icon;
    std::optional<QString> iconURL;
    QString text;
    std::optional<QString> subText;
    std::optional<QIcon> rightIcon;
    // Makes the view at the row's right end (a picker, say), as a child of the given parent.
    std::optional<TaggedClosure<QWidget *(QWidget *)>> rightView;
    std::optional<TaggedClosure<void()>> action;

    // The trailing icon: only a row with an action has one, its rightIcon at 17 × 17 or else
    // "chevron.right" at 6 × 10.
    struct Trailing {
        QIcon icon;
        QSize size;
        bool chevron = false;
    };
    std::optional<Trailing> trailingIcon() const;

    static constexpr QSize rightIconSize{17, 17};
    static constexpr QSize chevronSize{6, 10};

    friend bool operator==(const SettingCellModel &a, const SettingCellModel &b);
};

size_t qHash(const SettingCellModel &row, size_t seed = 0);
