#pragma once

#include "platform/ui/views/View.h"

#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class LivingRoomViewModel;
class SharedButton;
class ZVShareModel;
namespace ui {
class Button;
} // namespace ui

// The one share and report sheet of the app, over the key window: a tile per installed outside app
// (QQ, WeChat timeline and friends, Weibo), copy link and report. In portrait it rises from the
// bottom over a light dim; in landscape one centred row shows over a strong dim. The login sheet and
// the account screen ask its installed checks.
class ZVSocalView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 104;
    static constexpr qreal kCancelHeight = 45;
    static constexpr qreal kLandscapeButtonWidth = 84;

    static ZVSocalView &manager();

    bool isWechatInstalled() const;
    bool isQQInstalled() const;
    bool isWeiboInstalled() const;
    bool shouldShowSocialPanel() const { return isWechatInstalled(); }

    // The items of a show, in order: {"image", "title", "type"}.
    QList<QVariantMap> confiureShowSocalItem() const;
    // The portrait sheet's height for n items: ceil(n / 4) rows of 104 and the 45-point cancel bar.
    static qreal portraitHeight(int itemCount);
    // The landscape row's button width and first left edge for n items on a screen `width` wide.
    static qreal landscapeButtonWidth(qreal width, int itemCount);
    static qreal landscapeFirstLeft(qreal width, int itemCount);
    // "a" and "b" joined with `separator`, leaving out a missing one; null when both are missing.
    static QString joinPresent(const QString &a, const QString &b, const QString &separator);

    void showPortraitWithModel(const std::shared_ptr<ZVShareModel> &model,
                               std::function<void()> completionBlock);
    void showLandscapeWithModel(const std::shared_ptr<ZVShareModel> &model,
                                std::function<void()> completionBlock);
    void showPortraitWithShareModel(const std::shared_ptr<ZVShareModel> &model, LivingRoomViewModel *roomInfo,
                                    std::function<void()> completionBlock);
    void showLandscapeWithShareModel(const std::shared_ptr<ZVShareModel> &model,
                                     LivingRoomViewModel *roomInfo, std::function<void()> completionBlock);
    // Takes the sheet away at once.
    void dismiss();
    // The animated close (the dim area, the cancel button, after an item).
    void tappedCancel();
    bool isShowingLandScapeView() const { return m_isShowingLandScapeView; }

    void didClickOnItem(const QVariantMap &item);
    // The share service's answer to a post: 200 tells the service.
    void handleShareResponse(int responseCode);

    std::shared_ptr<ZVShareModel> shareModel() const { return m_shareModel; }
    QWidget *protraitContainerView() const { return m_protraitContainerView; }
    QWidget *landscapeContainerView() const { return m_landscapeContainerView; }
    QWidget *shadowImageView() const { return m_shadowImageView; }
    QList<SharedButton *> buttons(bool landscape) const;
    // Forgets the built containers, so that the next shows build them again (tests, screenshots).
    void resetForTesting();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    ZVSocalView();
    void customInitUI();
    void show(const std::shared_ptr<ZVShareModel> &model, std::function<void()> completionBlock,
              bool landscape);
    void buildPortrait(const QList<QVariantMap> &items);
    void buildLandscape(const QList<QVariantMap> &items);
    void shareBtnTaped(SharedButton *button);
    void runCompletionOnce();
    void report(int reason);
    void post(const QString &platform, const QVariantMap &content);
    static void afterShare(int responseCode, const QString &url);

    ui::View *m_shadowImageView = nullptr;
    ui::View *m_protraitContainerView = nullptr;
    ui::View *m_landscapeContainerView = nullptr;
    std::shared_ptr<ZVShareModel> m_shareModel;
    std::function<void()> m_completionBlock;
    QPointer<LivingRoomViewModel> m_roomViewModel;
    bool m_isShowingLandScapeView = false;
    bool m_portraitBuilt = false;
    bool m_landscapeBuilt = false;
    qreal m_portraitHeight = 0;
    quint64 m_showSerial = 0; // a close animation of an earlier show changes nothing
};
