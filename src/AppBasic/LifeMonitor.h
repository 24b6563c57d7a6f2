#pragma once

#include <QObject>
#include <QString>

// Tracing aids: one line when an object is made and one when it goes ("UserView init", "UserView deinit").
class LifeMonitor
{
public:
    explicit LifeMonitor(QString name);
    ~LifeMonitor();
    LifeMonitor(const LifeMonitor &) = delete;
    LifeMonitor &operator=(const LifeMonitor &) = delete;

    const QString name;
};

// Prints "type:<type> id:<id> init" and "… deinit"; the id is drawn from 0 to 1000.
class StateObjectClass : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    explicit StateObjectClass(QString type, QObject *parent = nullptr);
    ~StateObjectClass() override;

    QString type() const { return m_type; }
    int id() const { return m_id; }
    int count() const { return m_count; }
    void setCount(int count);

Q_SIGNALS:
    void countWillChange(int newCount);
    void countChanged(int count);

private:
    int m_count = 0;
    QString m_type;
    int m_id;
};
