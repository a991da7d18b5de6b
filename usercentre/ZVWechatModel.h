#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// A WeChat share record. Giving it a new icon address fetches that picture into the image caches
// ahead of a post; the fetch is asked for on the main thread, like every share picture's.
// Kept beside the share sheet, which does not use it: only its tests do.
class ZVWechatModel {
public:
    using Prefetcher = std::function<void(const QUrl &address)>;
    // Without a prefetcher the shared image loader fetches.
    explicit ZVWechatModel(Prefetcher prefetcher = {});

    qint64 wechatChannel() const { return m_wechatChannel; }
    void setWechatChannel(qint64 value) { m_wechatChannel = value; }
    qint64 wechatType() const { return m_wechatType; }
    void setWechatType(qint64 value) { m_wechatType = value; }
    qint64 contentType() const { return m_contentType; }
    void setContentType(qint64 value) { m_contentType = value; }

    const QString &shareIconUrl() const { return m_shareIconUrl; }
    // A different address (an absent one is different from every text) is kept and, unless it is
    // empty, fetched with what may not stand in an address percent-escaped as UTF-8.
    void setShareIconUrl(const QString &address);

    const QString &title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    const QString &shareDescription() const { return m_shareDescription; }
    void setShareDescription(const QString &value) { m_shareDescription = value; }
    const QString &shareUrl() const { return m_shareUrl; }
    void setShareUrl(const QString &value) { m_shareUrl = value; }

    const QByteArray &thumbData() const { return m_thumbData; }
    void setThumbData(const QByteArray &value) { m_thumbData = value; }
    const QByteArray &imageData() const { return m_imageData; }
    void setImageData(const QByteArray &value) { m_imageData = value; }

private:
    Prefetcher m_prefetcher;
    qint64 m_wechatChannel = 0;
    qint64 m_wechatType = 0;
    qint64 m_contentType = 0;
    QString m_shareIconUrl;
    QString m_title;
    QString m_shareDescription;
    QString m_shareUrl;
    QByteArray m_thumbData;
    QByteArray m_imageData;
};
