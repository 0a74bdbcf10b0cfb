#pragma once

#include <QJsonObject>
#include <QPointer>

#include <functional>

namespace mardusk::velorin::util {

// A reply handler that does nothing once the object that asked is gone.
template <class Object, class Function>
std::function<void(QJsonObject)> bound(Object* object, Function function) {
    return [guard = QPointer<Object>(object), function](const QJsonObject& reply) {
        if (guard) function(reply);
    };
}

// A meeting-server reply reports success as a true "state".
inline bool reply_succeeded(const QJsonObject& reply) {
    return !reply.isEmpty() && reply.value(QStringLiteral("state")).toBool();
}

}  // namespace mardusk::velorin::util
