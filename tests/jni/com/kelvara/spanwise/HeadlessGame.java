package com.kelvara.spanwise;

/** The core library's start entry for a JVM: the game runs headless on the calling thread. */
public final class HeadlessGame {
    private HeadlessGame() {}

    public static native boolean start(String resources, String writable);

    public static native void frames(int count);

    /** Runs a developer console command; returns its answer. */
    public static native String command(String line);

    /** The log lines since the last call, "L/tag: message". */
    public static native String[] takeLog();

    /** The lines the developer overlay keeps for its on-screen log. */
    public static native String[] overlayLines();

    public static native void sendFromNativeThread(String name, String arg);

    public static native void stop();
}
