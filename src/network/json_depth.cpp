/*
 * Parses JSON text in up to two attempts. Values that a repeated key replaces are dropped first,
 * then Qt parses the result; only when Qt refuses it for its depth is the text cut and parsed
 * again. The cutting scans bytes, tracking strings and brackets, and needs no parser.
 */
#include "network/json_depth.h"

#include "network/json_repeated_keys.h"

#include <QJsonParseError>

namespace mardusk::velorin::network {

QByteArray cut_json(const QByteArray& text, int maxDepth, int* objectsCut) {
    QByteArray kept;
    kept.reserve(text.size());
    int depth = 0;
    // The depth at which the value being left out opened; 0 while text is kept.
    int cutAt = 0;
    bool inString = false;
    bool escaped = false;
    int cut = 0;
    for (const char c : text) {
        if (!cutAt) kept.append(c);
        // Brackets inside a string must not change the depth, and a quote after a backslash does
        // not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (cutAt) {
                cut += c == '{';
            } else if (depth > maxDepth) {
                cutAt = depth;
                cut += c == '{';
                // The opening bracket was appended at the top of the loop, so it is taken back
                // first. With maxDepth 1, [[2],3] becomes [null,3].
                kept.chop(1);
                kept.append("null");
            }
        } else if (c == '}' || c == ']') {
            // This closing bracket itself was not kept, as cutAt was still set when the loop
            // reached it.
            if (cutAt == depth) cutAt = 0;
            --depth;
        }
    }
    if (objectsCut) *objectsCut = cut;
    return kept;
}

QJsonDocument read_json(const QByteArray& text, int* objectsCut) {
    if (objectsCut) *objectsCut = 0;
    const QByteArray read = drop_replaced_values(text);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(read, &error);
    if (error.error != QJsonParseError::DeepNesting) return document;
    return QJsonDocument::fromJson(cut_json(read, kJsonReadDepth, objectsCut));
}

}  // namespace mardusk::velorin::network
