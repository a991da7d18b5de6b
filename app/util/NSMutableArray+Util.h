#pragma once

#include <QList>

#include <functional>

// Helpers on lists.
namespace NSMutableArrayUtil {

// For each item in order: the first equal element of `list` is replaced in place by it, or it is
// appended. `equal` is the records' own equality (isEqual), which need not be operator==.
template <class T, class Equal = std::equal_to<T>>
void zv_addUniqueObjectsFromArray(QList<T> &list, const QList<T> &items, Equal equal = Equal()) {
    for (const T &item : items) {
        bool replaced = false;
        for (T &existing : list) {
            if (equal(existing, item)) {
                existing = item;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            list.append(item);
    }
}

} // namespace NSMutableArrayUtil
