#pragma once
// Keyframe curves exported from an animation tool: one ".spl" text file per animated property,
// each record "frame value" (frames at 60 per second), and the action that plays them on a node.
// The data of a key is shared: reloading the key hands new data to later actions while those
// already running keep the data they started with.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "framework/core/kvCSVParser.h"

class kvSPLData : public kvCSVParser {
public:
    // One list per property, in this order; also the order of the file-name suffixes.
    enum EProperty { ANGLE = 0, SIZEX, SIZEY, SIZE, X, Y, OPACITY, VISIBILITY, PROPERTY_COUNT };
    using Point = std::pair<float, float>;  // (seconds, value)
    using PointList = std::vector<Point>;

    static const char* const SUFFIXES[PROPERTY_COUNT];

    // Reads every property file of the animation `path` (a path without extension); a missing
    // file leaves its property unanimated. Logs "no data in spl %s ?" when nothing was found.
    void LoadSPL(const std::string& path);
    // Reads one property file into `list`; returns the time of its last point, -1 when the file
    // does not exist.
    float _LoadSPL(const std::string& path, const std::string& suffix, PointList& list);
    // Parses the text of one property file into `list`; returns the time of its last point, -1
    // when none. A record that is not "frame value" (one field, two numbers of magnitude up to
    // 1e9, one space) or lies before the point above it is skipped with "invalid spl record %d in %s".
    float _ParseSPL(const std::string& text, const std::string& name, PointList& list);
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override;
    // The value at `time`: the first value before the first point, linear between points, the
    // last value from the last point on. The list must not be empty.
    static float _Get(const PointList& list, float time);

    PointList lists[PROPERTY_COUNT];
    // Seconds; -1 until loaded.
    float duration = -1.0f;

private:
    PointList* _reading = nullptr;
    const std::string* _readingName = nullptr;
};

class kvSPLDataList {
public:
    // Loads the animation of `path` under the last "/"-separated part of it. A key loaded again
    // logs "SPLData %s already added" and gets fresh data.
    static void Load(const std::string& path);
    // The data of `key`, or null (logged "could not find spl (%s)").
    static std::shared_ptr<const kvSPLData> Get(const std::string& key);
    static void Remove(const std::string& key);
    static void Clear();

    static std::map<std::string, std::shared_ptr<const kvSPLData>> _data;
};

class kvSPLAction : public engine::ActionInterval {
public:
    // Positions are fractions of (refWidth, refHeight); sizes are multiplied by `scale`. An
    // unknown key gives an action of no length that changes nothing.
    static kvSPLAction* actionWithFile(const std::string& key, bool reverse, float refWidth, float refHeight,
                                       float scale = 1.0f);
    kvSPLAction() : engine::ActionInterval(0.0f) {}
    bool init(const std::string& key, bool reverse, float refWidth, float refHeight, float scale = 1.0f);
    // Plays `data` directly (kept alive by the action).
    bool init(std::shared_ptr<const kvSPLData> data, bool reverse, float refWidth, float refHeight, float scale);

    engine::Action* Clone() const override;
    void StartWithTarget(engine::Node* target) override;
    void Update(float t) override;

    std::shared_ptr<const kvSPLData> data;
    bool reverse = false;
    float refWidth = 0.0f;
    float refHeight = 0.0f;
    float scale = 1.0f;

private:
    bool _opacityLogged = false;
};
