#pragma once

#include <QList>
#include <QString>

#include <memory>

// One face: the text token typed into the chat line ("[微笑]") and its image name, or the emoji
// text itself for the system emoji style.
class FaceModel {
public:
    FaceModel() = default;
    FaceModel(const QString &faceTitle, const QString &faceIcon)
        : m_faceTitle(faceTitle), m_faceIcon(faceIcon) {}

    QString faceTitle() const { return m_faceTitle; }
    void setFaceTitle(const QString &title) { m_faceTitle = title; }
    QString faceIcon() const { return m_faceIcon; }
    void setFaceIcon(const QString &icon) { m_faceIcon = icon; }

private:
    QString m_faceTitle;
    QString m_faceIcon;
};

using FaceModels = QList<std::shared_ptr<FaceModel>>;
