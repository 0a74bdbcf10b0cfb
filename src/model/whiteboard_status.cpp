/*
 * Constructs the board's display state; the values come from member defaults.
 */
#include "model/whiteboard_status.h"

namespace mardusk::velorin::model {

whiteboard_status::whiteboard_status(QObject* parent) : QObject(parent) {}

}  // namespace mardusk::velorin::model
