/*
 * Turns a record's registered fields into JSON members and back. For each field the walk works out
 * the member's address, turns the stored type code into a C++ type through DispatchType, and lets
 * a container helper cast the address and convert the contents. Nested records skip the dispatch
 * and recurse into their own walk. Both directions rely on the same codes, so a new storable type
 * needs a dispatch case and overloads of ToJson and HasKind here, besides its trait and its
 * BasicTypeUnserialize.
 */
#include "framework/save/kvSerializable.h"

#include "engine/base/Log.h"
#include "framework/save/kvSerializer.h"

namespace {

const char* const kTag = "kvSerializable";

// Carries a type as an empty value: a generic lambda recovers it with decltype, and HasKind picks
// an overload by it without needing a T.
template <class T> struct Tag { using type = T; };

// Calls f(Tag<T>{}) for the member type of a storable type code; false for any other code.
template <class F>
bool DispatchType(int type, F&& f) {
    // The lambda is instantiated for every type listed, so its body must compile for each.
    // TYPE_RECORD falls to the default; both walks handle records before dispatching.
    switch (type) {
        case kvSerializableField::TYPE_BOOL: f(Tag<bool>{}); return true;
        case kvSerializableField::TYPE_DOUBLE: f(Tag<double>{}); return true;
        case kvSerializableField::TYPE_FLOAT: f(Tag<float>{}); return true;
        case kvSerializableField::TYPE_INT: f(Tag<int>{}); return true;
        case kvSerializableField::TYPE_UINT: f(Tag<unsigned int>{}); return true;
        case kvSerializableField::TYPE_STRING: f(Tag<std::string>{}); return true;
        default: return false;
    }
}

Json::Value ToJson(bool v) { return Json::Value(v); }
Json::Value ToJson(double v) { return Json::Value(v); }
// Widening to double is exact, so narrowing on the way back can restore the same float.
Json::Value ToJson(float v) { return Json::Value(static_cast<double>(v)); }
Json::Value ToJson(int v) { return Json::Value(v); }
Json::Value ToJson(unsigned int v) { return Json::Value(v); }
Json::Value ToJson(const std::string& v) { return Json::Value(v); }

bool HasKind(const Json::Value& v, Tag<bool>) { return v.isBool(); }
// isDouble also accepts integers, so a number written as 3 still loads into a floating-point
// member.
bool HasKind(const Json::Value& v, Tag<double>) { return v.isDouble(); }
bool HasKind(const Json::Value& v, Tag<float>) { return v.isDouble(); }
// A real number passes if it is whole and in range: 5.0 loads as 5, while 5.5 is refused and the
// member keeps its value.
bool HasKind(const Json::Value& v, Tag<int>) { return v.isInt(); }
bool HasKind(const Json::Value& v, Tag<unsigned int>) { return v.isUInt(); }
bool HasKind(const Json::Value& v, Tag<std::string>) { return v.isString(); }

const Json::Value& NullValue() {
    // Static, so that Member can return a reference to it that outlives the call.
    static const Json::Value null;
    return null;
}

// Member lookup that never throws: anything but an object has no members.
const Json::Value& Member(const Json::Value& object, const std::string& name) {
    // The test must come first, because find raises an error on an array or a plain value. A found
    // member is returned by reference into the object, so it is valid only while the object is.
    if (!object.isObject()) return NullValue();
    const Json::Value* found = object.find(name.data(), name.data() + name.size());
    return found ? *found : NullValue();
}

template <class Key> Json::Value KeyToJson(const Key& key) { return Json::Value(key); }
template <class Key> Key KeyFromJson(const Json::Value& v) { return kvSerializer::BasicTypeUnserialize<Key>(v); }

// The casts from void* are unchecked: p must point to exactly the type that T and the container
// code name together. An unknown code clears ok and leaves out untouched.
template <class T>
void SerializeContainer(int container, void* p, Json::Value& out, bool& ok) {
    ok = true;
    switch (container) {
        case kvSerializableField::CONTAINER_SINGLE:
            out = ToJson(*static_cast<T*>(p));
            break;
        case kvSerializableField::CONTAINER_VECTOR:
        case kvSerializableField::CONTAINER_LIST: {
            // Made an array up front so that an empty container is written as [] and not as null.
            out = Json::Value(Json::arrayValue);
            auto append = [&out](const auto& c) {
                for (const auto& e : c) out.append(ToJson(e));
            };
            if (container == kvSerializableField::CONTAINER_VECTOR)
                append(*static_cast<std::vector<T>*>(p));
            else
                append(*static_cast<std::list<T>*>(p));
            break;
        }
        case kvSerializableField::CONTAINER_INT_MAP:
        case kvSerializableField::CONTAINER_STRING_MAP: {
            // Maps become arrays of pairs, which lets int keys stay numbers: {3: true} is written
            // as [{"key":3,"value":true}].
            out = Json::Value(Json::arrayValue);
            auto append = [&out](const auto& m) {
                for (const auto& kv : m) {
                    Json::Value entry(Json::objectValue);
                    entry["key"] = KeyToJson(kv.first);
                    entry["value"] = ToJson(kv.second);
                    out.append(entry);
                }
            };
            if (container == kvSerializableField::CONTAINER_INT_MAP)
                append(*static_cast<std::map<int, T>*>(p));
            else
                append(*static_cast<std::map<std::string, T>*>(p));
            break;
        }
        default:
            ok = false;
    }
}

// Missing or mistyped input is treated differently by container. A single int holding 7 stays 7
// when the JSON value is null, but a vector or map is cleared first and ends up empty.
template <class T>
void UnserializeContainer(int container, void* p, const Json::Value& in, bool& ok) {
    ok = true;
    switch (container) {
        case kvSerializableField::CONTAINER_SINGLE:
            // Without the kind check, a missing value would be converted to zero or empty text and
            // overwrite what the member already holds.
            if (HasKind(in, Tag<T>{})) *static_cast<T*>(p) = kvSerializer::BasicTypeUnserialize<T>(in);
            break;
        case kvSerializableField::CONTAINER_VECTOR:
        case kvSerializableField::CONTAINER_LIST: {
            auto fill = [&in](auto& c) {
                c.clear();
                if (!in.isArray()) return;
                // Elements get no kind check, so an unconvertible one becomes a neutral value and
                // the others keep their positions: ["a", 2] read into ints gives 0, 2.
                for (const auto& e : in) c.push_back(kvSerializer::BasicTypeUnserialize<T>(e));
            };
            if (container == kvSerializableField::CONTAINER_VECTOR)
                fill(*static_cast<std::vector<T>*>(p));
            else
                fill(*static_cast<std::list<T>*>(p));
            break;
        }
        case kvSerializableField::CONTAINER_INT_MAP:
        case kvSerializableField::CONTAINER_STRING_MAP: {
            auto fill = [&in](auto& m) {
                using Key = typename std::decay_t<decltype(m)>::key_type;
                m.clear();
                if (!in.isArray()) return;
                // With duplicate keys the last entry wins. An entry that is not an object reads as
                // a null key and value, so in an int map it sets key 0 to the neutral value.
                for (const auto& e : in)
                    m[KeyFromJson<Key>(Member(e, "key"))] = kvSerializer::BasicTypeUnserialize<T>(Member(e, "value"));
            };
            if (container == kvSerializableField::CONTAINER_INT_MAP)
                fill(*static_cast<std::map<int, T>*>(p));
            else
                fill(*static_cast<std::map<std::string, T>*>(p));
            break;
        }
        default:
            ok = false;
    }
}

}  // namespace

