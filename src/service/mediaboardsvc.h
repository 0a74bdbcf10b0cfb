#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::service {

// The application's session service: configures the engine the first time it is used, and logs
// the account in to and out of the engine's meeting session.
class mediaboardsvc : public QObject {
    Q_OBJECT
public:
    // The first call configures and initialises the engine.
    static mediaboardsvc* instance();

    // The engine's login status (see login_result); the identities are kept only on success.
    int login(const QString& accountId, const QString& sessionId);
    // Ends the engine session and empties the session file.
    void logout();
    // Hands the proxy of "settings.json" to the engine's transfers.
    void apply_proxy();

    QString account_id() const { return m_accountId; }
    QString session_id() const { return m_sessionId; }

private:
    mediaboardsvc();
    void configure_engine();

    QString m_accountId;
    QString m_sessionId;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::service
