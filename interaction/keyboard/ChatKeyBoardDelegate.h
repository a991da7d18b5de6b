#pragma once

#include <QString>

#include <functional>

class ChatKeyBoardBase;
class RFTextView;
class ZVCustomMessageModel;

// The chat keyboards' two ways of moving: 0 a chat bar at the bottom edge (the only one in use),
// 1 a comment bar hidden below the edge until asked up.
enum ChatKeyBoardStyle : int {
    ChatKeyBoardStyleChat = 0,
    ChatKeyBoardStyleComment = 1,
};

// What a chat keyboard (portrait or landscape) tells its owner. Only the hand-over of a line is
// required; every other operation does nothing unless the owner overrides it.
class ChatKeyBoardDelegate {
public:
    virtual ~ChatKeyBoardDelegate() = default;

    // Recording events of a voice mode, which no bar of ours offers.
    virtual void chatKeyBoardDidStartRecording(ChatKeyBoardBase *) {}
    virtual void chatKeyBoardDidCancelRecording(ChatKeyBoardBase *) {}
    virtual void chatKeyBoardDidFinishRecoding(ChatKeyBoardBase *) {}
    virtual void chatKeyBoardWillCancelRecoding(ChatKeyBoardBase *) {}
    virtual void chatKeyBoardContineRecording(ChatKeyBoardBase *) {}

    virtual void chatKeyBoardTextViewDidBeginEditing(RFTextView *) {}
    // A composed line to send. The message is the keyboard's own copy for this line: its text,
    // item id ("199" chat, "100" coloured barrage, "101" to the anchor), colour and anchor flag.
    // The owner hands the two blocks to the room model's send: `error` runs, on the main thread,
    // when the line could not be sent, and gives its text back to this keyboard's field.
    virtual void chatKeyBoardSendCustonMessage(const ZVCustomMessageModel &message,
                                               const std::function<void()> &success,
                                               const std::function<void()> &error) = 0;
    virtual void chatKeyBoardTextViewDidChange(RFTextView *) {}

    // Face and more panels (none is placed by the present screens).
    virtual void chatKeyBoardFacePicked(ChatKeyBoardBase *, int /*faceStyle*/, const QString & /*faceName*/,
                                        bool /*isDelete*/) {}
    virtual void chatKeyBoardAddFaceSubject(ChatKeyBoardBase *) {}
    virtual void chatKeyBoardSetFaceSubject(ChatKeyBoardBase *) {}
    virtual void chatKeyBoardDidSelectMorePanelItemIndex(ChatKeyBoardBase *, int /*index*/) {}

    // Sent by the landscape keyboard after every "弹" press, and when its user chose to log in.
    virtual void chatKeyBoardFaceBtnPressed(ChatKeyBoardBase *, bool /*selected*/) {}
    virtual void chatKeyBoardWillShowLogin(ChatKeyBoardBase *) {}

    // Sent by the portrait keyboard when its gift button was pressed.
    virtual void chatKeyBoardShouldShowGiftPanel(ChatKeyBoardBase *) {}
};
