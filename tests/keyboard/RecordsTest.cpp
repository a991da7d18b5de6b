#include "interaction/keyboard/ChatKeyBoardStandardSource.h"
#include "interaction/keyboard/FaceThemeModel.h"
#include "interaction/keyboard/MoreItem.h"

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
        EXPECT_TRUE(face->faceTitle().startsWith(QLatin1Char('[')) &&
                    face->faceTitle().endsWith(QLatin1Char(']')))
            << face->faceTitle().toStdString();
    }
}

TEST(KeyboardRecords, MoreItemKeepsAnEmptyImageNameAsNone) {
    const auto item =
        MoreItem::moreItemWithPicName(QString(""), QStringLiteral("x_HL"), QStringLiteral("位置"));
    EXPECT_TRUE(item->itemPicName().isNull());
    EXPECT_EQ(item->itemHighlightPicName(), QStringLiteral("x_HL"));
    EXPECT_EQ(item->itemName(), QStringLiteral("位置"));
}

TEST(KeyboardRecords, StandardLists) {
    ChatKeyBoardStandardSource lists;
    const ChatToolBarItems items = lists.chatKeyBoardToolbarItems();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->itemKind(), ChatToolBarItemKindFace);
    EXPECT_EQ(items[4]->normalStr(), QStringLiteral("switchDown"));
    EXPECT_EQ(lists.chatKeyBoardMorePanelItems().size(), 9);
    EXPECT_EQ(lists.chatKeyBoardFacePanelSubjectItems().size(), 1);
}
