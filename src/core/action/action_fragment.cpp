#include "core/action/action_fragment.h"

#include "core/action/selection_result_action.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_parse.h"
#include "core/point.h"

namespace VLCore {
namespace {

using nlohmann::json;

const std::string& requireString(const json& value) {
    if (!value.is_string()) {
        throw json::type_error::create(
            302, std::string("type must be string, but is ") + value.type_name(), &value);
    }
    return value.get_ref<const std::string&>();
}

}  // namespace

template <typename T>
bool ActionFragment<T>::fromJson(const JsonData& data) {
    BaseAction::fromJson(data);
    const json& value = data.value();
    if (value.contains("groupId")) {
        const std::string& groupId = requireString(value["groupId"]);
        if (!groupId.empty()) m_groupId = Guid(groupId);
    }
    for (const json& element : value.at("data")) {
        SequenceData<T> sample;
        sample.fromString(requireString(element));
        m_samples.push_back(sample);
    }
    if (value.contains("erasingResult")) {
        for (const json& element : value["erasingResult"])
            m_erasingResult.emplace_back(requireString(element));
    }
    if (value.contains("selectionResult") && !value["selectionResult"].is_null()) {
        m_selectionResult = std::make_shared<SelectionResultAction>();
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
        return false;
    }
}

template class ActionFragment<DataModel::StylusPoint>;
template class ActionFragment<Point>;
template class ActionFragment<DataModel::MatrixData>;

}  // namespace VLCore
