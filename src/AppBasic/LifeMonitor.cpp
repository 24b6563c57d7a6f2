/*
 * Logs the creation and destruction of objects through qInfo, and announces count changes with one
 * signal before and one after the assignment.
 */
#include "AppBasic/LifeMonitor.h"

#include <QDebug>
#include <QRandomGenerator>

LifeMonitor::LifeMonitor(QString n) : name(std::move(n))
{
    qInfo().noquote() << name + QStringLiteral(" init");
}

LifeMonitor::~LifeMonitor()
{
    qInfo().noquote() << name + QStringLiteral(" deinit");
}

// bounded() excludes its limit, so 1001 gives 0 to 1000; two objects can draw the same id.
StateObjectClass::StateObjectClass(QString type, QObject *parent)
    : QObject(parent), m_type(std::move(type)), m_id(int(QRandomGenerator::global()->bounded(1001)))
{
    qInfo().noquote() << QStringLiteral("type:") + m_type + QStringLiteral(" id:") + QString::number(m_id) + QStringLiteral(" init");
}

StateObjectClass::~StateObjectClass()
{
    qInfo().noquote() << QStringLiteral("type:") + m_type + QStringLiteral(" id:") + QString::number(m_id) + QStringLiteral(" deinit");
}

// Going from 2 to 5, a directly connected countWillChange slot still reads 2 from count().
void StateObjectClass::setCount(int count)
{
    Q_EMIT countWillChange(count); // observers hear of a change before it is made
    m_count = count;
    Q_EMIT countChanged(count);
}
