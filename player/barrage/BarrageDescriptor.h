#pragma once

#include <QString>
#include <QVariantMap>

// What a client sends to have one comment flown: the name of a sprite class and that
// sprite's parameters, keyed by property name, plus "delay" (seconds).
//
// C++ copies (copy constructor, assignment) keep the identifier; copy() is the
// descriptor's own copy, which gets a new identifier.
class BarrageDescriptor {
public:
    BarrageDescriptor(); // new identifier, empty parameters
    explicit BarrageDescriptor(const QString &spriteName);
    // Keeps a text; parameters empty and no identifier. Nothing in the program uses it.
    static BarrageDescriptor initWithString(const QString &string);

    BarrageDescriptor copy() const;

    QString spriteName() const { return m_spriteName; }
    void setSpriteName(const QString &name) { m_spriteName = name; }
    QVariantMap &params() { return m_params; }
    const QVariantMap &params() const { return m_params; }
    QString identifier() const { return m_identifier; }
    QString string() const { return m_string; }

private:
    struct NoIdentifier {};
    explicit BarrageDescriptor(NoIdentifier) {}

    QString m_spriteName;
    QVariantMap m_params;
    QString m_identifier;
    QString m_string;
};
