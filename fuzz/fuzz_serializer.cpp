// Arbitrary text as a JSON record: unserializing must not throw or crash for any member kind,
// and the record must serialize again afterwards.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "framework/save/kvEncryptedInt.h"
#include "framework/save/kvSerializer.h"

namespace {

// A record that sits inside Record, so that nested objects and a list of strings are reached.
struct Inner : kvSerializable {
    int level = 0;
    std::vector<std::string> names;
    Inner() {
        _AddField("level", level);
        _AddField("names", names);
    }
};

// One member for each kind of value: scalars, sequences, maps with integer and string keys, a
// nested record and an encrypted integer. vector<bool> matters on its own, since its elements are
// proxies and not real bool references. A member takes part only if the constructor registers it.
struct Record : kvSerializable {
    bool b = false;
    double d = 0;
    float f = 0;
    int i = 0;
    unsigned int u = 0;
    std::string s;
    std::vector<float> vf;
    std::list<unsigned int> lu;
    std::map<int, std::string> mis;
    std::map<std::string, double> msd;
    std::map<int, bool> mib;
    std::vector<bool> vb;
    Inner inner;
    kvEncryptedInt secret;
    Record() {
        _AddField("b", b);
        _AddField("d", d);
        _AddField("f", f);
        _AddField("i", i);
        _AddField("u", u);
        _AddField("s", s);
        _AddField("vf", vf);
        _AddField("lu", lu);
        _AddField("mis", mis);
        _AddField("msd", msd);
        _AddField("mib", mib);
        _AddField("vb", vb);
        _AddField("inner", inner);
        _AddField("secret", secret);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::SetLogToStderr(false), true);
    (void)quiet;
    // A fresh record per input keeps a result reproducible from its bytes alone.
    Record r;
    kvSerializer::Unserialize(std::string(reinterpret_cast<const char*>(data), size), r);
    (void)r.secret.Get();
    // Runs whether or not the text was accepted, so a partly filled record must serialize as well.
    kvSerializer::Serialize(r);
    return 0;
}
