#pragma once

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"
#include "discovery/SectionStyle.h"

#include <QSizeF>

// A section the server defines: the home screen's sections and the hot list's reply. Its
// entries are feed records in server order; its own jump fields lead to the section's "more".
// Sections are equal when their names are.
class IdsCategoryItem : public ZVModel, public ZVJumpItemProtocol {
    ZV_RECORD(IdsCategoryItem)
    ZV_FIELD(QString, name, setName)
    ZV_FIELD(QString, style, setStyle)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(QString, tag, setTag)
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
    ZV_FIELD(QList<std::shared_ptr<IdsFeedItem>>, data, setData)
public:
    // The home screen's section styles.
    enum Style : qint64 {
        StyleBanner = 11,
        StyleHotColumns = 12,
        StyleBigRoom = SectionStyle::BigRoom,
        StyleSmallRoom = SectionStyle::SmallRoom,
        StyleLongAd = SectionStyle::LongAd,
        StyleShortAd = SectionStyle::ShortAd,
    };

    static QString tableName() { return QStringLiteral("ids_category_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("name"); }
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }

    // The integer value of `style` (0 when absent or not a number).
    qint64 styleValue() const { return SectionStyle::value(m_style); }
    // The size of one cell of this section on a screen `screenWidth` points wide; 0 x 0 for a
    // style the client does not know.
    QSizeF itemSizeAccordingStyle(double screenWidth) const;

    // As a jump record it has no url field: a web jump uses the jump id as the address.
    QString jumpTitle() const override { return title(); }
    QJsonObject jumpRecordJson() const override { return dataDictionary(); }
};
