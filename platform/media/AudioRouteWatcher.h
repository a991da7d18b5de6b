#pragma once

#include <QByteArray>
#include <QObject>

class QMediaDevices;

// Watches the machine's audio outputs and reports route changes the way the phone's audio
// session did: through NotificationCenter as "AVAudioSessionRouteChangeNotification", with
// the reason under "AVAudioSessionRouteChangeReasonKey" (1 a new device became the default
// output, 2 the device in use went away, such as headphones pulled out). Main thread only.
class AudioRouteWatcher : public QObject {
public:
    static inline const QString kRouteChangeNotification =
        QStringLiteral("AVAudioSessionRouteChangeNotification");
    static inline const QString kReasonKey = QStringLiteral("AVAudioSessionRouteChangeReasonKey");
    enum Reason { NewDeviceAvailable = 1, OldDeviceUnavailable = 2, CategoryChange = 3 };

    explicit AudioRouteWatcher(QObject *parent = nullptr);

    // The reason for a change from the device in use to a new default output, given the ids
    // still present; 0 when nothing changed.
    static int reasonForChange(const QByteArray &inUse, const QByteArray &newDefault,
                               const QList<QByteArray> &present);

private:
    void outputsChanged();

    QMediaDevices *m_devices;
    QByteArray m_inUse; // id of the default output when last looked at
};
