#pragma once

#include <QString>

class ChatToolBar;
class RFTextView;

// What the chat bar tells the keyboard that owns it. `keyBoardState` is whether the bar's text
// view was the first responder (the on-screen keyboard up) at the moment of the press. Every
// operation does nothing unless the owner overrides it.
class ChatToolBarDelegate {
public:
    virtual ~ChatToolBarDelegate() = default;

    virtual void chatToolBarGiftBtnPressed(ChatToolBar *, bool /*selected*/, bool /*keyBoardState*/) {}
    virtual void chatToolBarSendBtnPressed(ChatToolBar *, bool /*selected*/, bool /*keyBoardState*/) {}
    virtual void chatToolBarVoiceBtnPressed(ChatToolBar *, bool /*selected*/, bool /*keyBoardState*/) {}
    virtual void chatToolBarFaceBtnPressed(ChatToolBar *, bool /*selected*/, bool /*keyBoardState*/) {}
    virtual void chatToolBarMoreBtnPressed(ChatToolBar *, bool /*selected*/, bool /*keyBoardState*/) {}
    virtual void chatToolBarSwitchToolBarBtnPressed(ChatToolBar *, bool /*keyBoardState*/) {}

    // Recording events of a voice mode; this bar holds no record button and never sends them.
    virtual void chatToolBarDidStartRecording(ChatToolBar *) {}
    virtual void chatToolBarDidCancelRecording(ChatToolBar *) {}
    virtual void chatToolBarDidFinishRecoding(ChatToolBar *) {}
    virtual void chatToolBarWillCancelRecoding(ChatToolBar *) {}
    virtual void chatToolBarContineRecording(ChatToolBar *) {}

    virtual void chatToolBarTextViewDidBeginEditing(RFTextView *) {}
    // The typed line, on the Send key or for a picked phrase.
    virtual void chatToolBarSendText(const QString & /*text*/) {}
    virtual void chatToolBarTextViewDidChange(RFTextView *) {}
    // Backspace on a text that ends in a face token ("[...]"): the owner deletes.
    virtual void chatToolBarTextViewDeleteBackward(RFTextView *) {}
    // The user chose "登录" in the bar's login alert.
    virtual void chatKeyBoardWillShowLogin(ChatToolBar *) {}
};