// An external field holds an absolute address, so copies of a record share the external object.
// Other fields hold an offset from this same base, as computed in _AddField.
void* kvSerializable::_Address(const kvSerializableField& field) {
    if (field._external) return reinterpret_cast<void*>(field._location);
    return reinterpret_cast<char*>(this) + field._location;
}

void kvSerializable::_AddExternalField(const std::string& name, kvSerializable* other) {
    // A null record is logged but still registered, with address zero; both walks test for that
    // and skip it.
    if (other == nullptr) KV_LOG(kTag, "invalid external field");
    kvSerializableField field;
    field._name = name;
    // Only the address is kept, so the other record must outlive every later walk of this one.
    field._location = reinterpret_cast<intptr_t>(other);
    field._type = kvSerializableField::TYPE_RECORD;
    field._container = kvSerializableField::CONTAINER_SINGLE;
    field._external = true;
    _fields.push_back(field);
}

// The first stored field turns a null out into an object; a record that stores nothing leaves it
// null. If two fields share a name, the later one replaces the earlier.
void kvSerializable::Serialize(Json::Value& out) {
    for (const kvSerializableField& field : _fields) {
        void* p = _Address(field);
        if (field._type == kvSerializableField::TYPE_RECORD) {
            if (field._container != kvSerializableField::CONTAINER_SINGLE) {
                KV_LOG(kTag, "Unsupported container %d", field._container);
                continue;
            }
            if (p == nullptr) continue;  // a null external record was logged when registered
            Json::Value& slot = out[field._name];
            // Reset first, so that content already under this name does not mix with the nested
            // record's members.
            slot = Json::Value();
            static_cast<kvSerializable*>(p)->Serialize(slot);
            continue;
        }
        bool containerOk = true;
        // Filled locally and stored only once both checks pass, so an unsupported field leaves no
        // member behind.
        Json::Value value;
        bool typeOk = DispatchType(field._type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            SerializeContainer<T>(field._container, p, value, containerOk);
        });
        if (!typeOk) {
            KV_LOG(kTag, "Unsupported type %d", field._type);
        } else if (!containerOk) {
            KV_LOG(kTag, "Unsupported container %d", field._container);
        } else {
            out[field._name] = value;
        }
    }
}

void kvSerializable::Unserialize(Json::Value& in) {
    for (const kvSerializableField& field : _fields) {
        void* p = _Address(field);
        const Json::Value& value = Member(in, field._name);
        if (field._type == kvSerializableField::TYPE_RECORD) {
            if (field._container != kvSerializableField::CONTAINER_SINGLE) {
                KV_LOG(kTag, "Unsupported container %d", field._container);
                continue;
            }
            if (p == nullptr) continue;
            // The nested walk takes a non-const reference, and value may be the shared null, which
            // must not change. For a missing record the walk still runs on a null copy, which
            // empties its containers and keeps its single values.
            Json::Value copy = value;
            static_cast<kvSerializable*>(p)->Unserialize(copy);
            continue;
        }
        bool containerOk = true;
        bool typeOk = DispatchType(field._type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            UnserializeContainer<T>(field._container, p, value, containerOk);
        });
        if (!typeOk)
            KV_LOG(kTag, "Unsupported type %d", field._type);
        else if (!containerOk)
            KV_LOG(kTag, "Unsupported container %d", field._container);
    }
}
