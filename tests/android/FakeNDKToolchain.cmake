# The variables the NDK's toolchain file (build/cmake/android.toolchain.cmake) leaves set for the
# project it configures, here over this machine's own compiler: the phone build's configure steps
# run without an NDK. Nothing configured with it is built.
set(ANDROID TRUE)
set(ANDROID_NDK /opt/android-ndk-not-here)
set(ANDROID_NDK_MAJOR 26)
set(ANDROID_ABI arm64-v8a)
set(CMAKE_ANDROID_ARCH_ABI arm64-v8a)
set(ANDROID_PLATFORM android-24)
set(ANDROID_PLATFORM_LEVEL 24)
set(ANDROID_STL c++_shared)
set(ANDROID_TOOLCHAIN clang)
set(ANDROID_ARM_NEON TRUE)
