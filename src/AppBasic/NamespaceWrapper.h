#pragma once

#include <QObject>
#include <QString>

// One shared animation namespace, handed to views far apart so their shared-element identifiers
// refer to one space. Changing it notifies nobody.
class NamespaceWrapper : public QObject
{
    Q_OBJECT
public:
    explicit NamespaceWrapper(QString nameSpace, QObject *parent = nullptr)
        : QObject(parent), m_namespace(std::move(nameSpace))
    {
    }

    QString nameSpace() const { return m_namespace; }
    void setNameSpace(const QString &nameSpace) { m_namespace = nameSpace; }

private:
    QString m_namespace;
};
