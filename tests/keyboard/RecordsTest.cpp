/*
 * Checks the theme that FaceThemeModel builds from the app's face list: a single custom-emoji
 * theme whose faces keep their order and carry bracketed titles.
 */
#include "interaction/keyboard/FaceThemeModel.h"

#include <gtest/gtest.h>

TEST(KeyboardRecords, FaceListIsOneOrderedThemeOfWholeTokens) {
    const FaceThemeModels themes = FaceThemeModel::themesFromFaceList();
    ASSERT_EQ(themes.size(), 1);
    EXPECT_EQ(themes[0]->themeStyle(), FaceThemeStyleCustomEmoji);
    EXPECT_EQ(themes[0]->themeDecribe(), QStringLiteral("f0"));
    const FaceModels &faces = themes[0]->faceModels();
    ASSERT_GT(faces.size(), 24); // more than one page on every phone
    EXPECT_EQ(faces[0]->faceTitle(), QStringLiteral("[微笑]"));
    EXPECT_EQ(faces[0]->faceIcon(), QStringLiteral("face_001"));
    for (const auto &face : faces) {
        // The title is the whole token, brackets included, so a face that lost either one fails
        // here and is named.
        EXPECT_TRUE(face->faceTitle().startsWith(QLatin1Char('[')) &&
                    face->faceTitle().endsWith(QLatin1Char(']')))
            << face->faceTitle().toStdString();
    }
}
