#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class SandboxServer;

// Each area of the stand-in service installs its routes (and servers) here.
void installDiscoveryRoutes(SandboxServer &server);
void installPassportRoutes(SandboxServer &server);
void installSystemRoutes(SandboxServer &server);
void installStreamAddressRoutes(SandboxServer &server);
// The player's test controls (PlayerControls.cpp) and what the address route asks of them.
void installPlayerControls(SandboxServer &server);
QString playUrlOverride(SandboxServer &server, const QString &roomId); // "" when none
// The answers that give a room's streams at other addresses: on a port nobody listens on
// ("closed"), or where each sends the reader round in a loop of redirects ("loop").
bool rewritesAddresses(const QString &answer);
QJsonObject rewrittenStreams(const QString &answer, const QJsonObject &streams);
// The answer that offers only the first quality of a room's streams.
bool isFirstQualityAnswer(const QString &answer);
// The answer with code 0 and no address at all.
bool isNoAddressAnswer(const QString &answer);
// Sets a room's (or with an empty id every room's) answer as POST /sandbox/player/playurl does;
// false for an answer it does not know.
bool setPlayUrlAnswer(SandboxServer &server, const QString &roomId, const QString &answer);
bool startHeartbeatServer(SandboxServer &server, unsigned short port); // from SandboxServer::start
void installChatRoutes(SandboxServer &server);
bool startChatRelay(SandboxServer &server, quint16 port); // records the port as "chat"
void installStreamRoutes(SandboxServer &server);
void installApiRoutes(SandboxServer &server);
void installWebPageRoutes(SandboxServer &server);
void installPushRoutes(SandboxServer &server);
void installControlRoutes(SandboxServer &server);          // request log and faults
void installStaticRoutes(SandboxServer &server);           // pictures under /static/
bool startPushServer(SandboxServer &server, quint16 port); // records the port as "push"
void installRoomRoutes(SandboxServer &server);
void installGiftRoutes(SandboxServer &server);
void installCardsRoutes(SandboxServer &server); // fresh deck, search, columns, events, games
// The columns' odd sections (no or empty titles, games under an event style, uneven lists, a style
// without cells) in place of the usual ones, for tests of the screen's fallbacks.
void setOddColumnSections(SandboxServer &server, bool odd);
// The user's watching reward as the room's entry reply carries it (GiftRoutes.cpp keeps the
// ledger); a visitor's (empty id) counts from now.
QJsonObject watchingRewardStatus(SandboxServer &server, const QString &userId);
void installAnchorRoutes(SandboxServer &server);
// The anchor ids the user follows now (AnchorRoutes.cpp), oldest first.
QStringList sandboxFollows(SandboxServer &server, const QString &userId);
// A room record (sampleRoom) as the caller sees it: "followed" and the anchor's "follow_number"
// now, from the follows that the follow routes change (AnchorRoutes.cpp).
QJsonObject roomForCaller(SandboxServer &server, QJsonObject room, const QString &userId);
void installStoreRoutes(SandboxServer &server); // recharge packages, receipts and the in-app purchase store
void installShareRoutes(SandboxServer &server); // the outside apps' share posts
// An anchor's record as "/api/master/info" gives it to the caller (the follower count now, the
// caller's follow and live notices), or nothing for an unknown anchor.
std::optional<QJsonObject> anchorAsServed(SandboxServer &server, const QString &anchorId,
                                          const QString &userId);
// The share record of an anchor ("/api/share" with type "2"), or nothing for an unknown anchor.
std::optional<QJsonObject> anchorShareJson(SandboxServer &server, const QString &anchorId);
// Who is live, who plays what and how many watch (SampleCatalogue.cpp), read by every route that
// tells of it.
// The sample anchors (sandbox/data/anchors.json) with their games as records
// (sandbox/data/games.json), and one of them by id.
const QJsonArray &catalogueAnchors();
std::optional<QJsonObject> catalogueAnchor(const QString &anchorId);
// The rooms live now, in the hot list's order: the sample rooms whose anchors are live, then
// made-up rooms (each game's "live_count" in all), each with a live anchor of its own, whose record
// this gives by id.
const QJsonArray &liveRooms();
std::optional<QJsonObject> madeUpLiveAnchor(const QString &anchorId);
// The sample rooms whose anchors are live, in the sample data's order; whether one is.
QJsonArray liveSampleRooms();
bool isLiveSampleRoom(const QString &roomId);
// The games of sandbox/data/games.json, in its order, and one of them by id; a category's id is its
// game's.
const QJsonArray &catalogueGames();
std::optional<QJsonObject> catalogueGame(const QString &gameId);
// The live rooms of a game (of liveRooms(), in its order): as many as its "live_count".
QJsonArray liveRoomsOfGame(const QString &gameId);
// A room by its id: of the sample data (sandbox/data/rooms.json), or a made-up room of the live list.
std::optional<QJsonObject> sampleRoom(const QString &roomId);
// The me tab's calls: feedback (MeRoutes.cpp); what was sent, oldest first.
void installMeRoutes(SandboxServer &server);
QJsonArray sandboxFeedback(SandboxServer &server);
