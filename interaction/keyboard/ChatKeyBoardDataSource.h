#pragma once

#include "interaction/keyboard/ChatToolBarItem.h"
#include "interaction/keyboard/FaceThemeModel.h"
#include "interaction/keyboard/MoreItem.h"

// What a chat keyboard may ask its owner for: the more panel's entries, the toolbar's button
// images and the face themes. The portrait keyboard asks nothing; the landscape keyboard loads
// the toolbar items into its bar when the data source is set.
class ChatKeyBoardDataSource {
public:
    virtual ~ChatKeyBoardDataSource() = default;
    virtual MoreItems chatKeyBoardMorePanelItems() = 0;
    virtual ChatToolBarItems chatKeyBoardToolbarItems() = 0;
    virtual FaceThemeModels chatKeyBoardFacePanelSubjectItems() = 0;
};
