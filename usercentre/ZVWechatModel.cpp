#include "usercentre/ZVWechatModel.h"

#include "app/util/StringUtil.h"
#include "platform/image/ImageLoader.h"

ZVWechatModel::ZVWechatModel(Prefetcher prefetcher) : m_prefetcher(std::move(prefetcher)) {
    if (!m_prefetcher)
        m_prefetcher = [](const QUrl &address) { ImageLoader::shared().prefetch({address}); };
}

void ZVWechatModel::setShareIconUrl(const QString &address) {
    // Two absent addresses are the same; an absent and an empty one are not.
    if (address == m_shareIconUrl && address.isNull() == m_shareIconUrl.isNull())
        return;
    m_shareIconUrl = address;
    if (!address.isEmpty())
        m_prefetcher(StringUtil::urlValue(address));
}
