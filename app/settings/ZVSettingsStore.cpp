/*
 * Maps each setting to one key of the standard defaults store: getters read it with a fallback,
 * and setters all pass through one helper that stores the value and then syncs.
 */
#include "app/settings/ZVSettingsStore.h"

#include "platform/foundation/DefaultsStore.h"

// These strings are what saved settings are filed under. Change one and a value stored under the
// old key is no longer found, so its getter falls back to the default.
const QString ZVSettingsStore::kKeyHardDecode = QStringLiteral("kKeySetting_hardDecode");
const QString ZVSettingsStore::kKeyTipNoWIFI = QStringLiteral("kKeySetting_TipNoWIFI");
const QString ZVSettingsStore::kKeyBackGroundPlay = QStringLiteral("kKeySetting_BackGroundPlay");
const QString ZVSettingsStore::kKeyVideoQuality = QStringLiteral("kKeySetting_VideoQuality");

namespace {
// The sync runs on the caller's thread before the setter returns, unlike ZVUtil, which queues its
// own.
void write(const QString &key, const QVariant &value) {
    DefaultsStore &store = DefaultsStore::standard();
    store.setValue(key, value);
    store.sync();
}
} // namespace

ZVSettingsStore &ZVSettingsStore::sharedInstance() {
    static ZVSettingsStore instance;
    return instance;
}

bool ZVSettingsStore::isHardDecode() const {
    return DefaultsStore::standard().boolValue(kKeyHardDecode, false);
}
bool ZVSettingsStore::isTipNoWIFI() const {
    return DefaultsStore::standard().boolValue(kKeyTipNoWIFI, true);
}
bool ZVSettingsStore::isBackGroundPlay() const {
    return DefaultsStore::standard().boolValue(kKeyBackGroundPlay, true);
}
qint64 ZVSettingsStore::videoQuality() const {
    return DefaultsStore::standard().integerValue(kKeyVideoQuality, kDefaultVideoQuality);
}

void ZVSettingsStore::setIsHardDecode(bool on) {
    write(kKeyHardDecode, on);
}
void ZVSettingsStore::setIsTipNoWIFI(bool on) {
    write(kKeyTipNoWIFI, on);
}
void ZVSettingsStore::setIsBackGroundPlay(bool on) {
    write(kKeyBackGroundPlay, on);
}
// The number is stored as given, with no range check, so picking a valid quality is up to the
// caller.
void ZVSettingsStore::setVideoQuality(qint64 quality) {
    write(kKeyVideoQuality, quality);
}
