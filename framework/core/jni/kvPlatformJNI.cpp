/*
 * Carries messages between the game and its Java host through JNI. Outgoing calls end in CallHost,
 * which gets an environment for the current thread, finds the host's static CallFromCPP and passes
 * a name with one string or an array. Incoming messages enter through the exported functions, are
 * converted by FromJava and reach Receive, which delivers them at once or queues them for Update
 * when they arrive off the game's thread. JNI_OnLoad has to run first, as it stores the VM.
 * Activity results skip the queue and go straight to kvGPG.
 */
#include "framework/core/jni/kvPlatformJNI.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"
#include "framework/online/kvGPG.h"

namespace {

const char* const kTag = "kvPlatformJNI";
// JNI tells the two overloads of CallFromCPP apart by these descriptors: name and string, or name
// and string array.
const char* const kOneArgSignature = "(Ljava/lang/String;Ljava/lang/String;)V";
const char* const kListSignature = "(Ljava/lang/String;[Ljava/lang/String;)V";

// Set by JNI_OnLoad before the host can call anything else.
std::atomic<JavaVM*> g_vm{nullptr};
// Found while loading, when the class loader of the loading code could see it: a thread the
// engine attached itself later only sees the system classes (as on Android).
std::atomic<jclass> g_hostClass{nullptr};

// Shared between the game's thread and the threads the host calls on; hold the mutex for every
// field.
struct Handover {
    std::mutex mutex;
    bool running = false;  // a game is running on gameThread
    // Means something only while running is true.
    std::thread::id gameThread;
    bool warned = false;   // the first message from another thread has been logged
    std::vector<std::pair<std::string, std::vector<std::string>>> queue;
};

Handover& State() {
    // A local static is initialised once, even if two threads get here together.
    static Handover* state = new Handover();  // never destroyed: the VM may call in at exit
    return *state;
}

// The calling thread's environment, attached for the scope when the VM did not know the thread.
class ThreadEnv {
public:
    ThreadEnv() {
        JavaVM* vm = g_vm.load();
        if (vm == nullptr) return;
        jint rc = vm->GetEnv(reinterpret_cast<void**>(&_env), JNI_VERSION_1_6);
        // A thread the VM already knows returns JNI_OK and is used as it is. Only a detached one
        // is attached here.
        if (rc == JNI_EDETACHED) {
#ifdef __ANDROID__
            // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
            rc = vm->AttachCurrentThread(&_env, nullptr);
#else
            rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&_env), nullptr);
#endif
            // Remembers who attached. A thread that belongs to Java, or to an outer ThreadEnv,
            // must not be detached by this scope.
            _attached = rc == JNI_OK;
        }
        if (rc != JNI_OK) _env = nullptr;
    }
    ~ThreadEnv() {
        if (_attached) g_vm.load()->DetachCurrentThread();
    }
    // A copy would detach the thread a second time.
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;
    JNIEnv* Env() const { return _env; }

private:
    JNIEnv* _env = nullptr;
    bool _attached = false;
};

// A pending exception is taken, cleared and logged with what it says; true when there was one.
bool ClearException(JNIEnv* env, const std::string& name) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Has to come before FindClass: with an exception pending JNI permits only a few calls, mostly
    // for cleaning up.
    env->ExceptionClear();
    std::string what = "an exception";
    jclass throwable = env->FindClass("java/lang/Throwable");
    if (throwable != nullptr) {
        jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        if (toString != nullptr) {
            jstring text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            // If toString itself threw, its result is not usable and the general wording stays.
            if (!env->ExceptionCheck() && text != nullptr) what = kvPlatformJNI::FromJava(env, text);
            if (text != nullptr) env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(throwable);
    }
    env->ExceptionClear();  // whatever the description itself threw
    env->DeleteLocalRef(thrown);
    engine::LogWarning(kTag, "the host threw on %s: %s", name.c_str(), what.c_str());
    return true;
}

