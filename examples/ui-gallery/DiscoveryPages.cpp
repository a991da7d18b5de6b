// Gallery pages of the discovery cells: the banner carousel under its curved edge, and the room, ad
// and column cells of the home screen with pictures from a stand-in service started in-process.
#include "GalleryPages.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "discovery/AdBannerCollectionCell.h"
#include "discovery/AdHotcolonmCollectionCell.h"
#include "discovery/AdLongCollectionCell.h"
#include "discovery/AdShortCollectionCell.h"
#include "discovery/HomeHotSectionHeadView.h"
#include "discovery/HotBigStyleCollectionCell.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/IdsCategoryItem.h"
#include "sandbox/SandboxServer.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// The stand-in service, started once, for the pictures of the cells.
QString pictureBase() {
    // The lambda runs on the first call only, and later calls reuse the same server, which is
    // never deleted and so lasts as long as the process. It is started before its address is read
    // and handed to ZVHTTPAPIManager, so the app's own requests and the picture addresses built
    // here share one base.
    static SandboxServer *server = [] {
        auto *s = new SandboxServer;
        s->start();
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(s->baseUrl()));
        return s;
    }();
    return server->baseUrl() + QStringLiteral("/static/");
}

// Paints a banner locally, from a lighter to a darker shade of the tone with the text centred, so
// opening the banner page alone does not start the picture service.
QPixmap drawnBanner(const QColor &tone, const QString &text) {
    QPixmap pm(750, 300);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 750, 300);
    g.setColorAt(0, tone.lighter(140));
    g.setColorAt(1, tone.darker(150));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

// Static initialisation only stores the lambda. The pixmaps are painted when the page is made,
// which matters because QPixmap needs an existing QGuiApplication.
gallery::Register banner("banner", "Banner carousel", [](QWidget *parent) -> QWidget * {
    auto *page = new ui::View(QRectF(0, 0, 375, 603), parent);
    page->setBackgroundColor(Qt::white);
    // A 16:9 height for the full width: 375 / 16 * 9 = 210.9375.
    const qreal h = 375 * 0.0625 * 9;
    auto *carousel = new CYCycleScrollView(QRectF(0, 0, 375, h), page);
    carousel->setPageControlStyle(0);
    carousel->setAutoScrollTimeInterval(3.0);
    carousel->setLocalizationImagesGroup({drawnBanner(QColor(231, 76, 60), QStringLiteral("春季赛")),
                                          drawnBanner(QColor(52, 152, 219), QStringLiteral("新人招募")),
                                          drawnBanner(QColor(46, 204, 113), QStringLiteral("城市杯"))});
    carousel->setTitlesGroup({QStringLiteral("春季赛开幕"), QStringLiteral("新人主播招募")});
    // Created after the carousel with the same frame: Qt stacks later siblings on top, so the mask
    // covers the pictures' edge. Swapping the two would hide it behind them.
    new AdBannerArcMaskView(QRectF(0, 0, 375, h), page);
    return page;
});

// Builds a sample room whose gaps depend on i, so that the cells also meet incomplete data: 1 has
// no title, 2 takes its avatar as cover and 3 has no nick name. The id is 10001 + i and names the
// picture files too.
std::shared_ptr<IdsFeedItem> room(int i, bool tagged) {
    const QString base = pictureBase();
    auto r = std::make_shared<IdsFeedItem>();
    const QString id = QString::number(10001 + i);
    r->setImg(base + (i % 3 == 2 ? QStringLiteral("avatar/") : QStringLiteral("cover/")) + id + ".jpg");
    r->setAvatar(base + "avatar/" + id + ".jpg");
    r->setTitle(i == 1 ? QString() : QStringLiteral("巅峰对决 · 周末排位赛第 %1 场，一局定胜负").arg(i + 1));
    r->setRoom_name(QStringLiteral("房间 %1").arg(id));
    r->setNick_name(i == 3 ? QString() : QStringLiteral("主播%1").arg(i));
    // The audience grows with i to show figures of different lengths: 512 for room 0, 23968 for
    // room 1 and 94336 for room 4.
    r->setOnline(QString::number(i * 23456 + 512));
    r->setGame_name(QStringLiteral("英雄联盟"));
    r->setJump_type("20");
    r->setJump_id(id);
    if (tagged) {
        r->setTag(QStringLiteral("新秀"));
        r->setTag_color(QStringLiteral("#FF5A5A"));
    }
    return r;
}

