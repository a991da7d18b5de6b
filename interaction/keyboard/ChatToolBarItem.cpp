/*
 * Builds toolbar button descriptions from a kind and three image names; the factory passes its
 * arguments unchanged to the constructor and returns a shared pointer, the form that
 * ChatToolBarItems lists hold.
 */
#include "interaction/keyboard/ChatToolBarItem.h"

ChatToolBarItem::ChatToolBarItem(ChatToolBarItemKind kind, const QString &normal, const QString &high,
                                 const QString &select)
    : m_itemKind(kind), m_normalStr(normal), m_highLStr(high), m_selectStr(select) {}

std::shared_ptr<ChatToolBarItem> ChatToolBarItem::barItemWithKind(ChatToolBarItemKind kind,
                                                                  const QString &normal, const QString &high,
                                                                  const QString &select) {
    return std::make_shared<ChatToolBarItem>(kind, normal, high, select);
}
