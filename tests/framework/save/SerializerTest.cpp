/*
 * Checks how records turn into JSON and back through the fields they register in their
 * constructors. A record filled with distinctive values makes the full round trip, while smaller
 * ones cover missing, mistyped and oversized input, unknown descriptor codes, null external
 * fields, copies and multiple inheritance. The general pattern is that a single value keeps its
 * old content when the JSON does not fit, whereas a container is emptied first and then refilled.
 * kvEncryptedInt is tested both as a field and alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "framework/save/kvEncryptedInt.h"
#include "framework/save/kvSerializer.h"
#include "tests/support/LogCapture.h"

namespace {

struct Inner : kvSerializable {
    int level = 0;
    std::string title;
    Inner() {
        _AddField("level", level);
        _AddField("title", title);
    }
};

// Registers no fields, so serializing it writes nothing into its JSON value.
struct Empty : kvSerializable {};

// Every type in every container, a nested record and an external one.
struct AllKinds : kvSerializable {
    bool b = false;
    double d = 0;
    float f = 0;
    int i = 0;
    unsigned int u = 0;
    std::string s;
    std::vector<bool> vb;
    std::vector<double> vd;
    std::vector<float> vf;
    std::vector<int> vi;
    std::vector<unsigned int> vu;
    std::vector<std::string> vs;
    std::list<bool> lb;
    std::list<double> ld;
    std::list<float> lf;
    std::list<int> li;
    std::list<unsigned int> lu;
    std::list<std::string> ls;
    std::map<int, bool> mib;
    std::map<int, double> mid;
    std::map<int, float> mif;
    std::map<int, int> mii;
    std::map<int, unsigned int> miu;
    std::map<int, std::string> mis;
    std::map<std::string, bool> msb;
    std::map<std::string, double> msd;
    std::map<std::string, float> msf;
    std::map<std::string, int> msi;
    std::map<std::string, unsigned int> msu;
    std::map<std::string, std::string> mss;
    Inner inner;
    kvEncryptedInt secret;

    // An external record is registered by pointer and stays owned by the caller, so it must
    // outlive this object's use. With the default null, the field is not registered at all.
    explicit AllKinds(Inner* external = nullptr) {
        _AddField("b", b); _AddField("d", d); _AddField("f", f); _AddField("i", i); _AddField("u", u);
        _AddField("s", s);
        _AddField("vb", vb); _AddField("vd", vd); _AddField("vf", vf); _AddField("vi", vi); _AddField("vu", vu);
        _AddField("vs", vs);
        _AddField("lb", lb); _AddField("ld", ld); _AddField("lf", lf); _AddField("li", li); _AddField("lu", lu);
        _AddField("ls", ls);
        _AddField("mib", mib); _AddField("mid", mid); _AddField("mif", mif); _AddField("mii", mii);
        _AddField("miu", miu); _AddField("mis", mis);
        _AddField("msb", msb); _AddField("msd", msd); _AddField("msf", msf); _AddField("msi", msi);
        _AddField("msu", msu); _AddField("mss", mss);
        _AddField("inner", inner);
        _AddField("secret", secret);
        if (external) _AddExternalField("external", external);
    }

    // The values are picked to expose a wrong conversion: 4000000000 is above the int maximum of
    // 2147483647, 1e300 would become infinity as a float, and the string needs both UTF-8 and
    // quote escaping. Empty strings appear as a list element and as a map key.
    void Fill() {
        b = true; d = 2.25; f = -1.5f; i = -42; u = 4000000000u; s = "h\xC3\xA9llo \"q\"";
        vb = {true, false, true}; vd = {1.5, -2}; vf = {0.25f}; vi = {3, -1, 7}; vu = {0, 9}; vs = {"a", "", "c"};
        lb = {false}; ld = {1e300}; lf = {3.5f, 4}; li = {-7}; lu = {1, 2, 3}; ls = {"x", "y"};
        mib = {{-1, true}, {5, false}}; mid = {{2, 0.5}}; mif = {{0, 8.0f}}; mii = {{10, -10}, {-3, 3}};
        miu = {{1, 1u}}; mis = {{7, "seven"}};
        msb = {{"t", true}}; msd = {{"pi", 3.25}}; msf = {{"", 1.0f}}; msi = {{"b", 2}, {"a", 1}};
        msu = {{"u", 77u}}; mss = {{"k", "v"}, {"j", "w"}};
        inner.level = 12; inner.title = "twelve";
        secret.Set(123456);
    }

    // Exact comparison of floating-point members is intended, since a round trip must not lose
    // digits. The external record is not part of it and has to be compared separately.
    bool operator==(const AllKinds& o) const {
        return b == o.b && d == o.d && f == o.f && i == o.i && u == o.u && s == o.s && vb == o.vb && vd == o.vd &&
               vf == o.vf && vi == o.vi && vu == o.vu && vs == o.vs && lb == o.lb && ld == o.ld && lf == o.lf &&
               li == o.li && lu == o.lu && ls == o.ls && mib == o.mib && mid == o.mid && mif == o.mif &&
               mii == o.mii && miu == o.miu && mis == o.mis && msb == o.msb && msd == o.msd && msf == o.msf &&
               msi == o.msi && msu == o.msu && mss == o.mss && inner.level == o.inner.level &&
               inner.title == o.inner.title && secret.Get() == o.secret.Get();
    }
};

// Each default differs from what a wrong conversion would likely leave, and the containers start
// non-empty, so kept and emptied fields can be told apart.
struct Single : kvSerializable {
    int i = 7;
    float f = 0;
    unsigned int u = 5;
    bool b = true;
    std::string s = "keep";
    std::vector<int> v{1, 2};
    std::map<int, bool> done{{1, true}};
    Single() {
        _AddField("i", i);
        _AddField("f", f);
        _AddField("u", u);
        _AddField("b", b);
        _AddField("s", s);
        _AddField("v", v);
        _AddField("done", done);
    }
};

// Registers descriptors with codes no member type produces.
struct BadCodes : kvSerializable {
    int member = 0;
    BadCodes(int type, int container) {
        _AddField("m", member);
        // The normal registration comes first, so the descriptor is complete; then the codes of
        // the entry just added are overwritten.
        _fields.back()._type = type;
        _fields.back()._container = container;
    }
};

// The parser's success flag is dropped, so callers have to check the shape of the value they get.
Json::Value Parse(const std::string& text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

}  // namespace

TEST(Serializer, EveryTypeAndContainerRoundTrips) {
    Inner external;
    external.level = 99;
    external.title = "outside";
    AllKinds a(&external);
    a.Fill();
    std::string text = kvSerializer::Serialize(a);

    Inner externalBack;
    AllKinds b(&externalBack);
    // If loading appended, the result would be 5, 3, -1, 7 and the comparison would fail.
    b.vi = {5};  // containers are replaced, not appended to
    kvSerializer::Unserialize(text, b);
    EXPECT_TRUE(a == b) << text;
    EXPECT_EQ(externalBack.level, 99);
    EXPECT_EQ(externalBack.title, "outside");
}

TEST(Serializer, JsonShapes) {
    AllKinds a;
    a.Fill();
    a.mii.clear();
    a.vs.clear();
    Json::Value v = Parse(kvSerializer::Serialize(a));
    ASSERT_TRUE(v.isObject());
    EXPECT_TRUE(v["i"].isInt());
    EXPECT_TRUE(v["mii"].isArray());  // an empty map is an empty array, not an object
    EXPECT_EQ(v["mii"].size(), 0u);
    EXPECT_TRUE(v["vs"].isArray());
    // Maps are key/value objects in ascending key order.
    ASSERT_EQ(v["msi"].size(), 2u);
    // Fill lists "b" before "a"; std::map sorts them, so index 0 is "a" with 1 and index 1 is "b"
    // with 2.
    EXPECT_EQ(v["msi"][0]["key"].asString(), "a");
    EXPECT_EQ(v["msi"][1]["value"].asInt(), 2);
    EXPECT_EQ(v["mib"][0]["key"].asInt(), -1);
    EXPECT_EQ(v["inner"]["title"].asString(), "twelve");
    // The secret never shows its value.
    ASSERT_TRUE(v["secret"].isString());
    // The decimal digits given to Set must not appear anywhere in the stored text.
    EXPECT_EQ(v["secret"].asString().find("123456"), std::string::npos);
}

TEST(Serializer, FieldWithoutMembersStaysNull) {
    struct Holder : kvSerializable {
        Empty empty;
        int x = 1;
        Holder() {
            _AddField("empty", empty);
            _AddField("x", x);
        }
    } h;
    Json::Value v = Parse(kvSerializer::Serialize(h));
    // The key is still written, with null as its value, because the nested record had nothing to
    // add.
    EXPECT_TRUE(v.isMember("empty"));
    EXPECT_TRUE(v["empty"].isNull());
}

TEST(Serializer, SingleValuesNeedTheirKindContainersAreReplaced) {
    struct Case {
        const char* json;
        int i;
        float f;
        unsigned int u;
        bool b;
        const char* s;
        size_t vSize;
        size_t doneSize;
    };
    // Each row gives a document and the full expected state. A 7, 5, true or "keep" means that the
    // default survived; a size of 0 means that the container was emptied, which happens even when
    // the text does not parse.
    const Case cases[] = {
        {"{}", 7, 0, 5, true, "keep", 0, 0},                        // missing: singles kept, containers emptied
        {"{\"i\": 3.0}", 3, 0, 5, true, "keep", 0, 0},             // integral real is an int
        {"{\"i\": 3.5, \"u\": -1, \"b\": 1}", 7, 0, 5, true, "keep", 0, 0},  // wrong kinds ignored
        {"{\"f\": 4, \"s\": 12}", 7, 4, 5, true, "keep", 0, 0},    // float reads an integer
        {"{\"v\": 5, \"done\": {}}", 7, 0, 5, true, "keep", 0, 0},  // not arrays: left empty
        {"{\"v\": [1, \"x\", true, 2.9], \"done\": [{\"key\": 2, \"value\": true}, {\"key\": 2}]}", 7, 0, 5,
         true, "keep", 4, 1},                                        // later duplicate key wins
        {"not json at all", 7, 0, 5, true, "keep", 0, 0},          // as an empty document
        {"[1, 2]", 7, 0, 5, true, "keep", 0, 0},
        {"// comment\n{\"b\": false, \"s\": \"new\"}", 7, 0, 5, false, "new", 0, 0},
    };
    for (const Case& c : cases) {
        // A new record for each row, so nothing carries over from the previous document.
        Single r;
        kvSerializer::Unserialize(c.json, r);
        EXPECT_EQ(r.i, c.i) << c.json;
        EXPECT_EQ(r.f, c.f) << c.json;
        EXPECT_EQ(r.u, c.u) << c.json;
        EXPECT_EQ(r.b, c.b) << c.json;
        EXPECT_EQ(r.s, c.s) << c.json;
        EXPECT_EQ(r.v.size(), c.vSize) << c.json;
        EXPECT_EQ(r.done.size(), c.doneSize) << c.json;
    }
    Single r;
    kvSerializer::Unserialize("{\"v\": [1, \"x\", true, 2.9, {}, 1e40], \"done\": [{\"key\": 2, \"value\": true}, "
                              "{\"key\": 2, \"value\": false}, 3]}",
                              r);
    // Element by element: 1 stays 1, "x" gives 0, true gives 1, 2.9 is cut to 2, and the object
    // and the out-of-range 1e40 give 0. Bad elements keep their slot, so the positions of the
    // others do not shift.
    EXPECT_EQ(r.v, (std::vector<int>{1, 0, 1, 2, 0, 0}));  // unconvertible elements give 0
    // The second entry for key 2 overwrites true with false. The bare 3 is not an object, yet it
    // still produces an entry, with key 0 and value false.
    EXPECT_EQ(r.done, (std::map<int, bool>{{0, false}, {2, false}}));
}

TEST(Serializer, HostileDocumentsDoNotThrow) {
    // 5000 unclosed arrays stress the parser's nesting limit; an exception escaping from it would
    // fail the test.
    std::string deep(5000, '[');
    AllKinds r;
    r.i = 4;
    kvSerializer::Unserialize(deep, r);
    EXPECT_EQ(r.i, 4);
    kvSerializer::Unserialize("{\"i\": 1e30, \"u\": 1e30, \"f\": 1e300, \"inner\": 5, \"secret\": [1], "
                              "\"mis\": [{\"key\": \"a\", \"value\": []}], \"msi\": [{\"key\": {}, \"value\": 1}]}",
                              r);
    // 1e30 does not fit an int, so the 4 set above survives.
    EXPECT_EQ(r.i, 4);
    // A float field accepts a number beyond its range, and 1e300 becomes infinity instead of being
    // ignored.
    EXPECT_TRUE(std::isinf(r.f));
    EXPECT_EQ(r.secret.Get(), 0);
    // The key "a" cannot become an int and turns into 0, and the array given as value turns into
    // an empty string. The entry itself is kept.
    EXPECT_EQ(r.mis, (std::map<int, std::string>{{0, ""}}));
}

TEST(Serializer, UnsupportedCodesAreLoggedAndSkipped) {
    engine::LogCapture log;
    // The pairs are type and container: an unknown type, an unknown container, and type 6 in a
    // container that is not supported for it.
    BadCodes type(9, 0), container(3, 7), nested(6, 1);
    Json::Value out;
    type.Serialize(out);
    container.Serialize(out);
    nested.Serialize(out);
    // Skipped fields must not leave even an empty key behind, so the output was never turned into
    // an object.
    EXPECT_TRUE(out.isNull());
    Json::Value in = Parse("{\"m\": 1}");
    type.Unserialize(in);
    container.Unserialize(in);
    // The first two records are both written and read, which logs twice; the third is only
    // written, which logs once.
    EXPECT_EQ(log.Count("Unsupported type 9"), 2);
    EXPECT_EQ(log.Count("Unsupported container 7"), 2);
    EXPECT_EQ(log.Count("Unsupported container 1"), 1);
}

TEST(Serializer, NullExternalFieldIsLoggedAndNeverTouched) {
    engine::LogCapture log;
    struct WithNull : kvSerializable {
        int x = 1;
        WithNull() {
            _AddField("x", x);
            _AddExternalField("other", nullptr);
        }
    } r;
    EXPECT_TRUE(log.Contains("invalid external field"));
    // The null field still occupies a descriptor, so both directions have to step over it.
    ASSERT_EQ(r.GetFields().size(), 2u);
    // The text itself does not matter here; serializing must get past the null pointer without
    // reading through it.
    std::string text = kvSerializer::Serialize(r);
    kvSerializer::Unserialize("{\"x\": 2, \"other\": {\"a\": 1}}", r);
    EXPECT_EQ(r.x, 2);
}

TEST(Serializer, CopiedRecordAddressesItsOwnMembers) {
    Inner a;
    a.level = 3;
    // The copy constructor must not leave b with descriptors that point into a. If it did, loading
    // 5 into b would change a.level instead.
    Inner b = a;
    b.level = 8;
    kvSerializer::Unserialize("{\"level\": 5}", b);
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(b.level, 5);
}

// A nested record whose first base is not kvSerializable: its kvSerializable part does not start
// at the member's own address.
struct Named {
    virtual ~Named() = default;
    virtual std::string Name() const { return "named"; }
    std::string label = "x";
};
struct Tagged : Named, kvSerializable {
    int tag = 0;
    // Registers from the kvSerializable part, whose address differs from that of the whole object
    // because Named comes first.
    Tagged() { _AddField("tag", tag); }
};
struct Holder : kvSerializable {
    int before = 1;
    Tagged inner;
    Holder() {
        _AddField("before", before);
        _AddField("inner", inner);
    }
};

TEST(Serializer, NestedRecordWithAnotherFirstBase) {
    Holder h;
    h.inner.tag = 42;
    // The exact text is compared: members come out without spaces and the document ends in a
    // newline.
    EXPECT_EQ(kvSerializer::Serialize(h), "{\"before\":1,\"inner\":{\"tag\":42}}\n");
    Holder back;
    kvSerializer::Unserialize("{\"inner\": {\"tag\": 7}}", back);
    EXPECT_EQ(back.inner.tag, 7);
    // The label lies in the Named part; a load that took the member's address for its
    // kvSerializable part could damage it.
    EXPECT_EQ(back.inner.label, "x");
}

TEST(EncryptedInt, NeverPlainAndRoundTrips) {
    // Covers both ends of the int range. The minimum is written as a subtraction because
    // 2147483648 does not fit an int, and the list needs elements of one type.
    for (int value : {0, 1, -1, 123456, 2147483647, -2147483647 - 1}) {
        kvEncryptedInt e;
        e.Set(value);
        EXPECT_EQ(e.Get(), value);
        Json::Value out;
        e.Serialize(out);
        ASSERT_TRUE(out.isString());
        EXPECT_NE(out.asString(), std::to_string(value));
        kvEncryptedInt back;
        // 77 is not among the tested values, so a load that did nothing cannot pass.
        back.Set(77);
        back.Unserialize(out);
        EXPECT_EQ(back.Get(), value);
        // A copy must decode to the same number as its source.
        kvEncryptedInt copy = e;
        EXPECT_EQ(copy.Get(), value);
    }
    kvEncryptedInt e;
    EXPECT_EQ(e.Get(), 0);
    e.Set(5);
    Json::Value null;
    e.Unserialize(null);
    EXPECT_EQ(e.Get(), 5);  // null keeps the value
    Json::Value empty("");
    e.Unserialize(empty);
    EXPECT_EQ(e.Get(), 0);  // empty text means 0
}

TEST(Serializer, BasicTypeUnserialize) {
    EXPECT_EQ(kvSerializer::BasicTypeUnserialize<int>(Json::Value(3.9)), 3);
    EXPECT_EQ(kvSerializer::BasicTypeUnserialize<unsigned int>(Json::Value(7)), 7u);
    EXPECT_FLOAT_EQ(kvSerializer::BasicTypeUnserialize<float>(Json::Value(2)), 2.0f);
    EXPECT_EQ(kvSerializer::BasicTypeUnserialize<std::string>(Json::Value(true)), "true");
    EXPECT_TRUE(kvSerializer::BasicTypeUnserialize<bool>(Json::Value(2)));
    // Text is not parsed as a number, so "12" gives 0, whereas 3.9 above is a number and is
    // truncated to 3.
    EXPECT_EQ(kvSerializer::BasicTypeUnserialize<int>(Json::Value("12")), 0);
}