// Calls the host's CallFromCPP of `signature` with the name and the argument `build` makes (a
// local reference, null when it could not be made). The message is dropped, with nothing left
// pending, when the class or the method is missing.
template <typename Build>
void CallHost(const std::string& name, const char* signature, Build build) {
    // Declared first so that it is destroyed last: env stays valid until all the references below
    // are released.
    ThreadEnv scope;
    JNIEnv* env = scope.Env();
    if (env == nullptr) {
        KV_LOG(kTag, "no Java VM: %s dropped", name.c_str());
        return;
    }
    jclass hostClass = g_hostClass.load();
    // Kept apart from hostClass so that only a reference found here is deleted at the end. The
    // global one in g_hostClass serves later calls.
    jclass localClass = nullptr;
    if (hostClass == nullptr) {
        // Second chance when JNI_OnLoad did not find the class. The result is not stored, so each
        // such call looks again.
        localClass = env->FindClass(kvPlatformJNI::HOST_CLASS);
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            localClass = nullptr;
        }
        hostClass = localClass;
    }
    if (hostClass == nullptr) {
        KV_LOG(kTag, "no host class %s: %s dropped", kvPlatformJNI::HOST_CLASS, name.c_str());
        return;
    }
    // A missing method leaves a NoSuchMethodError pending as well as returning null, hence the
    // clearing below.
    jmethodID method = env->GetStaticMethodID(hostClass, "CallFromCPP", signature);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        method = nullptr;
    }
    if (method == nullptr) {
        KV_LOG(kTag, "no host method CallFromCPP%s: %s dropped", signature, name.c_str());
    } else {
        jstring jname = kvPlatformJNI::ToJava(env, name);
        // The argument is built only once the name exists. ToJava and ToJavaArray return null with
        // no exception pending, so testing for null is enough.
        jobject arg = jname != nullptr ? build(env) : nullptr;
        if (arg != nullptr) {
            env->CallStaticVoidMethod(hostClass, method, jname, arg);
            // Must follow the call directly: a pending exception would make further JNI calls
            // invalid, or surface in Java if the game was called from there.
            ClearException(env, name);
            env->DeleteLocalRef(arg);
        } else {
            engine::LogWarning(kTag, "could not make the strings of %s: dropped", name.c_str());
        }
        // Deleted by hand because a native thread that stays attached does not return to Java,
        // which is when local references are otherwise freed.
        if (jname != nullptr) env->DeleteLocalRef(jname);
    }
    if (localClass != nullptr) env->DeleteLocalRef(localClass);
}

void ReceiveFromJava(JNIEnv* env, jstring name, std::initializer_list<jstring> args) {
    try {
        // FromJava only ever sets this to false, so one bad text among the name and arguments is
        // enough for the log line.
        bool clean = true;
        std::string text = kvPlatformJNI::FromJava(env, name, &clean);
        std::vector<std::string> values;
        for (jstring arg : args) values.push_back(kvPlatformJNI::FromJava(env, arg, &clean));
        if (!clean) KV_LOG(kTag, "invalid text from the host with %s", text.c_str());
        kvPlatformJNI::Receive(text, std::move(values));
    } catch (const std::exception& e) {
        // Nothing may unwind into the VM.
        engine::LogError(kTag, "message from the host failed: %s", e.what());
    }
}

}  // namespace

kvPlatformJNI::kvPlatformJNI() {
    kvPlatformHost::Get = this;
    Handover& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.running = true;
    // The constructing thread counts as the game's. Construct on the thread that calls Update,
    // since queued messages are delivered there.
    state.gameThread = std::this_thread::get_id();
    state.queue.clear();
}

kvPlatformJNI::~kvPlatformJNI() {
    // Leaves the pointer alone if another host has taken over in the meantime.
    if (kvPlatformHost::Get == this) kvPlatformHost::Get = nullptr;
    Handover& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // From here on Receive no longer queues: it delivers on whichever thread calls it. Messages
    // still waiting are dropped.
    state.running = false;
    state.queue.clear();
}

JavaVM* kvPlatformJNI::GetVM() { return g_vm.load(); }

std::string kvPlatformJNI::FromJava(JNIEnv* env, jstring text, bool* clean) {
    // Null reads as an empty text and does not count as unclean.
    if (text == nullptr) return std::string();
    jsize length = env->GetStringUTFLength(text);
    const char* bytes = env->GetStringUTFChars(text, nullptr);
    // GetStringUTFChars returns null with an OutOfMemoryError pending when it cannot get the
    // memory.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (bytes == nullptr) return std::string();
    std::string out;
    if (!kvGenerics::FromModifiedUTF8(bytes, size_t(length > 0 ? length : 0), out) && clean != nullptr) *clean = false;
    // The bytes belong to the VM and are invalid after this; out already holds the converted text.
    env->ReleaseStringUTFChars(text, bytes);
    return out;
}

jstring kvPlatformJNI::ToJava(JNIEnv* env, const std::string& text) {
    // Standard UTF-8 with 4-byte sequences is not what NewStringUTF reads (CheckJNI aborts on it).
    std::string modified;
    // A character such as U+1F600 takes 4 bytes in standard UTF-8 but 6 here, as two surrogates of
    // 3 bytes each. Modified UTF-8 also writes U+0000 as two bytes, so no zero byte inside the
    // text ends c_str() early.
    kvGenerics::ToModifiedUTF8(text, modified);
    jstring out = env->NewStringUTF(modified.c_str());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return out;
}

