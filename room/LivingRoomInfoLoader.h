#pragma once

#include "app/net/ZVServiceAnswer.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/RetryRhythm.h"

#include <QObject>

#include <functional>

struct ZVError;

// The room screen's information (the room model's "/api/room"): asked for when the room opens,
// and again in the room information's rhythm (the connections' table) while the service cannot
// give it. The loader owns the request, its rhythm and its limit on silence (a link that drops
// everything fails within seconds instead of the common limit, so the rhythm runs). Its answers
// are classified as the stream's are (ZVServiceAnswer): the information; a final word (121000
// ends the broadcast, 121001/121002 leave the room), told as a toast; or not now (out of reach,
// refused, nothing in it), which never ends the run: an outage is told once for the whole app
// (ZVOutageNotice), a refusal once a run.
// The screen makes one loader per room and calls quit() when it leaves: the pending attempt is
// cancelled and late answers do nothing.
class LivingRoomInfoLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kSilenceMs = 3000;

    using Loaded = std::function<void()>;
    using Failed = std::function<void(const ZVError &error)>;

    explicit LivingRoomInfoLoader(QObject *parent = nullptr);

    // Each runs on the main thread: the information came; an answer that is not now (the loader
    // tries again by itself); a final answer (nothing more is asked).
    void setOnLoaded(Loaded onLoaded) { m_onLoaded = std::move(onLoaded); }
    void setOnNotNow(Failed onNotNow) { m_onNotNow = std::move(onNotNow); }
    void setOnFinal(Failed onFinal) { m_onFinal = std::move(onFinal); }

    // Asks now: the room's first request.
    void load();
    // Asks at once (a tap), unless an attempt is on its way (that one ends by its answer or by
    // its limit on silence, within seconds) or nothing more is to be asked.
    void tryNow();
    void quit();

    bool isLoaded() const { return m_phase == Phase::Loaded; }
    const RetryRhythm &rhythm() const { return m_retry; }

private:
    // Waiting: nothing on its way (before the first request, or between the run's attempts);
    // Asking: an attempt is on its way; Loaded and Ended (a final answer, or the room left) ask
    // nothing more.
    enum class Phase { Waiting, Asking, Loaded, Ended };

    void ask();

    Loaded m_onLoaded;
    Failed m_onNotNow;
    Failed m_onFinal;
    RetryRhythm m_retry{this, Connection::RoomInformation};
    Phase m_phase = Phase::Waiting;
};
