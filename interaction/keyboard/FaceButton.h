#pragma once

#include "platform/ui/views/Button.h"

// One face of a face page; its title is the token it types ("DeleteKey" for the delete key).
class FaceButton : public ui::Button {
    Q_OBJECT
public:
    static const QString kDeleteKey; // "DeleteKey"

    using ui::Button::Button;
    QString faceTitle() const { return m_faceTitle; }
    void setFaceTitle(const QString &title) { m_faceTitle = title; }

private:
    QString m_faceTitle;
};
