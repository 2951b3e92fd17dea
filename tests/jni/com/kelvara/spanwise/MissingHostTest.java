package com.kelvara.spanwise;

import java.io.File;
import java.util.Arrays;
import java.util.List;

/**
 * The core with an incomplete host: "method" runs beside a host class that has only the
 * one-argument CallFromCPP, "class" with no host class at all. Messages that find no method are
 * dropped with nothing left pending in the VM (-Xcheck:jni would say so), and the game goes on.
 * The host class is reached only by reflection, so this class loads without it.
 *
 * Usage: MissingHostTest LIBRARY RESOURCES WRITABLE method|class
 */
public final class MissingHostTest {
    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            ++failures;
            System.out.println("FAILED: " + what);
        }
    }

    static boolean logged(List<String> log, String text) {
        for (String line : log) if (line.contains(text)) return true;
        return false;
    }

    public static void main(String[] argv) throws Exception {
        System.load(new File(argv[0]).getAbsolutePath());
        boolean noClass = argv[3].equals("class");
        check(HeadlessGame.start(argv[1], argv[2]), "the game starts");
        HeadlessGame.frames(10);
        HeadlessGame.command("share one argument");
        HeadlessGame.command("notify n1 60 a list");
        HeadlessGame.frames(10);
        List<String> log = Arrays.asList(HeadlessGame.takeLog());
        if (noClass) {
            check(logged(log, "no host class com/kelvara/kvlib/kvGame: share dropped"), "share dropped without the class");
            check(logged(log, "no host class com/kelvara/kvlib/kvGame: notificationset dropped"),
                  "notificationset dropped without the class");
        } else {
            @SuppressWarnings("unchecked")
            List<String> received =
                (List<String>) Class.forName("com.kelvara.kvlib.kvGame").getField("received").get(null);
            check(received.equals(Arrays.asList("start|", "share|one argument")), "the one-argument form arrives: " + received);
            check(logged(log, "no host method CallFromCPP(Ljava/lang/String;[Ljava/lang/String;)V: notificationset dropped"),
                  "the list form is dropped without its method");
        }
        for (String line : log) {
            if (line.startsWith("W/") || line.startsWith("E/")) check(false, "unexpected log line: " + line);
        }
        HeadlessGame.stop();
        System.out.println(failures == 0 ? "missing host test: passed" : "missing host test: failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
