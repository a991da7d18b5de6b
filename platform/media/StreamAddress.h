#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// What a stream address may be: the player takes addresses from a server, so only network
// protocols are allowed, never files or other local protocols.
namespace StreamAddress {

// Protocols FFmpeg may open for one stream, nested opens included (HLS segments, encrypted
// segments, TLS under https).
inline constexpr const char *kProtocolWhitelist = "http,https,tls,tcp,rtmp,crypto";

bool isAllowed(const QUrl &url);

// The host to look up before opening, or empty when there is none to look up (an IP literal).
QString hostToResolve(const QUrl &url);

// Answers whether a host name resolves. Runs on a worker thread.
using HostResolver = std::function<bool(const QString &host)>;
bool resolveWithSystem(const QString &host);

} // namespace StreamAddress
