#pragma once

#include <QString>

// The four user settings, kept in the defaults store. Nothing is held in memory: every read
// goes to the store (a key never written reads its default) and every write is flushed at
// once, so every reader always agrees. The settings screen shows and changes them; the
// player and the stream-address source read them through the shared instance.
class ZVSettingsStore {
public:
    static const QString kKeyHardDecode;     // "kKeySetting_hardDecode", default false
    static const QString kKeyTipNoWIFI;      // "kKeySetting_TipNoWIFI", default true
    static const QString kKeyBackGroundPlay; // "kKeySetting_BackGroundPlay", default true
    static const QString kKeyVideoQuality;   // "kKeySetting_VideoQuality", default 259
    static constexpr qint64 kDefaultVideoQuality = 259;

    static ZVSettingsStore &sharedInstance();

    bool isHardDecode() const;
    bool isTipNoWIFI() const;
    bool isBackGroundPlay() const;
    qint64 videoQuality() const;

    void setIsHardDecode(bool on);
    void setIsTipNoWIFI(bool on);
    void setIsBackGroundPlay(bool on);
    void setVideoQuality(qint64 quality);
};
