#pragma once

#include <QByteArray>

namespace mardusk::velorin::network {

// Qt 5's reader loses (never frees) an array or object that a later member of the same object
// replaces under the same key, so a peer repeating keys would leak the program's memory with
// every text. The text with the value of each such replaced member written as null: the
// document read from it is the same, the last member of a key winning as before. Keys compare
// as read, escapes decoded. A text without repeated keys comes back as it is; the text is not
// checked.
QByteArray drop_replaced_values(const QByteArray& text);

}  // namespace mardusk::velorin::network
