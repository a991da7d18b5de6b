/*
 * Reads face lists from the Qt resources and turns each list that opens into one theme of image
 * faces, keeping the order of the pairs in the JSON.
 */
#include "interaction/keyboard/FaceThemeModel.h"

#include "interaction/keyboard/KeyboardResources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

FaceThemeModels FaceThemeModel::themesFromFaceList() {
    initKeyboardResources();
    FaceThemeModels themes;
    const QStringList lists{QStringLiteral("face")};
    for (int i = 0; i < lists.size(); ++i) {
        QFile file(QStringLiteral(":/%1.json").arg(lists.at(i)));
        // A list that cannot be opened adds no theme, while one with malformed JSON parses to an
        // empty array and still adds a theme without faces.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonArray pairs = QJsonDocument::fromJson(file.readAll()).array();
        FaceModels faces;
        for (const QJsonValue &entry : pairs) {
            const QJsonArray pair = entry.toArray();
            // Reading index 0 of an empty array gives an undefined value and so an empty token,
            // which the check below drops.
            const QString token = pair.at(0).toString();
            if (pair.size() < 2 || token.isEmpty())
                continue;
            faces.append(std::make_shared<FaceModel>(token, pair.at(1).toString()));
        }
        auto theme = std::make_shared<FaceThemeModel>();
        theme->setThemeStyle(FaceThemeStyleCustomEmoji);
        theme->setThemeDecribe(QStringLiteral("f%1").arg(i));
        theme->setFaceModels(faces);
        themes.append(theme);
    }
    return themes;
}
