#pragma once

#include "app/net/ZVError.h"
#include "platform/im/RCMessage.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ChatRoomAuthorityManager;
class IdsFeedItem;
class RCRichMessage;
class RoomAuthorityModel;
class ZVCustomMessageModel;
class ZVGiftDataManager;
class ZVHotword;
class ZVShareModel;

// The local status lines the room writes into its own chat list (item "-1", never sent).
enum LivingRoomStatusLine : qint64 {
    LivingRoomStatusLineWelcome = 1,       // "欢迎加入%@的直播间"
    LivingRoomStatusLineConnecting = 2,    // "弹幕连接中..."
    LivingRoomStatusLineConnected = 3,     // "弹幕连接成功"
    LivingRoomStatusLineJoinError = 4,     // "加入直播间出错了,正在尝试重连..."
    LivingRoomStatusLineSilenced = 201,    // "你已被禁言"
    LivingRoomStatusLineBlacklisted = 202, // "你已被拉黑"
};

// The one room model of the process: the open room's feed record, its chat line pool, the
// user's authority in it, share information, hot words and gift list. It makes the room's
// server calls, connects the chat client, joins the room's chat room, filters what arrives
// and sends the user's lines. The room screen drives it in this order for each room: set
// roomID; getRoomInfo; on success initRongClond (then joinChatRoom once connected),
// fetchShareInfo and receiptEnterRoomService; on leaving, reset.
//
// Threads: everything is called on the main thread (fetchShareInfo may be called from any).
// Every completion, the pool and the three hooks run on the main thread. The chat client's
// receive and status hooks run on the client's own queue; there the model reads only the
// feed record, the block list and the current user's id, each behind a lock.
//
// Room visits: getRoomInfo and reset start a new visit. Work that belongs to an earlier visit
// (a late reply, a connect or join outcome, a line still on its way to the pool) is dropped
// without calling anything.
class LivingRoomViewModel : public QObject,
                            public RCIMReceiveMessageDelegate,
                            public RCIMConnectionStatusDelegate {
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    using Line = std::shared_ptr<RCRichMessage>;
    using LineHook = std::function<void(const Line &line)>;
    using Hotwords = QList<std::shared_ptr<ZVHotword>>;

    static constexpr int kMaxPoolLines = 171; // trimmed by the 20 oldest when above 170
    static constexpr double kPoolDelaySeconds = 0.1;
    static constexpr double kSendIntervalSeconds = 2.0;

    // Error of getRoomInfo without a room, or whose reply names none.
    static const QString kLocalErrorDomain;             // "localerror"
    static const QString kRoomMissingText;              // "房间信息不存在，可能已经停播了!"
    static const QString kJoinErrorDomain;              // "Rong clould Join room Error"
    static const QString kDidFetchRoomInfoNotification; // "kLivingRoomDidFetchRoomInfoNotificaion"
    // The red toast of a line that could not be sent.
    static const QString kNotSentText; // "消息发送失败，请稍后重试"

    static LivingRoomViewModel &manager();
    // The logged-in user's id, or an absent text (main thread).
    static QString loggedInUserId();

    // ---- State ----
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString &roomID) { m_roomID = roomID; }
    // The pool of the open room, oldest first; absent after reset.
    const std::optional<QList<Line>> &messageArray() const { return m_messageArray; }
    // The room's feed record from "/api/room": jump_id (the room id of every later call),
    // chatroom_id, nick_name, acc_id, game_id. Shared with the banner; absent after reset.
    std::shared_ptr<IdsFeedItem> anchorModel() const;
    std::shared_ptr<ZVShareModel> shareModel() const { return m_shareModel; }
    // The user's authority in the open room; absent until the enter call succeeded, and again
    // after reset.
    std::shared_ptr<RoomAuthorityModel> roomAuthorityModel() const { return m_roomAuthorityModel; }
    // The hot-barrage phrases of the last room whose list was not empty.
    const Hotwords &hotwords() const { return m_hotwords; }
    ChatRoomAuthorityManager &roomAuthorityManager();
    ZVGiftDataManager &giftDataManager();
    // The number of the current room visit.

    // Lines that entered the pool in one pass of the main thread, handed over once in the next
    // pass with how many came (the chat list takes them and decides its scrolling once).
    using LinesHook = std::function<void(int added)>;
    void setMessageReceived(LinesHook hook) { m_messageReceived = std::move(hook); }
    // Chat, barrage and gift lines, after they entered the pool (the player's barrage).
    void setDanmuMessage(LineHook hook) { m_danmuMessage = std::move(hook); }
    // Gift lines whose gift asks to flash (the room's gift flash display).
    void setFlashMessage(LineHook hook) { m_flashMessage = std::move(hook); }

    // ---- Room ----
    // POST "/api/room" {"room_id", "uuid", "acid"}. On success: the feed record, the gift
    // list request, the welcome line, the notification, then the completion. No room id, or a
    // reply without a room: "localerror" -1 "房间信息不存在，可能已经停播了!". A request that
    // hears nothing for `silenceLimitMs` (when given) fails as out of reach.
    void getRoomInfo(Completion completion, int silenceLimitMs = 0);
    // POST "/live/room/enter"; keeps the authority record. Nothing without a room id; a failure
    // is an error "加入房间失败".
    void receiptEnterRoomService(Completion completion);
    // POST "/live/room/leave".
    void receiptLeaveRoomService();
    // Quits and logs the client out, writes "弹幕连接中...", fetches a chat token and connects.
    // An error writes "加入直播间出错了,正在尝试重连..." after the completion ran.
    void initRongClond(Completion completion);
    // Installs the hooks and joins the room's chat room (no earlier lines). Error 23408
    // (silenced) counts as joined. When the connection of a joined room drops later, the
    // room writes "加入直播间出错了,正在尝试重连..." and `lost` runs, once, on the main thread
    // (the room screen connects again); a join whose connection is already gone is a failure.
    void joinChatRoom(Completion completion, std::function<void()> lost = {});
    void handleWithErrorCode(qint64 code);
    // Quits the room's chat room (when the room names one) and logs the client out.
    void quitChatRoom();
    // Ends the room: quits the chat, reports leaving, forgets blocks, the authority record,
    // the pool and the feed record.
    void reset();

    // ---- Lines ----
    // The chat client's hooks (its receive queue).
    void onReceived(const RCMessage &message, int nLeft, QObject *object) override;
    void onConnectionStatusChanged(RCConnectionStatus status) override;
    // True keeps the line; applies the "@" rewrite and hands flashing gift lines on. Any thread.
    bool filteReceivedMessage(const Line &line);
    // Appends the line to the pool 0.1 s later on the main thread, if the room is still open.
    void addToLocalPool(const Line &line);
    void broadcastDanmuMessage(const Line &line);
    // Any thread.
    void addLocalRoomStatusMessage(qint64 kind);
    // Sends a composed line into the room's chat room, at most one attempt every 2.0 s (wall
    // clock; a refused attempt counts). The line enters the pool once the service took it, and
    // `success` runs. A line the room cannot send (no chat room, the chat away, no answer within
    // the client's limit for a send, any error but 23408, which writes "你已被禁言") shows
    // "消息发送失败，请稍后重试" and runs `error`, by which its sender hands the text back: typed
    // text is never lost without a word. Both run on the main thread after this returns, and
    // only for the room visit they were sent in; a line refused for coming too soon, one without
    // text and a silenced user's line run neither.
    void sendCustomMessage(const ZVCustomMessageModel &message, const std::function<void()> &success = {},
                           const std::function<void()> &error = {});
    // Forgets the last attempt, as at the start of the program (tests, which run many rooms and
    // clocks in one program).
    void resetSendMarkForTesting() { m_lastTimeInterval = 0; }
    // Nothing for a composed line without text.
    Line createRichMessage(const ZVCustomMessageModel &message) const;
    void messageAppendUserInfo(RCRichMessage &line) const;

    // ---- Other room calls ----
    // GET "/cms/hotWords/getListByGameId"; the completion gets the current hot words, also
    // after a failure. Nothing runs for a reply of a room that was left.
    void fetchHotwordsCompletion(std::function<void(const Hotwords &hotwords)> completion);
    void requestHotwordsGameID(const QString &gameId, Completion completion);
    // POST "/api/share" {"id", "type": "1"}; keeps the share record and prefetches its picture.
    void fetchShareInfo(const QString &roomId, Completion completion);
    void fetchGiftList();
    // Sends one gift to the room's anchor through the gift service (which the gift panels call
    // themselves, for the send that debits the balance).
    void sendGiftWithID(qint64 giftId, std::function<void(const std::optional<ZVError> &error)> completion);
    // Stores the room in the watching history.
    void savePlayingHistory();

    // ---- Authority ----
    // The user is the room's master or one of its managers.
    bool isRoomMaster() const;
    // Applies a manager's action to the line's sender: 1 silence for extraInfo "time" seconds,
    // 2 blacklist, 3 lift the silence, 4 lift the blacklist.
    void handleUerAuthorityActcionByMessage(const RCRichMessage &message, qint64 type,
                                            const QVariantMap &extraInfo);

