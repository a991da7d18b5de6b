#pragma once

#include "app/im/ZVRichMessageGiftAction.h"
#include "app/im/ZVRichMessageSilenceAction.h"

#include <memory>

// The parsed "extra" of a room line. Built by the JSON-to-model mapper with keys equal to
// the field names; the two actions come only from "action", as the line's item id says
// (RCRichMessage::modelExtraData), never from keys of their own names.
class RichMessageExtra : public ZVRecord {
    ZV_RECORD(RichMessageExtra)
    ZV_FIELD(QString, textColor, setTextColor) // "ff0000", "0xf69200", "#..."
    ZV_FIELD(QString, nickColor, setNickColor)
    ZV_FIELD(qint64, superId, setSuperId) // above 0: a super manager's line
    ZV_FIELD(QString, nickName, setNickName)
    ZV_FIELD(bool, atAnchor, setAtAnchor)
    ZV_FIELD(QString, userID, setUserID) // the user a notice is about (items 2 and 200)
    ZV_FIELD(qint64, duration, setDuration)
public:
    const std::shared_ptr<ZVRichMessageGiftAction> &giftAction() const { return m_giftAction; }
    void setGiftAction(std::shared_ptr<ZVRichMessageGiftAction> action) { m_giftAction = std::move(action); }
    const std::shared_ptr<ZVRichMessageSilenceAction> &silenceAction() const { return m_silenceAction; }
    void setSilenceAction(std::shared_ptr<ZVRichMessageSilenceAction> action) {
        m_silenceAction = std::move(action);
    }

private:
    std::shared_ptr<ZVRichMessageGiftAction> m_giftAction;
    std::shared_ptr<ZVRichMessageSilenceAction> m_silenceAction;
};
