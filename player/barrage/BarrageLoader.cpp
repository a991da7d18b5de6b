/*
 * Both readers answer nullopt rather than an empty list, so a caller can tell "not read" from "no
 * comments".
 */
#include "player/barrage/BarrageLoader.h"

std::optional<QList<BarrageDescriptor>> BarrageLoader::readDescriptorsWithFile(const QString &) {
    return std::nullopt;
}

std::optional<QList<BarrageDescriptor>> BarrageLoader::readDescriptorsWithDamakuFile(const QString &) {
    return std::nullopt;
}

void BarrageLoader::writeDescriptors(const QList<BarrageDescriptor> &, const QString &, const QVariantMap &) {
}
