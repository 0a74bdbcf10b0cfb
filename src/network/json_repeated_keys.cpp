#include "network/json_repeated_keys.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace mardusk::velorin::network {

namespace {

// The character a one-letter escape stands for (\" \\ \/ stand for themselves).
char decoded_escape(char letter) {
    switch (letter) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return letter;
    }
}

// The end of the string whose opening quote is at `from` (one past its closing quote), and its
// text with the escapes decoded.
std::pair<int, QString> read_string(const QByteArray& text, int from) {
    QString decoded;
    int run = from + 1;  // start of the bytes not decoded yet
    int at = from + 1;
    const auto flush = [&](int end) { decoded += QString::fromUtf8(text.mid(run, end - run)); };
    while (at < text.size() && text[at] != '"') {
        if (text[at] != '\\') {
            ++at;
            continue;
        }
        flush(at);
        const char escaped = at + 1 < text.size() ? text[at + 1] : '\0';
        if (escaped == 'u') {
            bool ok = false;
            decoded += QChar(text.mid(at + 2, 4).toUShort(&ok, 16));
            at += 6;
        } else {
            decoded += QChar::fromLatin1(decoded_escape(escaped));
            at += 2;
        }
        run = at;
    }
    at = std::min<int>(at, text.size());
    flush(at);
    return {at + 1, decoded};
}

// An object or array being read, and for an object, where the value of each key read so far
// lies and where the current member's value began.
struct Level {
    bool object;
    QHash<QString, std::pair<int, int>> values;
    QString key;
    int value_start = -1;
};

}  // namespace

QByteArray drop_replaced_values(const QByteArray& text) {
    std::vector<Level> levels;
    std::vector<std::pair<int, int>> replaced;
    // Ends the current member of the innermost object at `end`.
    const auto end_member = [&](int end) {
        if (levels.empty() || !levels.back().object || levels.back().value_start < 0) return;
        Level& level = levels.back();
        const auto known = level.values.find(level.key);
        if (known != level.values.end()) replaced.push_back(known.value());
        level.values.insert(level.key, {level.value_start, end});
        level.value_start = -1;
    };
    bool expecting_key = false;
    for (int at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '"') {
            const auto [end, decoded] = read_string(text, at);
            if (expecting_key) levels.back().key = decoded;
            expecting_key = false;
            at = end;
            continue;
        }
        if (c == ':' && !levels.empty() && levels.back().object) {
            levels.back().value_start = at + 1;
        } else if (c == '{' || c == '[') {
            levels.push_back({c == '{', {}, {}, -1});
            expecting_key = c == '{';
        } else if (c == ',') {
            end_member(at);
            expecting_key = !levels.empty() && levels.back().object;
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            end_member(at);
            levels.pop_back();
            expecting_key = false;
        }
        ++at;
    }
    if (replaced.empty()) return text;
    // A replaced value may hold replaced values of its own: the outer one covers them.
    std::sort(replaced.begin(), replaced.end());
    QByteArray kept;
    kept.reserve(text.size());
    int copied = 0;
    for (const auto& [start, end] : replaced) {
        if (start < copied) continue;
        kept.append(text.constData() + copied, start - copied);
        kept.append("null");
        copied = end;
    }
    kept.append(text.constData() + copied, text.size() - copied);
    return kept;
}

}  // namespace mardusk::velorin::network
