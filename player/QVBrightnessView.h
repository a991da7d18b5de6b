#pragma once

#include "player/RoomScreenState.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// The main screen's brightness, 0..1. The desktop has no such control, so the debug menu and
// tests set it; a set to a new value is announced as the phone announces a brightness change.
class ScreenBrightness : public QObject {
    Q_OBJECT
public:
    static ScreenBrightness &mainScreen();
    double brightness() const { return m_brightness; }
    void setBrightness(double value); // clamped to 0..1

signals:
    void brightnessChanged(double value);

private:
    ScreenBrightness() = default;
    double m_brightness = 0.5;
};

class QVBrightnessDisplay;

// The brightness display, a square that shows for 3 s when the screen's brightness changes. The
// screen-state flags it carries are the room screen state's (RoomScreenState), which the program's
// code reads and writes; these accessors only forward to it. One instance for the process, never
// freed.
class QVBrightnessView : public QObject {
public:
    static QVBrightnessView *sharedBrightnesView();

    static constexpr double kShowSeconds = 3.0;
    static constexpr double kFadeSeconds = 0.8;
    static constexpr int kTurnMoveMs = 250; // the square moving to the turned screen's centre
    static constexpr int kCellCount = 16;

    // Small without saying how is the window; a card stays a card.
    void setIsMiniStyle(bool v);
    // 0 before any video size was reported, 2 landscape full screen, 3 portrait full screen.
    int preferedFullScreenPattern() const { return int(state().streamOrientation()); }
    void setPreferedFullScreenPattern(int v);

    bool allowsAutorotation() const { return state().allowsAutorotation(); }

    // Brightness display. alpha() is the target value (1 shown, 0 hidden or fading out).
    double alpha() const { return m_alpha; }
    int brightnessLevel() const { return m_level; } // cells 0..level show
    bool isCellShown(int cell) const { return cell >= 0 && cell < kCellCount && cell <= m_level; }
    // Where the display appears; until a host is given it goes to the active window.
    void setHostWindow(QWidget *window);
    QWidget *displayView() const;

private:
    QVBrightnessView();
    void brightnessDidChange(double value);
    void appearSoundView();
    void disAppearSoundView();
    void updateLongView(double value);
    void addtimer();
    void removeTimer();
    void updateTimer();
    void updateLayer();
    QVBrightnessDisplay *ensureDisplay();
    static RoomScreenState &state() { return RoomScreenState::shared(); }

    double m_alpha = 0;
    int m_level = 0;
    QPointer<QWidget> m_host;
    QPointer<QVBrightnessDisplay> m_display;
};

// The 155-point square itself: backdrop, sun picture, title and the 16-cell level bar.
class QVBrightnessDisplay : public QWidget {
public:
    explicit QVBrightnessDisplay(QWidget *parent);

    void setLevel(int level);
    void setAlphaAnimated(double alpha, double seconds);
    // Centres the display in its parent; with `animated`, over 0.25 s (a device turn).
    void recentre(bool animated);
    bool orientationDidChange = false;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_backImage;
    QLabel *m_title;
    QWidget *m_longView;
    QList<QWidget *> m_tipArray;
    QPointer<QPropertyAnimation> m_fade;
    QPointer<QPropertyAnimation> m_move;
};