private:
    LivingRoomViewModel();

    // Runs fn on the main thread if the visit is still gen (and the chat attempt, when given).
    void onMainIfCurrent(quint64 gen, std::function<void()> fn);
    void appendToPool(const Line &line);
    void reportNewLine();
    // Writes a line of the chat connection's status (connecting, connected, join error) when it
    // tells the chat list something new; `write` false only notes it.
    void tellChatStatus(qint64 kind, bool write = true);
    static void tellNotSent(const std::function<void()> &error);
    void refreshCurrentUserId();
    QString currentUserId() const;
    QString chatroomID() const;
    void setAnchorModel(std::shared_ptr<IdsFeedItem> anchor);
    quint64 startVisit();

    QString m_roomID;
    std::optional<QList<Line>> m_messageArray;
    std::shared_ptr<ZVShareModel> m_shareModel;
    std::shared_ptr<RoomAuthorityModel> m_roomAuthorityModel;
    Hotwords m_hotwords;
    std::unique_ptr<ChatRoomAuthorityManager> m_roomAuthorityManager;
    ZVGiftDataManager *m_giftDataManager = nullptr;
    double m_lastTimeInterval = 0;

    LinesHook m_messageReceived;
    int m_unreportedLines = 0; // pooled in this pass, not yet handed to messageReceived
    LineHook m_danmuMessage;
    LineHook m_flashMessage;

    // The feed record, the visit number and the current user's id are read on the chat
    // client's queue while the main thread writes them.
    mutable QMutex m_stateMutex;
    std::shared_ptr<IdsFeedItem> m_anchorModel;
    QString m_currentUserId;
    std::atomic<quint64> m_generation{0};
    std::atomic<quint64> m_chatAttempt{0};
    // The chat attempt whose room is joined (0: none) and what its loss runs (main thread).
    quint64 m_joinedAttempt = 0;
    qint64 m_chatSays = 0; // the connection's last status line in this visit (main thread)
    std::function<void()> m_chatLost;
};
