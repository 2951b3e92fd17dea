package com.kelvara.kvlib;

import java.util.ArrayList;
import java.util.List;

/** A host class with only the one-argument CallFromCPP: list messages find no method. */
public final class kvGame {
    public static final List<String> received = new ArrayList<>();

    private kvGame() {}

    public static void CallFromCPP(String name, String arg) {
        received.add(name + "|" + arg);
    }

    public static native void CallFromJava(String name, String arg);

    public static native void CallFromJava4(String name, String a1, String a2, String a3, String a4);

    public static native void nativeOnActivityResult(Object activity, int requestCode, int resultCode, Object data);
}
