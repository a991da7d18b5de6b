/*
 * Defines the strings that posters and observers share, so that both sides match on one constant.
 * The names go to the NotificationCenter, and the keys index the user-info map posted with them.
 * Being inline, each is a single object however many sources include the header.
 */
#pragma once

#include <QString>

// The platform's notification names and user-info keys, as the phone names them.
namespace ui {

inline const QString kApplicationWillResignActiveNotification =
    QStringLiteral("UIApplicationWillResignActiveNotification");
inline const QString kApplicationDidEnterBackgroundNotification =
    QStringLiteral("UIApplicationDidEnterBackgroundNotification");
inline const QString kApplicationWillEnterForegroundNotification =
    QStringLiteral("UIApplicationWillEnterForegroundNotification");
inline const QString kApplicationDidBecomeActiveNotification =
    QStringLiteral("UIApplicationDidBecomeActiveNotification");
inline const QString kApplicationWillTerminateNotification =
    QStringLiteral("UIApplicationWillTerminateNotification");

inline const QString kDeviceOrientationDidChangeNotification =
    QStringLiteral("UIDeviceOrientationDidChangeNotification");
// Both status bar notifications carry the new orientation as an int under the key below. At this
// one Application still reports the old orientation; at the next the new one is set and the screen
// laid out.
inline const QString kApplicationWillChangeStatusBarOrientationNotification =
    QStringLiteral("UIApplicationWillChangeStatusBarOrientationNotification");
inline const QString kApplicationDidChangeStatusBarOrientationNotification =
    QStringLiteral("UIApplicationDidChangeStatusBarOrientationNotification");
inline const QString kApplicationStatusBarOrientationUserInfoKey =
    QStringLiteral("UIApplicationStatusBarOrientationUserInfoKey");

// SystemKeyboard wraps a show or hide in a frame change: will change, will show or hide, did show
// or hide, did change. After a slide the two "did" posts are dropped if the keyboard has gone the
// other way meanwhile.
inline const QString kKeyboardWillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString kKeyboardDidShowNotification = QStringLiteral("UIKeyboardDidShowNotification");
inline const QString kKeyboardWillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
inline const QString kKeyboardDidHideNotification = QStringLiteral("UIKeyboardDidHideNotification");
// When a screen turn changes the frame of a raised keyboard, this pair is posted alone, without
// show or hide.
inline const QString kKeyboardWillChangeFrameNotification =
    QStringLiteral("UIKeyboardWillChangeFrameNotification");
inline const QString kKeyboardDidChangeFrameNotification =
    QStringLiteral("UIKeyboardDidChangeFrameNotification");
// QRectF values in screen points; the duration in seconds (double); the curve as the phone's code.
inline const QString kKeyboardFrameBeginUserInfoKey = QStringLiteral("UIKeyboardFrameBeginUserInfoKey");
inline const QString kKeyboardFrameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
inline const QString kKeyboardAnimationDurationUserInfoKey =
    QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");
inline const QString kKeyboardAnimationCurveUserInfoKey =
    QStringLiteral("UIKeyboardAnimationCurveUserInfoKey");
// Ours, not the phone's: the text input (a QObject pointer) the keyboard rises, moves or goes down for.
inline const QString kKeyboardTextInputUserInfoKey = QStringLiteral("KeyboardTextInputUserInfoKey");

} // namespace ui
