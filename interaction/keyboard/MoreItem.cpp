/*
 * Builds the more panel's entries, normalising the image names and keeping the title just as
 * given.
 */
#include "interaction/keyboard/MoreItem.h"

namespace {
// isEmpty() is true for null and for empty text alike, while isNull() tells them apart; after this
// a missing image is always null.
QString noneWhenEmpty(const QString &name) {
    return name.isEmpty() ? QString() : name;
}
} // namespace

MoreItem::MoreItem(const QString &picName, const QString &highLightPicName, const QString &itemName)
    : m_itemPicName(noneWhenEmpty(picName)), m_itemHighlightPicName(noneWhenEmpty(highLightPicName)),
      m_itemName(itemName) {}

std::shared_ptr<MoreItem> MoreItem::moreItemWithPicName(const QString &picName,
                                                        const QString &highLightPicName,
                                                        const QString &itemName) {
    return std::make_shared<MoreItem>(picName, highLightPicName, itemName);
}
