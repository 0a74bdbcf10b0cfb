/*
 * Converts a later message of a sequenced action between JSON and its samples, erased ids and
 * selection result. The base class handles the header and this template the body. fromString
 * parses the text and turns exceptions into false, whereas fromJson lets them through to its
 * caller.
 */
#include "core/action/action_fragment.h"

#include "core/action/sample_limit.h"
#include "core/action/selection_result_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "core/point.h"

namespace VLCore {

using nlohmann::json;

template <typename T>
bool ActionFragment<T>::fromJson(const JsonData& data) {
    // Must come first: the sample reading below is given the sender id that the header sets.
    BaseAction::fromJson(data);
    const json& value = data.value();
    if (value.contains("groupId")) {
        const std::string& groupId = jsonToString(value["groupId"]);
        if (!groupId.empty()) m_groupId = Guid(groupId);
    }
    // Samples, like the erased ids below, are appended, so a second read into the same object
    // would add to the first.
    for (const json& element : receivedSamples(data, getSenderId())) {
        SequenceData<T> sample;
        sample.fromString(jsonToString(element));
        m_samples.push_back(sample);
    }
    if (value.contains("erasingResult")) {
        for (const json& element : value["erasingResult"])
            m_erasingResult.emplace_back(jsonToString(element));
    }
    if (value.contains("selectionResult") && !value["selectionResult"].is_null()) {
        m_selectionResult = std::make_shared<SelectionResultAction>();
        // The nested value is turned back into text because the result is filled through its text
        // reader.
        m_selectionResult->fromString(value["selectionResult"].dump());
    }
    return true;
}

template <typename T>
JsonData ActionFragment<T>::toJson() {
    JsonData message = BaseAction::toJson();
    auto samples = json::array();
    for (auto sample : m_samples) samples.push_back(sample.toString());
    auto erased = json::array();
    for (const Guid& id : m_erasingResult) erased.push_back(id.str());
    message.value()["data"] = std::move(samples);
    // Written as a string holding the result's text, not as a nested object.
    message.value()["selectionResult"] =
        m_selectionResult ? json(m_selectionResult->toString()) : json(nullptr);
    message.value()["erasingResult"] = std::move(erased);
    return message;
}

template <typename T>
bool ActionFragment<T>::fromString(const std::string& text) {
    try {
        return fromJson(JsonData(parseJson(text)));
    } catch (const std::exception&) {
        // Whatever was read before the failure stays in the object.
        return false;
    }
}

// The members are defined in this source file, so another sample type needs its own instantiation
// here to link.
template class ActionFragment<DataModel::StylusPoint>;
template class ActionFragment<Point>;
template class ActionFragment<DataModel::MatrixData>;

}  // namespace VLCore