// The home screen's cells one after the other, each at its style's size.
class CellsPage : public QObject,
                  public ui::CollectionViewDataSource,
                  public ui::CollectionViewDelegateFlowLayout {
public:
    // The data is filled in before the view gets its data source and reloads, because the
    // callbacks below read strip, rows, longAd and shortAds without null checks. This object and
    // the view are both children of parent, so neither owns the other.
    explicit CellsPage(QWidget *parent) : QObject(parent) {
        const QString base = pictureBase();
        // Makes an item with nothing but a picture. It captures base by reference, which is fine
        // only because it is used within this constructor.
        auto ad = [&](const QString &name) {
            auto e = std::make_shared<IdsFeedItem>();
            e->setImg(base + "banner/" + name + ".jpg");
            return e;
        };
        strip = std::make_shared<IdsCategoryItem>();
        strip->setTitle(QStringLiteral("热门栏目"));
        strip->setJump_type("30");
        QList<std::shared_ptr<IdsFeedItem>> columns;
        for (int i = 0; i < 6; ++i) {
            auto c = std::make_shared<IdsFeedItem>();
            c->setImg(base + "icon/column" + QString::number(i + 1) + ".png");
            // The loop bound has to match this list of six names, since i indexes it directly,
            // while the picture files count from 1.
            c->setTitle(
                QStringList{"英雄联盟", "王者荣耀", "绝地求生", "炉石传说", "单机游戏", "手游专区"}[i]);
            columns << c;
        }
        strip->setData(columns);
        // Four rooms for the four items of section 2, with every second one tagged.
        rows = {room(0, false), room(1, true), room(2, false), room(3, true)};
        longAd = ad("ad-long");
        shortAds = {ad("ad-left"), ad("ad-right")};
        view = new ui::CollectionView(QRectF(0, 0, 375, 603), nullptr, parent);
        view->setBackgroundColor(QColor(237, 234, 229));
        // Each identifier must be registered with the class that the callbacks below cast to, as
        // those static_casts are unchecked.
        view->registerClass<AdHotcolonmCollectionCell>("strip");
        view->registerClass<HotBigStyleCollectionCell>("big");
        view->registerClass<HotSmallStyleCollectionCell>("small");
        view->registerClass<AdLongCollectionCell>("long");
        view->registerClass<AdShortCollectionCell>("short");
        view->registerClassForSupplementaryView<HomeHotSectionHeadView>(ui::ElementKind::SectionHeader,
                                                                        "head");
        view->setDataSource(this);
        view->setDelegate(this);
        ui::setAutoresizingMask(view, ui::FlexibleSize);
        view->reloadData();
    }
    // Sections in order: column strip, big room, small rooms, long ad, short ads. A change here
    // has to be carried into the counts, sizes, insets, headers and cells below.
    int numberOfSectionsInCollectionView(ui::CollectionView *) override { return 5; }
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int s) override {
        // Indexed by section, so s must stay within 0 to 4. The 4 and the 2 must not exceed the
        // lengths of rows and shortAds, which are indexed by item.
        return std::array<int, 5>{1, 1, 4, 1, 2}[size_t(s)];
    }
    std::optional<QSizeF> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView *,
                                                                     ui::CollectionViewLayout *,
                                                                     const ui::IndexPath &p) override {
        const qreal w = 375;
        switch (p.section) {
        case 0:
            return QSizeF(w, 94);
        case 1:
            // The 20 taken off the width is the 10-point inset on both sides, while the height
            // still comes from the full width.
            return QSizeF(w - 20, w * 0.0625 * 9);
        case 2:
            return HotSmallStyleCollectionCell::cellSize(w);
        case 3:
            return QSizeF(w - 20, 60);
        default:
            // Two ads fit side by side: (375 - 30) / 2 = 172.5 each, which leaves 10 for either
            // inset and 10 between them.
            return QSizeF((w - 30) / 2, 60);
        }
    }
    std::optional<QMarginsF> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView *,
                                                                        ui::CollectionViewLayout *,
                                                                        int s) override {
        // QMarginsF takes left, top, right, bottom: the strip runs edge to edge with 10 below it,
        // and the other sections add 10 at both sides.
        return s == 0 ? QMarginsF(0, 0, 0, 10) : QMarginsF(10, 0, 10, 10);
    }
    std::optional<QSizeF> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView *,
                                                                              ui::CollectionViewLayout *,
                                                                              int s) override {
        // Only the strip and the small rooms get a heading; the zero size leaves no space for one
        // elsewhere.
        return s == 0 || s == 2 ? QSizeF(375, 45) : QSizeF(0, 0);
    }
    ui::CollectionReusableView *
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView *cv, ui::ElementKind kind,
                                                    const ui::IndexPath &p) override {
        auto *head = static_cast<HomeHotSectionHeadView *>(
            cv->dequeueReusableSupplementaryViewOfKind(kind, "head", p));
        // The heading is put together on each call. For section 0 it repeats the title and jump
        // type that the constructor gave strip; otherwise the jump type is empty.
        IdsCategoryItem section;
        section.setTitle(p.section == 0 ? QStringLiteral("热门栏目") : QStringLiteral("精彩推荐"));
        section.setJump_type(p.section == 0 ? QStringLiteral("30") : QString());
        head->setItem(section);
        return head;
    }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &p) override {
        // A dequeued cell may have shown another item before, so each case sets its model again
        // before returning it.
        switch (p.section) {
        case 0: {
            auto *c = static_cast<AdHotcolonmCollectionCell *>(
                cv->dequeueReusableCellWithReuseIdentifier("strip", p));
            c->setModel(strip);
            return c;
        }
        case 1: {
            auto *c = static_cast<HotBigStyleCollectionCell *>(
                cv->dequeueReusableCellWithReuseIdentifier("big", p));
            // Room 4 lies just past the four in rows, so the big cell does not repeat a small one;
            // it is built anew on each request.
            c->setModel(room(4, false));
            return c;
        }
        case 2: {
            auto *c = static_cast<HotSmallStyleCollectionCell *>(
                cv->dequeueReusableCellWithReuseIdentifier("small", p));
            c->setItem(rows[p.item()]);
            return c;
        }
        case 3: {
            auto *c =
                static_cast<AdLongCollectionCell *>(cv->dequeueReusableCellWithReuseIdentifier("long", p));
            c->setModel(longAd);
            c->updateConstraintsIfNeeded();
            return c;
        }
        default: {
            auto *c =
                static_cast<AdShortCollectionCell *>(cv->dequeueReusableCellWithReuseIdentifier("short", p));
            c->setModel(shortAds[p.item()]);
            return c;
        }
        }
    }

    ui::CollectionView *view;
    std::shared_ptr<IdsCategoryItem> strip;
    QList<std::shared_ptr<IdsFeedItem>> rows;
    std::shared_ptr<IdsFeedItem> longAd;
    QList<std::shared_ptr<IdsFeedItem>> shortAds;
};

// Only the view is returned as the page. The CellsPage behind it stays alive as a child of parent
// and goes on answering the view's callbacks.
gallery::Register cells("room-cells", "Home cells",
                        [](QWidget *parent) -> QWidget * { return (new CellsPage(parent))->view; });

} // namespace
