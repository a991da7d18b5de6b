#include "app/net/ZVServiceAnswer.h"

#include "app/net/ZVAPIResult.h"
#include "app/net/ZVError.h"
#include "app/net/ZVHTTPAPIManager.h"

ServiceAnswer service_answer::of(const ZVError &error) {
    if (error.code == kLivingEndCode)
        return ServiceAnswer::Ended;
    if (error.code == kRoomClosedCode || error.code == kNoSuchRoomCode)
        return ServiceAnswer::LeaveRoom;
    if (ZVHTTPAPIManager::isTransportFailure(error)) {
        // The service answered, but nothing that can be read: its link is fine.
        if (error.code == ZVHTTPAPIManager::TransportErrorCannotDecode ||
            error.code == ZVHTTPAPIManager::TransportErrorTooLarge)
            return ServiceAnswer::Unusable;
        return ServiceAnswer::OutOfReach;
    }
    if (error.domain != ZVAPIResult::kErrorDomain && error.code == kUnusableCode)
        return ServiceAnswer::Unusable;
    return ServiceAnswer::Refused;
}

QString service_answer::wordsFor(const ZVError &error) {
    if (ZVHTTPAPIManager::isTransportFailure(error) && of(error) == ServiceAnswer::Unusable)
        return QStringLiteral("服务异常，请稍后重试");
    return ZVHTTPAPIManager::messageForUser(error);
}
