#pragma once

#include <QString>

namespace mardusk::velorin::util {

// The front-end's files in the Documents folder: written and returned exactly as the front-end
// gives them; the native side reads only the proxy and writes the session at login and logout.

// "settings.json"; the default proxy settings when it cannot be read.
QString load_global_settings();
// Each save replaces its file whole; false, with the reason, when the file could not be written
// (its old content then stays).

// Writes the text, then hands the proxy to the engine again, written or not.
bool save_global_settings(const QString& text, QString* error = nullptr);

// The text of the record {"accountId":"","departmentId":"","name":"","sessionId":""}.
QString empty_session_record();
// "session.json"; the empty record when it cannot be read.
QString load_session_data();
bool save_session_data(const QString& text, QString* error = nullptr);
void reset_session_data();

// The account's "preferences.json"; an empty object's indented text when it cannot be read.
QString load_user_settings();
bool save_user_settings(const QString& text, QString* error = nullptr);

}  // namespace mardusk::velorin::util
