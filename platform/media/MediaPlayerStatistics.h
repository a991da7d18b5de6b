#pragma once

#include <QString>

// Figures a debug overlay reads once a second.
struct MediaQualityOfService {
    int audioBufferByteLength = 0;
    int audioBufferTimeLength_ms = 0;
    qint64 audioTotalDataSize = 0;
    int videoBufferByteLength = 0;
    int videoBufferTimeLength_ms = 0;
    qint64 videoTotalDataSize = 0;
    qint64 totalDataSize = 0;
};

struct MediaPlayerStatistics {
    QString version;
    double currentPlaybackTime_s = 0; // stream time of the picture shown
    double playableDuration_s = 0;    // stream time up to which data is buffered
    double duration_s = 0;            // 0 for a live stream
    double bufferEmptyDuration_s = 0; // time spent stalled
    qint64 bufferEmptyCount = 0;
    double maxBufferTime_s = 0;
    MediaQualityOfService qos;
};
