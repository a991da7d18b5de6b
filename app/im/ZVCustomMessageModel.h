#pragma once

#include "app/net/ZVModel.h"

#include <QColor>

// A line as the user composes it in the chat keyboards; the room model turns it into an
// RCRichMessage and sends it.
class ZVCustomMessageModel : public ZVModel {
    ZV_RECORD(ZVCustomMessageModel)
    ZV_FIELD(QString, cotnent, setCotnent) // the typed text
    ZV_FIELD(bool, isAtAnchor, setIsAtAnchor)
    ZV_FIELD(QString, messageColorStr, setMessageColorStr) // six lowercase hex digits, sent as "textColor"
    ZV_FIELD(QString, itemID, setItemID)                   // "199", "100" or "101"; absent means "199"
    ZV_FIELD(qint64, colorStyle, setColorStyle)            // 0: none
public:
    // The keyboards' own display of the chosen colour; never sent.
    const QColor &messageColor() const { return m_messageColor; }
    void setMessageColor(const QColor &color) { m_messageColor = color; }

    // Styles 1-5 set messageColor and messageColorStr; any other style changes neither.
    void mapColorWithStyle(qint64 style);

private:
    QColor m_messageColor;
};
