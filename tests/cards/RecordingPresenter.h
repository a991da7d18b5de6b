#pragma once

#include "discovery/FreshLivingCardView.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

// Stands in for the live room's presenter under the fresh deck's cards and records what it was
// asked: "show <room> <width>x<height>", "full", "pause", "resume", "destroy". As the presenter it
// shows one room at a time: a card's, or one another screen opened (openOver()).
class RecordingPresenter : public FreshLivingCardView::Presenter {
public:
    QStringList calls;
    QPointer<QWidget> lastView;
    void showCard(const QString &roomId, QWidget *view, const QRectF &frame) override {
        calls << QStringLiteral("show %1 %2x%3").arg(roomId).arg(frame.width()).arg(frame.height());
        lastView = view;
        open(true);
    }
    void transferFromCardToFull() override { calls << "full"; }
    void pauseLivingStream() override { calls << "pause"; }
    void resumeLivingStream() override { calls << "resume"; }
    void tryDestoryLivingStream() override {
        calls << "destroy";
        if (m_card)
            close();
    }
    QObject *shownRoom() const override { return m_room.get(); }

    // A room opened full screen over everything (a launch address, a push), which closes the one shown.
    void openOver() { open(false); }
    // The room shown goes, as the presenter lets a room go: its object a moment later.
    void close() {
        if (m_room)
            m_room.release()->deleteLater();
    }

private:
    void open(bool card) {
        close();
        m_room = std::make_unique<QObject>();
        m_card = card;
    }
    std::unique_ptr<QObject> m_room;
    bool m_card = false;
};