void kvPlatformJNI::CallFromCPPOneArg(const std::string& name, const std::string& arg) {
    CallHost(name, kOneArgSignature, [&](JNIEnv* env) -> jobject { return ToJava(env, arg); });
}

void kvPlatformJNI::CallFromCPP(const std::string& name, const std::vector<std::string>& args) {
    CallHost(name, kListSignature, [&](JNIEnv* env) -> jobject { return ToJavaArray(env, args); });
}

jobjectArray kvPlatformJNI::ToJavaArray(JNIEnv* env, const std::vector<std::string>& texts) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (env->ExceptionCheck() || stringClass == nullptr) {
        env->ExceptionClear();
        return nullptr;
    }
    // An empty list gives an array of length 0, not null, so CallHost still sends the message. The
    // caller owns the returned local reference.
    jobjectArray array = env->NewObjectArray(jsize(texts.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (env->ExceptionCheck() || array == nullptr) {
        env->ExceptionClear();
        return nullptr;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        jstring element = ToJava(env, texts[i]);
        if (element == nullptr) {
            // All or nothing: one element that cannot be made discards the whole array.
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, jsize(i), element);
        // Released at once: a long list must not fill the frame's local reference table.
        env->DeleteLocalRef(element);
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            env->DeleteLocalRef(array);
            return nullptr;
        }
    }
    return array;
}

bool kvPlatformJNI::OpenURL(const std::string& url) {
    CallFromCPPOneArg("openurl", url);
    // True says only that the request was issued; CallHost reports a dropped message in the log,
    // not to the caller.
    return true;
}

void kvPlatformJNI::Update() {
    std::vector<std::pair<std::string, std::vector<std::string>>> waiting;
    {
        Handover& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The queue is emptied under the lock but delivered after it is released. A handler may
        // thus cause another Receive without deadlocking on the mutex, and messages queued
        // meanwhile wait for the next Update.
        waiting.swap(state.queue);
    }
    for (auto& message : waiting) kvGame::CallFromPlatform(message.first, message.second);
}

void kvPlatformJNI::Receive(const std::string& name, std::vector<std::string> args) {
    {
        Handover& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // A message on the game's own thread is not queued, so it overtakes those still waiting
        // for Update.
        if (state.running && std::this_thread::get_id() != state.gameThread) {
            if (!state.warned) {
                // Not reset anywhere, so the warning appears once per process, even across several
                // games.
                state.warned = true;
                engine::LogWarning(kTag, "the host sent %s on another thread than the game's: handed to the game's thread",
                                   name.c_str());
            }
            state.queue.emplace_back(name, std::move(args));
            return;
        }
    }
    // Reached with the lock released, as the block above has ended; the handler may call back into
    // Receive.
    kvGame::CallFromPlatform(name, args);
}

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    g_vm = vm;
    JNIEnv* env = nullptr;
    // Returning JNI_ERR makes the VM refuse to load the library.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass found = env->FindClass(kvPlatformJNI::HOST_CLASS);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        found = nullptr;
    }
    if (found != nullptr) {
        // The reference from FindClass is valid only in this call and on this thread. A global one
        // can be kept and used from any thread.
        g_hostClass = static_cast<jclass>(env->NewGlobalRef(found));
        env->DeleteLocalRef(found);
    }
    return JNI_VERSION_1_6;
}

// The VM finds this function by its name, which spells out the Java package, class and method;
// renaming either side breaks the link.
JNIEXPORT void JNICALL Java_com_kelvara_kvlib_kvGame_CallFromJava(JNIEnv* env, jclass /*cls*/, jstring name,
                                                                  jstring arg) {
    ReceiveFromJava(env, name, {arg});
}

JNIEXPORT void JNICALL Java_com_kelvara_kvlib_kvGame_CallFromJava4(JNIEnv* env, jclass /*cls*/, jstring name,
                                                                   jstring a1, jstring a2, jstring a3, jstring a4) {
    // Null arguments become empty strings, so positions hold: "a", null, "c", null arrives as "a",
    // "", "c", "".
    ReceiveFromJava(env, name, {a1, a2, a3, a4});
}

JNIEXPORT void JNICALL Java_com_kelvara_kvlib_kvGame_nativeOnActivityResult(JNIEnv* env, jclass /*cls*/,
                                                                            jobject activity, jint requestCode,
                                                                            jint resultCode, jobject data) {
    // Holds the bare env and local references, valid only until this function returns and only on
    // this thread. kvGPG handles the result on the thread the host called from.
    kvActivityResult result;
    result.env = env;
    result.activity = activity;
    result.requestCode = requestCode;
    result.resultCode = resultCode;
    result.data = data;
    kvGPG::OnActivityResult(result);
}

}  // extern "C"
