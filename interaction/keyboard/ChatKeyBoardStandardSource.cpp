/*
 * Supplies the fixed content a chat keyboard asks its data source for. The object keeps no state:
 * each call builds its list afresh, from literals or, for the face themes, through FaceThemeModel,
 * so no call depends on an earlier one.
 */
#include "interaction/keyboard/ChatKeyBoardStandardSource.h"

MoreItems ChatKeyBoardStandardSource::chatKeyBoardMorePanelItems() {
    MoreItems items;
    // Each pass appends the same three entries in the same order, so indexes 0, 3 and 6 are all
    // 位置, and an index modulo 3 tells which entry was picked.
    for (int i = 0; i < 3; ++i) {
        items << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_location"), QString(),
                                               QStringLiteral("位置"))
              << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_pic"), QString(),
                                               QStringLiteral("图片"))
              << MoreItem::moreItemWithPicName(QStringLiteral("sharemore_video"), QString(),
                                               QStringLiteral("拍照"));
    }
    return items;
}

ChatToolBarItems ChatKeyBoardStandardSource::chatKeyBoardToolbarItems() {
    // ChatToolBar::loadBarItems matches these by kind, not by position. It has buttons for face,
    // more and gift, and passes over the voice and switch-bar entries.
    return {
        ChatToolBarItem::barItemWithKind(ChatToolBarItemKindFace, QStringLiteral("face"),
                                         QStringLiteral("face_HL"), QStringLiteral("keyboard")),
        ChatToolBarItem::barItemWithKind(ChatToolBarItemKindVoice, QStringLiteral("voice"),
                                         QStringLiteral("voice_HL"), QStringLiteral("keyboard")),
        ChatToolBarItem::barItemWithKind(ChatToolBarItemKindMore, QStringLiteral("more_ios"),
                                         QStringLiteral("more_ios_HL"), QString()),
        ChatToolBarItem::barItemWithKind(ChatToolBarItemKindSwitchBar, QStringLiteral("switchDown"),
                                         QString(), QString()),
        ChatToolBarItem::barItemWithKind(ChatToolBarItemKindGift, QStringLiteral("switchDown"), QString(),
                                         QString()),
    };
}

FaceThemeModels ChatKeyBoardStandardSource::chatKeyBoardFacePanelSubjectItems() {
    return FaceThemeModel::themesFromFaceList();
}
