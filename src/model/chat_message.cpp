/*
 * Builds chat messages and carries them to JSON text and back. parse rejects text that is not an
 * object and leaves the fields to from_json, which reads the same seven keys that to_text writes,
 * so a key changed in one must change in the other.
 */
#include "model/chat_message.h"

#include <QJsonDocument>
#include <QUuid>

namespace mardusk::velorin::model {

chat_message chat_message::make_text(const QString& chatRoomId, const QString& accountId,
                                     const QString& nickName, const QString& message) {
    // superType and mesType keep their defaults, kText and 1.
    chat_message made;
    made.chatRoomId = chatRoomId;
    made.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    made.message = message;
    made.accountId = accountId;
    made.nickName = nickName;
    return made;
}

std::optional<chat_message> chat_message::parse(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) return std::nullopt;
    return from_json(document.object());
}

chat_message chat_message::from_json(const QJsonObject& object) {
    chat_message read;
    // A key that is missing or of another type reads as an empty string or 0, so the member
    // defaults do not show through here.
    read.chatRoomId = object.value("chatRoomId").toString();
    read.messageId = object.value("messageId").toString();
    read.superType = object.value("superType").toInt();
    read.message = object.value("message").toString();
    read.mesType = object.value("mesType").toInt();
    read.accountId = object.value("accountId").toString();
    read.nickName = object.value("nickName").toString();
    return read;
}

QString chat_message::to_text() const {
    const QJsonObject object{
        {"chatRoomId", chatRoomId}, {"messageId", messageId}, {"superType", superType},
        {"message", message},       {"mesType", mesType},     {"accountId", accountId},
        {"nickName", nickName},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

}  // namespace mardusk::velorin::model
