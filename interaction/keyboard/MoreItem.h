#pragma once

#include <QList>
#include <QString>

#include <memory>

// One entry of the more panel: its image, highlighted image and title. An empty image name is
// kept as none (a null text), so the entry shows no image.
class MoreItem {
public:
    MoreItem() = default;
    MoreItem(const QString &picName, const QString &highLightPicName, const QString &itemName);
    static std::shared_ptr<MoreItem>
    moreItemWithPicName(const QString &picName, const QString &highLightPicName, const QString &itemName);

    QString itemPicName() const { return m_itemPicName; }
    QString itemHighlightPicName() const { return m_itemHighlightPicName; }
    QString itemName() const { return m_itemName; }

private:
    QString m_itemPicName;
    QString m_itemHighlightPicName;
    QString m_itemName;
};

using MoreItems = QList<std::shared_ptr<MoreItem>>;
