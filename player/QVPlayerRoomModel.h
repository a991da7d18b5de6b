#pragma once

#include <functional>
#include <memory>

class IdsFeedItem;
class RCRichMessage;
class ZVCustomMessageModel;

// What the player view asks of the room's model: the room's feed record, the barrage hook,
// sending a line typed in the full-screen chat bar and saving the room in the watching
// history. The room screen hands its model over through this.
class QVPlayerRoomModel {
public:
    using DanmuMessage = std::function<void(const std::shared_ptr<RCRichMessage> &message)>;

    virtual ~QVPlayerRoomModel() = default;
    virtual std::shared_ptr<IdsFeedItem> anchorModel() const = 0;
    virtual void setDanmuMessage(DanmuMessage hook) = 0;
    // `error` runs on the main thread when the line could not be sent (its text goes back to the
    // bar that sent it); `success` once the service took it.
    virtual void sendCustomMessage(const std::shared_ptr<ZVCustomMessageModel> &message,
                                   const std::function<void()> &success,
                                   const std::function<void()> &error) = 0;
    virtual void savePlayingHistory() = 0;
};
