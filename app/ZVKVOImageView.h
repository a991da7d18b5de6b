#pragma once

#include "platform/ui/views/ImageView.h"

#include <QMetaObject>
#include <QPointer>

// An image view that redraws itself whenever one property of a model object changes. The key path
// is the name of a Qt property with a change signal; render() runs once when bound and after every
// change. Binding again moves the observation; the view's end removes it.
class ZVKVOImageView : public ui::ImageView {
    Q_OBJECT
public:
    explicit ZVKVOImageView(QWidget *parent = nullptr);
    explicit ZVKVOImageView(const QRectF &frame, QWidget *parent = nullptr);

    void bindValueOfModel(QObject *model, const QString &keyPath);
    QObject *modelObject() const { return m_model; }
    QString theKeyPath() const { return m_keyPath; }

    // Subclasses redraw from modelObject() here.
    virtual void render() {}

private slots:
    void observeValueForKeyPath();

private:
    QPointer<QObject> m_model;
    QString m_keyPath;
    QMetaObject::Connection m_observation;
};
