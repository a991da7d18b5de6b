/*
 * Remembers the id of the default audio output and, when Qt reports a change in the outputs,
 * compares it with the new default and the ids still present. A different default is posted as a
 * route change; a list that changed around the same default posts nothing.
 */
#include "platform/media/AudioRouteWatcher.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>

AudioRouteWatcher::AudioRouteWatcher(QObject *parent) : QObject(parent) {
    media::quietNoSoundServer();
    m_devices = new QMediaDevices(this);
    m_inUse = QMediaDevices::defaultAudioOutput().id();
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioRouteWatcher::outputsChanged);
}

int AudioRouteWatcher::reasonForChange(const QByteArray &inUse, const QByteArray &newDefault,
                                       const QList<QByteArray> &present) {
    if (inUse == newDefault)
        return 0;
    // With A in use and B the new default, A missing from the list gives 2 and A still listed
    // gives 1. An empty id means there was no output before, so nothing can have gone away.
    if (!inUse.isEmpty() && !present.contains(inUse))
        return OldDeviceUnavailable;
    return NewDeviceAvailable;
}

void AudioRouteWatcher::outputsChanged() {
    QList<QByteArray> present;
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        present << device.id();
    const QByteArray newDefault = QMediaDevices::defaultAudioOutput().id();
    const int reason = reasonForChange(m_inUse, newDefault, present);
    m_inUse = newDefault;
    if (reason)
        NotificationCenter::defaultCenter().post(kRouteChangeNotification, this, {{kReasonKey, reason}});
}
