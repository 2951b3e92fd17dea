/*
 * Loads keyframe curves from text files, keeps them in a shared registry by key, and plays them on
 * a node. LoadSPL goes through the property suffixes; for each existing file _ParseSPL runs the
 * base parser, which passes records to ReadLine, and that appends checked points to the list being
 * read. kvSPLDataList stores the result, and kvSPLAction samples its lists with _Get at each
 * update. An animation has to be loaded before an action is made from its key, since the action
 * looks the key up once, in init.
 */
#include "framework/ui/kvSPL.h"

#include <cmath>
#include <cstdlib>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/core/kvGenerics.h"

namespace {

// Far beyond any animation (a billion frames is half a year), and small enough that differences
// of two values never overflow.
constexpr float kMaxMagnitude = 1e9f;

// The whole text must be one number of sensible size.
bool ParseNumber(const std::string& text, float& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // The end check refuses trailing characters, as in "1.5x". The isfinite test is needed besides
    // the size limit, because NaN compares false with everything and would pass it.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || std::fabs(value) > kMaxMagnitude) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

// ---- kvSPLData ----

const char* const kvSPLData::SUFFIXES[PROPERTY_COUNT] = {"_angle", "_sizex", "_sizey",   "_size",
                                                          "_x",     "_y",     "_opacity", "_visibility"};

void kvSPLData::LoadSPL(const std::string& path) {
    // Starts at -1, the value _LoadSPL gives for a property without points, so the duration stays
    // -1 when no property has any.
    float longest = -1.0f;
    for (int p = 0; p < PROPERTY_COUNT; ++p) {
        lists[p].clear();
        // For the path "anim/jump" the suffix "_x" leads to the file "anim/jump_x.spl".
        const float last = _LoadSPL(path, SUFFIXES[p], lists[p]);
        if (last > longest) {
            longest = last;
        }
    }
    duration = longest;
    // Also true for curves whose points all lie at frame 0: their duration is 0, though the lists
    // are filled.
    if (!(duration > 0.0f)) {
        KV_LOG("kvSPL", "no data in spl %s ?", path.c_str());
    }
}

float kvSPLData::_LoadSPL(const std::string& path, const std::string& suffix, PointList& list) {
    const std::string name = path + suffix + ".spl";
    // A missing file is normal: the property is simply not animated.
    if (!engine::FileUtils::Get().IsFileExist(name)) {
        return -1.0f;
    }
    std::string text;
    if (!kvGenerics::LoadFile(name, text, FILEFORMAT_PLAIN)) {
        return -1.0f;
    }
    return _ParseSPL(text, name, list);
}

float kvSPLData::_ParseSPL(const std::string& text, const std::string& name, PointList& list) {
    list.clear();
    // ReadLine has a fixed signature, so the target list and the name for log messages reach it
    // through these members. They point at the caller's objects and are reset after parsing; one
    // object can thus parse only one text at a time.
    _reading = &list;
    _readingName = &name;
    _Load(text);
    _reading = nullptr;
    _readingName = nullptr;
    return list.empty() ? -1.0f : list.back().first;
}

void kvSPLData::ReadLine(int lineIndex, std::vector<std::string>& fields) {
    if (_reading == nullptr) {
        return;
    }
    // An empty line (a trailing newline, a blank separator) is no record.
    if (fields.size() == 1 && fields[0].empty()) {
        return;
    }
    float frame = 0.0f;
    float value = 0.0f;
    // A line that the base parser split into several fields is not a record, since frame and value
    // are separated by a space within one field.
    bool valid = fields.size() == 1;
    if (valid) {
        const std::string& record = fields[0];
        // Exactly one space is accepted: "30 0.5" gives frame 30 and value 0.5, stored as the
        // point (0.5 s, 0.5), while a second space makes the record invalid.
        const size_t space = record.find(' ');
        valid = space != std::string::npos && record.find(' ', space + 1) == std::string::npos &&
                ParseNumber(record.substr(0, space), frame) && ParseNumber(record.substr(space + 1), value);
    }
    // Sampling walks the points in order: a point earlier than the one before cannot be placed.
    const float time = frame / 60.0f;
    // Equal times are let through: two points at one time make a jump from the earlier value to
    // the later one.
    if (valid && !_reading->empty() && time < _reading->back().first) {
        valid = false;
    }
    if (!valid) {
        KV_LOG("kvSPL", "invalid spl record %d in %s", lineIndex, _readingName->c_str());
        return;
    }
    _reading->emplace_back(time, value);
}

float kvSPLData::_Get(const PointList& list, float time) {
    if (time <= list.front().first) {
        return list.front().second;
    }
    for (size_t i = 1; i < list.size(); ++i) {
        // Finds the first point later than `time`, so the one before it is at or before `time`.
        // With points (0, 10) and (0.5, 20), time 0.125 gives f = 0.25 and the value 7.5 + 5 =
        // 12.5.
        if (time < list[i].first) {
            const Point& a = list[i - 1];
            const Point& b = list[i];
            const float span = b.first - a.first;  // > 0: time lies in [a, b)
            float f = (time - a.first) / span;
            f = f < 0 ? 0 : (f > 1 ? 1 : f);
            return a.second * (1 - f) + b.second * f;
        }
    }
    return list.back().second;
}

// ---- kvSPLDataList ----

std::map<std::string, std::shared_ptr<const kvSPLData>> kvSPLDataList::_data;

void kvSPLDataList::Load(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "anim/intro/jump" is stored as "jump", so paths that end in the same part share one key and
    // the last one loaded replaces the others.
    const std::string key = slash == std::string::npos ? path : path.substr(slash + 1);
    if (_data.count(key) != 0) {
        KV_LOG("kvSPL", "SPLData %s already added", path.c_str());
    }
    // Fresh data rather than a reload in place: running actions hold the old one.
    auto data = std::make_shared<kvSPLData>();
    data->LoadSPL(path);
    _data[key] = std::move(data);
}

std::shared_ptr<const kvSPLData> kvSPLDataList::Get(const std::string& key) {
    auto it = _data.find(key);
    if (it == _data.end()) {
        KV_LOG("kvSPL", "could not find spl (%s)", key.c_str());
        return nullptr;
    }
    return it->second;
}

// Drops only the registry's reference; actions that hold the data go on playing it.
void kvSPLDataList::Remove(const std::string& key) { _data.erase(key); }

void kvSPLDataList::Clear() { _data.clear(); }

// ---- kvSPLAction ----

kvSPLAction* kvSPLAction::actionWithFile(const std::string& key, bool reverse, float refWidth, float refHeight,
                                         float scale) {
    kvSPLAction* action = engine::Create<kvSPLAction>();
    // The result of init is not needed here: with an unknown key the action still exists, with
    // null data and a duration of 0.
    action->init(key, reverse, refWidth, refHeight, scale);
    return action;
}

bool kvSPLAction::init(const std::string& key, bool reverse_, float refWidth_, float refHeight_, float scale_) {
    return init(kvSPLDataList::Get(key), reverse_, refWidth_, refHeight_, scale_);
}

bool kvSPLAction::init(std::shared_ptr<const kvSPLData> data_, bool reverse_, float refWidth_, float refHeight_,
                       float scale_) {
    data = std::move(data_);
    reverse = reverse_;
    refWidth = refWidth_;
    refHeight = refHeight_;
    scale = scale_;
    // Data without points has a duration of -1, which is turned into 0 before it reaches the
    // engine.
    SetDuration(data != nullptr && data->duration > 0.0f ? data->duration : 0.0f);
    return data != nullptr;
}

engine::Action* kvSPLAction::Clone() const {
    kvSPLAction* copy = engine::Create<kvSPLAction>();
    // The copy shares the curve data rather than looking the key up again, so it plays the same
    // curves even if the key was reloaded or removed meanwhile.
    copy->init(data, reverse, refWidth, refHeight, scale);
    return copy;
}

void kvSPLAction::StartWithTarget(engine::Node* target) {
    engine::ActionInterval::StartWithTarget(target);
    _opacityLogged = false;
}

void kvSPLAction::Update(float p) {
    engine::Node* node = GetTarget();
    if (node == nullptr || data == nullptr) {
        return;
    }
    const float duration = data->duration > 0.0f ? data->duration : 0.0f;
    // p is the progress from 0 to 1. With a duration of 2 s, p = 0.25 samples at 0.5 s forwards
    // and at 1.5 s in reverse.
    const float t = (reverse ? 1.0f - p : p) * duration;
    using D = kvSPLData;
    const auto& l = data->lists;
    auto at = [&](int property, float fallback) {
        return l[property].empty() ? fallback : D::_Get(l[property], t);
    };
    if (!l[D::ANGLE].empty()) {
        // The curve's angles turn the opposite way to the node's rotation, hence the sign.
        node->SetRotation(-D::_Get(l[D::ANGLE], t));
    }
    // Curves per axis take precedence over the common size curve. If only one axis has a curve,
    // the other is set to `scale`.
    if (!l[D::SIZEX].empty() || !l[D::SIZEY].empty()) {
        node->SetScaleX(at(D::SIZEX, 1.0f) * scale);
        node->SetScaleY(at(D::SIZEY, 1.0f) * scale);
    } else {
        // Runs without a size curve too, so the action overrides the node's own scale with `scale`
        // at every update.
        node->SetScale(at(D::SIZE, 1.0f) * scale);
    }
    if (!l[D::OPACITY].empty() && !_opacityLogged) {
        KV_LOG("kvSPL", "not supported");
        _opacityLogged = true;  // once per run, not once per frame
    }
    if (!l[D::VISIBILITY].empty()) {
        // Visibility is interpolated like any other curve, so between a point of 0 and a point of
        // 1 the node appears halfway, at 0.5.
        node->SetVisible(D::_Get(l[D::VISIBILITY], t) >= 0.5f);
    }
    // With neither curve the node keeps its position. With just one, the other coordinate is held
    // at the middle of the reference size.
    if (!l[D::X].empty() || !l[D::Y].empty()) {
        node->SetPosition(at(D::X, 0.5f) * refWidth, at(D::Y, 0.5f) * refHeight);
    }
}
