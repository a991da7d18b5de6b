#pragma once

#include "interaction/keyboard/FaceModel.h"

// How a theme's faces are drawn: emoji text, emoji images, or the larger animated faces.
enum FaceThemeStyle : int {
    FaceThemeStyleSystemEmoji = 0,
    FaceThemeStyleCustomEmoji = 1,
    FaceThemeStyleGif = 2,
};

// One page set of the face panel: its style, its icon and caption on the theme bar, and its faces.
class FaceThemeModel {
public:
    int themeStyle() const { return m_themeStyle; }
    void setThemeStyle(int style) { m_themeStyle = style; }
    QString themeIcon() const { return m_themeIcon; }
    void setThemeIcon(const QString &icon) { m_themeIcon = icon; }
    QString themeDecribe() const { return m_themeDecribe; }
    void setThemeDecribe(const QString &text) { m_themeDecribe = text; }
    const FaceModels &faceModels() const { return m_faceModels; }
    void setFaceModels(const FaceModels &faces) { m_faceModels = faces; }

    // The icon, a blank and the caption.
    QString description() const { return m_themeIcon + QLatin1Char(' ') + m_themeDecribe; }

    // The faces of the resource list "face" (resources/face.json: ordered [token, image] pairs), as
    // one theme of style 1 captioned "f0". Tokens run from "[" to "]", as the delete rule expects.
    static QList<std::shared_ptr<FaceThemeModel>> themesFromFaceList();

private:
    int m_themeStyle = FaceThemeStyleSystemEmoji;
    QString m_themeIcon;
    QString m_themeDecribe;
    FaceModels m_faceModels;
};

using FaceThemeModels = QList<std::shared_ptr<FaceThemeModel>>;
