#pragma once

#include "overlay/ContainerConfiguration.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class PresentationFlag;
class QWidget;

// A type-erased view: a factory that builds the widget on the GUI thread, and the name of its type
// for the log. The factory may be called from the GUI thread only and must capture thread-safe data.
struct AnyContainerView
{
    QString typeName;
    std::function<QWidget *(QWidget *parent)> make;

    template<class W, class... Args>
    static AnyContainerView of(Args... args)
    {
        return {QString::fromLatin1(W::staticMetaObject.className()).section(QLatin1String("::"), -1),
                [=](QWidget *parent) -> QWidget * { return new W(args..., parent); }};
    }
};

// One view on its way into, or inside, a container.
struct IdentifiableContainerView
{
    IdentifiableContainerView(const QUuid &id, AnyContainerView view, ContainerViewConfiguration configuration,
                              std::shared_ptr<PresentationFlag> isPresented = {})
        : id(id), view(std::move(view)), configuration(std::move(configuration)),
          isPresented(std::move(isPresented)), timeStamp(QDateTime::currentDateTimeUtc())
    {
    }

    QUuid id;
    AnyContainerView view;
    ContainerViewConfiguration configuration;
    std::shared_ptr<PresentationFlag> isPresented;
    QDateTime timeStamp;
    // Set at every entry into a queue, from one process-wide counter: orders views that entered within
    // the same millisecond, where the stamp alone would tie.
    quint64 sequence = 0;
};
