#pragma once

#include <QByteArray>
#include <QJsonDocument>

namespace mardusk::velorin::network {

// Qt's reader refuses a whole document nested deeper than it takes, so one branch too deep would
// lose all the rest. Levels of arrays and objects read, at most.
constexpr int kJsonReadDepth = 1000;

// The document of a JSON text. A text nested deeper than kJsonReadDepth is read down to that
// depth: every value nested deeper reads as null, and `objectsCut` (when given) counts the
// objects left out with them; else it is set to 0. A text that is not JSON gives a null document.
QJsonDocument read_json(const QByteArray& text, int* objectsCut = nullptr);

// The text with every value nested deeper than `maxDepth` replaced by null; the objects left out
// with them are counted in `objectsCut`. Strings are passed over whole; the text is not checked.
QByteArray cut_json(const QByteArray& text, int maxDepth, int* objectsCut);

}  // namespace mardusk::velorin::network
