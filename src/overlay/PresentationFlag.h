#pragma once

#include <QObject>

// A sender's "is presented" flag, shared with the container that shows its view: the container sets
// it false when it dismisses the view, and the sender may set it false to dismiss it. GUI thread only.
class PresentationFlag : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY changed)
public:
    explicit PresentationFlag(bool value = false, QObject *parent = nullptr) : QObject(parent), m_value(value) {}
    bool value() const { return m_value; }
    void setValue(bool v)
    {
        if (v == m_value)
            return;
        m_value = v;
        emit changed(v);
    }

Q_SIGNALS:
    void changed(bool value);

private:
    bool m_value;
};
