#pragma once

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

// The live room's shared screen state: each flag has one or two writers (the presenter, the
// player, the room screen, panels) and several readers, and none of them owns it alone. The
// same object runs the brightness display, a square that shows for 3 s when the screen's
// brightness changes. One instance for the process, never freed.
class QVBrightnessView : public QObject {
public:
    static QVBrightnessView *sharedBrightnesView();

    static constexpr double kShowSeconds = 3.0;
    static constexpr double kFadeSeconds = 0.8;
    static constexpr int kCellCount = 16;

    bool isMiniStyle() const { return m_isMiniStyle; }
    void setIsMiniStyle(bool v) { m_isMiniStyle = v; }
    bool isTVPlayerActive() const { return m_isTVPlayerActive; }
    void setIsTVPlayerActive(bool v) { m_isTVPlayerActive = v; }
    bool isUrlsValid() const { return m_isUrlsValid; }
    void setIsUrlsValid(bool v) { m_isUrlsValid = v; }
    // 0 before any video size was reported, 2 landscape full screen, 3 portrait full screen.
    int preferedFullScreenPattern() const { return m_preferedFullScreenPattern; }
    void setPreferedFullScreenPattern(int v) { m_preferedFullScreenPattern = v; }
    bool isLoginPanelActive() const { return m_isLoginPanelActive; }
    void setIsLoginPanelActive(bool v) { m_isLoginPanelActive = v; }
    bool isPushAnchorPage() const { return m_isPushAnchorPage; }
    void setIsPushAnchorPage(bool v) { m_isPushAnchorPage = v; }
    bool isLockScreen() const { return m_isLockScreen; }
    void setIsLockScreen(bool v) { m_isLockScreen = v; }
    bool isAllowLandscape() const { return m_isAllowLandscape; }
    void setIsAllowLandscape(bool v) { m_isAllowLandscape = v; }

    // The screens' autorotation rule: only a full-size room playing a landscape stream turns.
    bool allowsAutorotation() const;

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

    bool m_isMiniStyle = false;
    bool m_isTVPlayerActive = false;
    bool m_isUrlsValid = false;
    int m_preferedFullScreenPattern = 0;
    bool m_isLoginPanelActive = false;
    bool m_isPushAnchorPage = false;
    bool m_isLockScreen = false;
    bool m_isAllowLandscape = false;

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
