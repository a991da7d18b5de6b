#pragma once

#include "player/barrage/BarrageDescriptor.h"

#include <QList>
#include <QVariantMap>

#include <optional>

// Reading and writing comment files is not offered: these read nothing and write nothing.
// Kept as the barrage renderer's file interface; nothing calls it.
class BarrageLoader {
public:
    static std::optional<QList<BarrageDescriptor>> readDescriptorsWithFile(const QString &file);
    static std::optional<QList<BarrageDescriptor>> readDescriptorsWithDamakuFile(const QString &file);
    static void writeDescriptors(const QList<BarrageDescriptor> &descriptors, const QString &file,
                                 const QVariantMap &additional);
};
