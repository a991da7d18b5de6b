#pragma once

#include <QString>

#include <memory>

// The kinds of toolbar button. A button's tag is its kind + 1.
enum ChatToolBarItemKind : int {
    ChatToolBarItemKindVoice = 0,
    ChatToolBarItemKindFace = 1, // the "弹" button
    ChatToolBarItemKindMore = 2,
    ChatToolBarItemKindSwitchBar = 3,
    ChatToolBarItemKindGift = 4,
};

// The chat bar's two looks: the live room's white bar and the full-screen player's clear one.
enum ChatToolBarStyle : int {
    ChatToolBarStyleRoom = 0,
    ChatToolBarStyleFullScreen = 1,
};

// One toolbar button as an owner describes it: its kind and the image names of its normal,
// highlighted and selected states (an empty name clears that state's image).
class ChatToolBarItem {
public:
    ChatToolBarItem() = default;
    ChatToolBarItem(ChatToolBarItemKind kind, const QString &normal, const QString &high,
                    const QString &select);
    static std::shared_ptr<ChatToolBarItem> barItemWithKind(ChatToolBarItemKind kind, const QString &normal,
                                                            const QString &high, const QString &select);

    ChatToolBarItemKind itemKind() const { return m_itemKind; }
    void setItemKind(ChatToolBarItemKind kind) { m_itemKind = kind; }
    QString normalStr() const { return m_normalStr; }
    void setNormalStr(const QString &name) { m_normalStr = name; }
    QString highLStr() const { return m_highLStr; }
    void setHighLStr(const QString &name) { m_highLStr = name; }
    QString selectStr() const { return m_selectStr; }
    void setSelectStr(const QString &name) { m_selectStr = name; }

private:
    ChatToolBarItemKind m_itemKind = ChatToolBarItemKindVoice;
    QString m_normalStr;
    QString m_highLStr;
    QString m_selectStr;
};

using ChatToolBarItems = QList<std::shared_ptr<ChatToolBarItem>>;
