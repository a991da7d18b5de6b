#pragma once

#include "interaction/keyboard/ChatKeyBoardDataSource.h"

// The lists the room screen and the player's overlay give their chat keyboards: five toolbar
// items ("弹" with "face", "face_HL", "keyboard"; voice; more; switch bar and gift with
// "switchDown"), nine more-panel entries (位置, 图片, 拍照 three times) and the face themes of the
// resource list "face".
class ChatKeyBoardStandardSource : public ChatKeyBoardDataSource {
public:
    MoreItems chatKeyBoardMorePanelItems() override;
    ChatToolBarItems chatKeyBoardToolbarItems() override;
    FaceThemeModels chatKeyBoardFacePanelSubjectItems() override;
};
