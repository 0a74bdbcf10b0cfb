#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace mardusk::velorin::model {

// One chat message as it travels through the session: a JSON object in UTF-8 text.
struct chat_message {
    // superType: a line of text with its sender, or a centred notice.
    static constexpr int kText = 1;
    static constexpr int kNotice = 2;

    QString chatRoomId;
    QString messageId;
    int superType = kText;
    QString message;
    int mesType = 1;
    QString accountId;
    QString nickName;

    // A new text message with a fresh id.
    static chat_message make_text(const QString& chatRoomId, const QString& accountId,
                                  const QString& nickName, const QString& message);
    // None when the text is not a JSON object.
    static std::optional<chat_message> parse(const QString& text);
    static chat_message from_json(const QJsonObject& object);
    // Indented JSON, keys in sorted order.
    QString to_text() const;
};

}  // namespace mardusk::velorin::model
