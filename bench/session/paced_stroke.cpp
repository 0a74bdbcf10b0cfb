/*
 * Fills a drawing message with the samples of one whole stroke and returns it as JSON text, ready
 * for a session's send_action.
 */
#include "session/paced_stroke.h"

#include "core/number_text.h"
#include "support/action_json.h"
#include "support/board_json.h"

std::string pacedStroke(int number) {
    nlohmann::json message =
        VLTest::drawingJson(VLTest::idText(number), VLTest::idText(999), false);
    for (int i = 0; i < kStrokeSamples; ++i) {
        const int type = i == 0 ? 0 : i == kStrokeSamples - 1 ? 2 : 1;
        // Only x moves within a stroke, from 100.25 to 131.75; stroke 2 stays at y 203.25.
        const std::string point = VLCore::formatFloat(100.25f + 3.5f * i) + "," +
                                  VLCore::formatFloat(200.75f + 1.25f * number) + ",0.500000";
        message["data"].push_back(VLTest::sampleText(type, point, 1000 + kSamplePaceMs * i));
    }
    return message.dump();
}
