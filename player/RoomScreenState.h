#pragma once

#include <QObject>

// The live room's screen state, written by the room presenter, the player and the room screen
// and read by the panels over the room. Each fact has its type; a change is announced once, when
// the value really changes. One instance for the process (shared()), never freed.
class RoomScreenState : public QObject {
    Q_OBJECT
public:
    // How the player lays the room out: inline portrait, landscape full screen, portrait full screen.
    enum class ScreenPattern { Inline = 1, Landscape = 2, FullPortrait = 3 };
    // The full-screen layout that suits the stream, from its picture's shape; Unknown until the
    // first stream reports its size.
    enum class StreamOrientation { Unknown = 0, Landscape = 2, Portrait = 3 };
    // How the room is presented: at full size, as the card it opened as, or in the small window.
    enum class Presentation { Full, Card, Window };

    static RoomScreenState &shared();

    ScreenPattern screenPattern() const { return m_screenPattern; }
    void setScreenPattern(ScreenPattern pattern);
    StreamOrientation streamOrientation() const { return m_streamOrientation; }
    void setStreamOrientation(StreamOrientation orientation);
    Presentation presentation() const { return m_presentation; }
    void setPresentation(Presentation presentation);
    // The card and the window are both small: the player only hides its bars, no turn.
    bool isSmall() const { return m_presentation != Presentation::Full; }

    bool isRoomShown() const { return m_roomShown; }
    void setRoomShown(bool shown) { m_roomShown = shown; }
    bool hasStreamAddress() const { return m_hasStreamAddress; }
    void setHasStreamAddress(bool has) { m_hasStreamAddress = has; }
    // A login panel raised from the room's side is up (the turn to landscape closes it).
    bool isLoginPanelUp() const { return m_loginPanelUp; }
    void setLoginPanelUp(bool up) { m_loginPanelUp = up; }
    // The room opened the anchor page and went into the small window for it.
    bool didPushAnchorPage() const { return m_pushedAnchorPage; }
    void setDidPushAnchorPage(bool pushed) { m_pushedAnchorPage = pushed; }
    bool isScreenLocked() const { return m_screenLocked; }
    void setScreenLocked(bool locked) { m_screenLocked = locked; }

    // The screens' autorotation rule: only a full-size room playing a landscape stream turns.
    bool allowsAutorotation() const;

signals:
    void screenPatternChanged(RoomScreenState::ScreenPattern pattern);
    void streamOrientationChanged(RoomScreenState::StreamOrientation orientation);
    void presentationChanged(RoomScreenState::Presentation presentation);

private:
    RoomScreenState() = default;

    ScreenPattern m_screenPattern = ScreenPattern::Inline;
    StreamOrientation m_streamOrientation = StreamOrientation::Unknown;
    Presentation m_presentation = Presentation::Full;
    bool m_roomShown = false;
    bool m_hasStreamAddress = false;
    bool m_loginPanelUp = false;
    bool m_pushedAnchorPage = false;
    bool m_screenLocked = false;
};
