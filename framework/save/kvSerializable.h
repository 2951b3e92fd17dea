#pragma once
// Records stored as JSON: a record registers its members under JSON names in its constructor and
// the base walks them in registration order. Members are found by their offset from the record,
// so a copied record's descriptors address the copy's own members.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

class kvSerializable;

struct kvSerializableField {
    enum EType { TYPE_BOOL = 0, TYPE_DOUBLE, TYPE_FLOAT, TYPE_INT, TYPE_UINT, TYPE_STRING, TYPE_RECORD };
    enum EContainer { CONTAINER_SINGLE = 0, CONTAINER_VECTOR, CONTAINER_LIST, CONTAINER_INT_MAP, CONTAINER_STRING_MAP };

    std::string _name;
    intptr_t _location = 0;
    int _type = 0;
    int _container = 0;
    bool _external = false;
};

namespace kvSerializableTraits {

template <class T> struct Type { static constexpr int value = -1; };
template <> struct Type<bool> { static constexpr int value = kvSerializableField::TYPE_BOOL; };
template <> struct Type<double> { static constexpr int value = kvSerializableField::TYPE_DOUBLE; };
template <> struct Type<float> { static constexpr int value = kvSerializableField::TYPE_FLOAT; };
template <> struct Type<int> { static constexpr int value = kvSerializableField::TYPE_INT; };
template <> struct Type<unsigned int> { static constexpr int value = kvSerializableField::TYPE_UINT; };
template <> struct Type<std::string> { static constexpr int value = kvSerializableField::TYPE_STRING; };

template <class T> struct Container { static constexpr int value = kvSerializableField::CONTAINER_SINGLE; using Elem = T; };
template <class T> struct Container<std::vector<T>> { static constexpr int value = kvSerializableField::CONTAINER_VECTOR; using Elem = T; };
template <class T> struct Container<std::list<T>> { static constexpr int value = kvSerializableField::CONTAINER_LIST; using Elem = T; };
template <class T> struct Container<std::map<int, T>> { static constexpr int value = kvSerializableField::CONTAINER_INT_MAP; using Elem = T; };
template <class T> struct Container<std::map<std::string, T>> { static constexpr int value = kvSerializableField::CONTAINER_STRING_MAP; using Elem = T; };

}  // namespace kvSerializableTraits

class kvSerializable {
public:
    virtual void Serialize(Json::Value& out);
    virtual void Unserialize(Json::Value& in);

    const std::vector<kvSerializableField>& GetFields() const { return _fields; }

protected:
    kvSerializable() = default;
    kvSerializable(const kvSerializable&) = default;
    kvSerializable& operator=(const kvSerializable&) = default;
    // Records are destroyed through their own type, never through this base; the destructor is
    // virtual all the same, so every record is a class whose destruction is always sound.
    virtual ~kvSerializable() = default;

    template <class T>
    void _AddField(const std::string& name, T& member) {
        kvSerializableField field;
        field._name = name;
        field._location = reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(this);
        if constexpr (std::is_base_of_v<kvSerializable, T>) {
            // The walk reads a nested record back as a kvSerializable*, so store the address of that
            // base, which is not the member's own address when kvSerializable is not its first base.
            field._location = reinterpret_cast<const char*>(static_cast<kvSerializable*>(&member)) -
                              reinterpret_cast<const char*>(this);
            field._type = kvSerializableField::TYPE_RECORD;
            field._container = kvSerializableField::CONTAINER_SINGLE;
        } else {
            using Traits = kvSerializableTraits::Container<T>;
            static_assert(kvSerializableTraits::Type<typename Traits::Elem>::value >= 0,
                          "member type not storable as JSON");
            field._type = kvSerializableTraits::Type<typename Traits::Elem>::value;
            field._container = Traits::value;
        }
        _fields.push_back(field);
    }

    void _AddExternalField(const std::string& name, kvSerializable* other);

    std::vector<kvSerializableField> _fields;

private:
    void* _Address(const kvSerializableField& field);
};
