#pragma once
// The platform bridge over the JNI, for the core loaded as a shared library by its host activity
// (or by a JVM that plays its part). Messages to the host call the static methods
// "CallFromCPP" of com/kelvara/kvlib/kvGame: "(Ljava/lang/String;Ljava/lang/String;)V" for one
// argument, "(Ljava/lang/String;[Ljava/lang/String;)V" for a list. Messages from the host arrive
// through the class's native methods (Java_com_kelvara_kvlib_kvGame_CallFromJava and ...4).
//
// Strings cross as the JNI's modified UTF-8, converted on both sides (kvGenerics::ToModifiedUTF8,
// FromModifiedUTF8), so a character outside the Basic Multilingual Plane crosses whole and an
// ill-formed one arrives as U+FFFD.
//
// Threads: the host must call the message functions on the game's thread, where they run at once.
// A message arriving on another thread is logged (the first time) and queued for the game's
// thread, which delivers it in its next frame: the game is never touched from two threads.
#include <jni.h>

#include <string>
#include <vector>

#include "framework/core/kvPlatformHost.h"

class kvPlatformJNI : public kvPlatformHost {
public:
    static constexpr const char* HOST_CLASS = "com/kelvara/kvlib/kvGame";

    // Becomes kvPlatformHost::Get; the constructing thread is the game's thread.
    kvPlatformJNI();
    ~kvPlatformJNI() override;
    kvPlatformJNI(const kvPlatformJNI&) = delete;
    kvPlatformJNI& operator=(const kvPlatformJNI&) = delete;

    void CallFromCPP(const std::string& name, const std::vector<std::string>& args) override;
    void CallFromCPPOneArg(const std::string& name, const std::string& arg) override;
    // Sent to the host as the message "openurl", the link its one argument.
    bool OpenURL(const std::string& url) override;
    // Delivers the messages that arrived on other threads since the last frame, in their order.
    void Update() override;

    // The VM the library was loaded into (kept by JNI_OnLoad), or null.
    static JavaVM* GetVM();
    // A message from the host: handled at once on the game's thread (or when no game runs), queued
    // for it from any other thread.
    static void Receive(const std::string& name, std::vector<std::string> args);

    // String conversions for the JNI (both log nothing; a null jstring reads as empty). `clean`,
    // when given, becomes false when something ill-formed was replaced.
    static std::string FromJava(JNIEnv* env, jstring text, bool* clean = nullptr);
    // A new local reference, or null when the VM could not make it (its exception cleared).
    static jstring ToJava(JNIEnv* env, const std::string& text);
    // A new String[] of the texts (its elements' references released as they go in), or null.
    static jobjectArray ToJavaArray(JNIEnv* env, const std::vector<std::string>& texts);
};
