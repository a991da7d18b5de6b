#pragma once

#include "discovery/FreshLivingCardView.h"

#include <QPointer>
#include <QStringList>

// Stands in for the live room's presenter under the fresh deck's cards and records what it was
// asked: "show <room> <width>x<height>", "full", "pause", "resume", "destroy".
class RecordingPresenter : public FreshLivingCardView::Presenter {
public:
    QStringList calls;
    QPointer<QWidget> lastView;
    void showCard(const QString &roomId, QWidget *view, const QRectF &frame) override {
        calls << QStringLiteral("show %1 %2x%3").arg(roomId).arg(frame.width()).arg(frame.height());
        lastView = view;
    }
    void transferFromCardToFull() override { calls << "full"; }
    void pauseLivingStream() override { calls << "pause"; }
    void resumeLivingStream() override { calls << "resume"; }
    void tryDestoryLivingStream() override { calls << "destroy"; }
};
