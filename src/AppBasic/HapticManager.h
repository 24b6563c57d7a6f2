#pragma once

#include <QVariant>

// One place to ask for haptic feedback. A desktop has none: every request does nothing, and the
// impact object only remembers the last style asked for.
class HapticManager
{
public:
    class Impact
    {
    public:
        enum class ImpactStyle { light, medium, heavy, soft, rigid };
        void occur(ImpactStyle style);
        void prepare() {}
        ImpactStyle style = ImpactStyle::light;
        QVariant generator;
    };

    class Selection
    {
    public:
        void occur() {}
        void prepare() {}
        QVariant generator;
    };

    class Notification
    {
    public:
        enum class NotificationType { success, warning, error };
        void occur(NotificationType) {}
        void prepare() {}
        QVariant generator;
    };

    static Impact &impact();
    static Selection &selection();
    static Notification &notification();

    HapticManager() = delete;
};
