/*
 * Creates comment descriptors and gives them their identifiers, drawn from one atomic counter, so
 * descriptors may be made on several threads. In process 4120, the third is "4120-3".
 */
#include "player/barrage/BarrageDescriptor.h"

#include <QCoreApplication>

#include <atomic>

namespace {
QString nextIdentifier() {
    static std::atomic<quint64> counter{0};
    // Process-unique: the process id keeps identifiers of records from different runs apart.
    return QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}
} // namespace

BarrageDescriptor::BarrageDescriptor() : m_identifier(nextIdentifier()) {}

BarrageDescriptor::BarrageDescriptor(const QString &spriteName)
    : m_spriteName(spriteName), m_identifier(nextIdentifier()) {}

BarrageDescriptor BarrageDescriptor::initWithString(const QString &string) {
    BarrageDescriptor d{NoIdentifier{}};
    d.m_string = string;
    return d;
}

// Going through the constructor draws the new identifier; only the name, parameters and text are
// carried over.
BarrageDescriptor BarrageDescriptor::copy() const {
    BarrageDescriptor d(m_spriteName);
    d.m_params = m_params;
    d.m_string = m_string;
    return d;
}
