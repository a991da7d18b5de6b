#pragma once

#include <QString>

// The names and user-info keys the player controller posts under (NotificationCenter, main
// thread, the controller as sender). Observers of the phone platform's media player used the
// same strings.
namespace MediaPlayerNotification {
inline const QString IsPreparedToPlayDidChange =
    QStringLiteral("MPMediaPlaybackIsPreparedToPlayDidChangeNotification");
inline const QString PlaybackStateDidChange =
    QStringLiteral("MPMoviePlayerPlaybackStateDidChangeNotification");
inline const QString LoadStateDidChange = QStringLiteral("MPMoviePlayerLoadStateDidChangeNotification");
inline const QString NaturalSizeAvailable = QStringLiteral("MPMovieNaturalSizeAvailableNotification");
inline const QString PlaybackDidFinish = QStringLiteral("MPMoviePlayerPlaybackDidFinishNotification");

// User info of PlaybackDidFinish.
inline const QString FinishReasonKey = QStringLiteral("MPMoviePlayerPlaybackDidFinishReasonUserInfoKey");
inline const QString ErrorKey = QStringLiteral("error");
} // namespace MediaPlayerNotification

enum class MediaFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

enum class MediaPlaybackState { Stopped = 0, Playing = 1, Paused = 2 };

// Load-state bits.
namespace MediaLoadState {
constexpr int Unknown = 0;
constexpr int Playable = 1;
constexpr int PlaythroughOK = 2;
constexpr int Stalled = 4;
} // namespace MediaLoadState

// Error codes in the finish notification's "error" value. Other failures carry FFmpeg's own
// (negative) error number.
namespace MediaError {
constexpr int HostNotResolved = -10002;
constexpr int ConnectionFailed = -1004;
// A connection was made, but the stream brought nothing over it for its time-out: the link is up,
// the stream silent.
constexpr int StreamSilent = -1001;
// The address sent the reader on to another, and that one on, until it gave up following.
constexpr int TooManyRedirects = -1007;
// The stream carries sound and no picture, and this machine has no sound device to play it on.
constexpr int NoVideoWithoutSoundDevice = -10100;
} // namespace MediaError
