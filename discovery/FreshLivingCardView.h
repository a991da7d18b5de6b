#pragma once

#include "app/net/IdsFeedItem.h"
#include "discovery/DCKCardView.h"

#include <QPointer>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A card of the fresh deck: the room's picture (where the room plays while the card is on top),
// the anchor, the room's title and viewers, and a button that takes the room full screen. A
// compact variant fits phones whose long side is below 568 points.
class FreshLivingCardView : public DCKCardView {
    Q_OBJECT
public:
    // Where a card's room plays: the live room's presenter in card mode, or a stand-in in tests.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // Closes any open room, then opens `roomId` inside `view` at `frame`.
        virtual void showCard(const QString &roomId, QWidget *view, const QRectF &frame) = 0;
        virtual void transferFromCardToFull() = 0;
        virtual void pauseLivingStream() = 0;
        virtual void resumeLivingStream() = 0;
        virtual void tryDestoryLivingStream() = 0;
        // The room shown now, whichever screen opened it: an object that is destroyed when that
        // room closes; null while no room is open.
        virtual QObject *shownRoom() const = 0;
    };
    // The live room's presenter; another for tests (nullptr: the live room's again).
    static Presenter &presenter();
    static void setPresenterForTesting(Presenter *presenter);

    // Which card and where, on a screen view of `viewSize` on a phone whose long side is `longSide`.
    struct Placement {
        bool compact = false;
        QRectF frame;
    };
    static Placement placement(const QSizeF &viewSize, qreal longSide, bool phone = true);

    explicit FreshLivingCardView(bool compact, QWidget *parent = nullptr);

    // Fills the card for a record; the same record again changes nothing.
    void setup(const std::shared_ptr<IdsFeedItem> &item);
    std::shared_ptr<IdsFeedItem> currentModel() const { return m_currentModel.lock(); }
    bool didPauseLivingStrem() const { return m_didPauseLivingStrem; }

    void showLivingStrem();
    void joinLivingRoomAction();
    void pauseLivingStream();
    void resumeLivingStream();
    void destroyLivingStream();

    ui::Label *livingRoomName() const { return m_livingRoomName; }
    ui::Label *viwerCount() const { return m_viwerCount; }
    ui::ImageView *livingIcon() const { return m_livingIcon; }
    ui::ImageView *anchorIcon() const { return m_anchorIcon; }
    ui::Label *anchorName() const { return m_anchorName; }
    ui::Label *gameName() const { return m_gameName; }
    ui::Label *anchorDescription() const { return m_anchorDescription; }
    ui::Button *playBtn() const { return m_playBtn; }

protected:
    void layoutSubviews() override;

private:
    bool m_compact;
    std::weak_ptr<IdsFeedItem> m_currentModel;
    bool m_didPauseLivingStrem = false;
    ui::Label *m_livingRoomName;
    ui::ImageView *m_viewerIndicator;
    ui::Label *m_viwerCount;
    ui::ImageView *m_livingIcon;
    ui::ImageView *m_anchorIcon;
    ui::Label *m_anchorName;
    ui::Label *m_gameName;
    ui::Label *m_anchorDescription;
    ui::Label *m_timerIndicator;
    ui::Button *m_playBtn;
};
