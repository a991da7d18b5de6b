/*
 * Ties a view to one named Qt property: binding draws once, then connects the property's change
 * signal to a slot that draws again.
 */
#include "app/ZVKVOImageView.h"

#include <QMetaProperty>

ZVKVOImageView::ZVKVOImageView(QWidget *parent) : ui::ImageView(parent) {}

ZVKVOImageView::ZVKVOImageView(const QRectF &frame, QWidget *parent) : ui::ImageView(parent) {
    setFrame(frame);
}

void ZVKVOImageView::bindValueOfModel(QObject *model, const QString &keyPath) {
    disconnect(m_observation);
    m_model = model;
    m_keyPath = keyPath;
    // Runs before the null check, so binding to null also redraws, with modelObject() null.
    render();
    if (!model)
        return;
    const QMetaObject *meta = model->metaObject();
    const int index = meta->indexOfProperty(keyPath.toUtf8().constData());
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return;
    // The signal is known only at run time as a QMetaMethod, so the slot is looked up the same
    // way, by its exact signature.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("observeValueForKeyPath()"));
    m_observation = connect(model, meta->property(index).notifySignal(), this, slot);
}

void ZVKVOImageView::observeValueForKeyPath() {
    render();
}
