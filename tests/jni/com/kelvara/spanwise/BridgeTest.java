package com.kelvara.spanwise;

import com.kelvara.kvlib.kvGame;
import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * The core loaded into a JVM, with this class as its host activity: every message of the bridge
 * in both directions (texts outside the Basic Multilingual Plane among them), the hand-over of a
 * message sent on another thread, a host method that throws, and the activity result. Run under
 * -Xcheck:jni by ctest, which also fails on any warning the VM prints.
 *
 * Usage: BridgeTest LIBRARY RESOURCES WRITABLE
 */
public final class BridgeTest {
    // U+1F600 and U+1F3C6: each is a surrogate pair in Java, four bytes in UTF-8.
    static final String GRIN = "\uD83D\uDE00";
    static final String CUP = "\uD83C\uDFC6";
    static final String REPLACEMENT = "\uFFFD";

    /** What the host received, in order; each entry is the call and its arguments. */
    static final class Recorder implements kvGame.Platform {
        final List<List<String>> calls = new ArrayList<>();
        final List<String> threads = new ArrayList<>();
        boolean answerPermission;
        String cacheDir;

        @Override public void gameStarting() {
            record("gameStarting");
            kvGame.CallFromJava("cachedir", cacheDir);
            kvGame.CallFromJava("version_name", "2.1 " + GRIN);
            kvGame.CallFromJava("googleplay_instant", "0");
        }

        private void record(String... call) {
            calls.add(Arrays.asList(call));
            threads.add(Thread.currentThread().getName());
        }

        @Override public void openLink(String url) { record("openLink", url); }

        @Override public void share(String text, String imagePath) {
            record("share", text, String.valueOf(imagePath));
            if (text.equals("throw")) throw new IllegalStateException("share refused");
        }

        @Override public void setNotification(String id, long delaySeconds, String text) {
            record("setNotification", id, Long.toString(delaySeconds), text);
        }

        @Override public void cancelNotification(String id) { record("cancelNotification", id); }

        @Override public void askNotificationPermission() {
            record("askNotificationPermission");
            // As the activity answers once its dialog closes; here at once, from inside the call.
            if (answerPermission) kvGame.CallFromJava("notificationregister", "granted");
        }

        @Override public void partnerEvent(String partner, String event, String value) {
            record("partnerEvent", partner, event, value);
        }

        @Override public void unknownMessage(String name, String[] args) {
            List<String> call = new ArrayList<>();
            call.add("unknown");
            call.add(name);
            call.addAll(Arrays.asList(args));
            record(call.toArray(new String[0]));
        }

        List<String> last(String kind) {
            for (int i = calls.size() - 1; i >= 0; --i) {
                if (calls.get(i).get(0).equals(kind)) return calls.get(i);
            }
            return null;
        }

        int count(String kind) {
            int n = 0;
            for (List<String> call : calls) if (call.get(0).equals(kind)) ++n;
            return n;
        }
    }

    static int checks = 0;
    static final List<String> failures = new ArrayList<>();
    static final List<String> log = new ArrayList<>();
    static final Set<Integer> expectedLines = new HashSet<>();

    static void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            failures.add(what);
            System.out.println("FAILED: " + what);
        }
    }

    static void pull() {
        log.addAll(Arrays.asList(HeadlessGame.takeLog()));
    }

    /** How many log lines hold `text`; warning and error lines found this way were expected. */
    static int logged(String text) {
        pull();
        int n = 0;
        for (int i = 0; i < log.size(); ++i) {
            if (log.get(i).contains(text)) {
                ++n;
                expectedLines.add(i);
            }
        }
        return n;
    }

    static void frames(int n) {
        HeadlessGame.frames(n);
        pull();
    }

    static String hostFact(String key) {
        for (String line : HeadlessGame.command("host").split("\n")) {
            if (line.startsWith(key + " ")) return line.substring(key.length() + 1);
        }
        return null;
    }

    public static void main(String[] argv) throws Exception {
        System.load(new File(argv[0]).getAbsolutePath());
        String resources = argv[1];
        String writable = argv[2];
        Recorder host = new Recorder();
        String cache = writable + "/cache " + CUP + "/";
        new File(cache).mkdirs();
        host.cacheDir = cache;
        kvGame.setPlatform(host);
        check(HeadlessGame.start(resources, writable), "the game starts");
        frames(30);

        // What the host says at start, asked for on the game's thread.
        check(host.calls.get(0).equals(Arrays.asList("gameStarting")), "the host is told first that the game starts");
        check(cache.equals(hostFact("cachedir")), "cachedir is stored whole");
        check(("2.1 " + GRIN).equals(hostFact("version_name")), "version_name is stored whole, emoji included");
        for (String value : new String[] {"true", "10", "", "1", "0"}) {
            kvGame.CallFromJava("googleplay_instant", value);
            check(logged("IsInstant: " + value) >= 1, "googleplay_instant " + value + " is logged");
            check(hostFact("instant").equals(value.equals("1") ? "1" : "0"), "instant only for exactly \"1\" (" + value + ")");
        }

        // "log": split at the first colon; shown on the developer overlay too.
        kvGame.CallFromJava("log", "GameHost:saved " + GRIN + " a:b");
        check(logged("I/kvPlatform: GameHost: saved " + GRIN + " a:b") == 1, "log with a colon, emoji included");
        check(Arrays.asList(HeadlessGame.overlayLines()).contains("I/kvPlatform: GameHost: saved " + GRIN + " a:b"),
              "the log line shows on the developer overlay");
        kvGame.CallFromJava("log", "no colon");
        check(logged("I/kvPlatform: no colon: ") == 1, "log without a colon has an empty message");
        kvGame.CallFromJava4("log", "four:args", "b", "c", "d");
        check(logged("I/kvPlatform: four: args") == 1, "the four-argument form reads its first argument");

        // Malformed text from the host (a lone surrogate) arrives replaced, never passed on.
        kvGame.CallFromJava("version_name", "bad \uD83D end");
        check(("bad " + REPLACEMENT + " end").equals(hostFact("version_name")), "a lone surrogate becomes U+FFFD");
        check(logged("invalid text from the host with version_name") == 1, "malformed text from the host is logged");

        // Analytics through the host's messages.
        kvGame.CallFromJava("share_component", "com.example.chat/" + GRIN);
        check(logged("event share_component info=com.example.chat/" + GRIN) == 1, "share_component reaches analytics");
        kvGame.CallFromJava("notificationregister", "granted " + CUP);
        check(logged("event notification_registered info=granted " + CUP) == 1, "notificationregister reaches analytics");
        kvGame.CallFromJava("frobnicate", "x");
        check(logged("not implemented call from platform (frobnicate)") == 1, "an unknown name is logged");

        // Two origins within 3 s: one event, with the later origin, about 3 s after it (0.1 s frames).
        kvGame.CallFromJava("notificationorigin", "first");
        frames(10);
        kvGame.CallFromJava("notificationorigin", "second " + GRIN);
        frames(28);
        check(logged("event notification_origin") == 0, "no origin event before 3 s");
        frames(4);
        check(logged("event notification_origin origin=second " + GRIN) == 1, "one origin event, the later origin");
        frames(40);
        check(logged("event notification_origin") == 1, "the origin event is sent once");

        // Messages to the host.
        check(HeadlessGame.command("notify n1 3600 Come back " + CUP).startsWith("notification n1"), "notify runs");
        check(Arrays.asList("setNotification", "n1", "3600", "Come back " + CUP).equals(host.last("setNotification")),
              "notificationset arrives with its id, delay and text, emoji included");
        HeadlessGame.command("unnotify n1");
        check(Arrays.asList("cancelNotification", "n1").equals(host.last("cancelNotification")), "notificationcancel arrives");
        host.answerPermission = true;
        HeadlessGame.command("notifyask");
        check(host.count("askNotificationPermission") == 1, "notificationaskpermissions arrives");
        check(logged("event notification_registered info=granted") == 2, "an answer given inside the call is handled");

        kvGame.CallFromJava("googleplay_instant", "1");
        int before = host.calls.size();
        HeadlessGame.command("notify n2 60 never");
        HeadlessGame.command("unnotify n2");
        HeadlessGame.command("notifyask");
        check(host.calls.size() == before, "an instant app sends no notification message");
        kvGame.CallFromJava("googleplay_instant", "0");

        HeadlessGame.command("share Look " + GRIN + " at this");
        check(Arrays.asList("share", "Look " + GRIN + " at this", "null").equals(host.last("share")),
              "share with the text alone, emoji included");
        HeadlessGame.command("shareimage Picture " + CUP);
        frames(3);
        String image = cache + "image.jpg";
        check(Arrays.asList("share", "Picture " + CUP, image).equals(host.last("share")),
              "share with the picture's path once it is written");
        check(new File(image).length() > 0, "the shared picture is in the cache folder");

        HeadlessGame.command("share throw");
        check(logged("W/kvPlatformJNI: the host threw on share: java.lang.IllegalStateException: share refused") == 1,
              "an exception thrown by the host is cleared and logged");
        HeadlessGame.command("share after");
        check(Arrays.asList("share", "after", "null").equals(host.last("share")), "messages go on after an exception");

        HeadlessGame.command("open https://example.com/?q=" + GRIN);
        check(Arrays.asList("openLink", "https://example.com/?q=" + GRIN).equals(host.last("openLink")),
              "a link goes to the host");

        HeadlessGame.sendFromNativeThread("share", "from a native thread " + CUP);
        check(Arrays.asList("share", "from a native thread " + CUP, "null").equals(host.last("share")),
              "a thread the VM did not know is attached for its message");
        check(!host.threads.get(host.threads.size() - 1).equals(Thread.currentThread().getName()),
              "that message arrived on the other thread");

        // The level solved: the analytics partners hear of it through the host.
        HeadlessGame.command("solve");
        frames(30);
        String completeLevel = null, levelComplete = null;
        for (List<String> call : host.calls) {
            if (call.size() != 4 || !call.get(0).equals("partnerEvent")) continue;
            if (call.get(1).equals("facebook") && call.get(2).equals("complete_level")) completeLevel = call.get(3);
            if (call.get(1).equals("kochava") && call.get(2).equals("level_complete")) levelComplete = call.get(3);
        }
        check(completeLevel != null && !completeLevel.isEmpty(), "facebook complete_level arrives with the level's name");
        check(completeLevel != null && completeLevel.equals(levelComplete), "kochava level_complete arrives with the same name");

        // A forced interstitial: the partners hear of the ad shown.
        String answer = "";
        for (int i = 0; i < 100 && !answer.startsWith("showing"); ++i) {
            answer = HeadlessGame.command("ad");
            if (!answer.startsWith("showing")) frames(1);
        }
        check(answer.startsWith("showing"), "an interstitial can be forced (" + answer + ")");
        List<String> adView = Arrays.asList("partnerEvent", "kochava", "ad_view", "interstitial");
        for (int i = 0; i < 100 && !host.calls.contains(adView); ++i) frames(1);
        check(host.calls.contains(Arrays.asList("partnerEvent", "facebook", "ad_show", "interstitial")),
              "facebook ad_show arrives");
        check(host.calls.contains(Arrays.asList("partnerEvent", "kochava", "ad_view", "interstitial")),
              "kochava ad_view arrives");
        frames(80);

        // A message from another thread is handed to the game's thread.
        kvGame.CallFromJava("version_name", "main");
        Thread other = new Thread(() -> kvGame.CallFromJava("version_name", "other " + GRIN));
        other.start();
        other.join();
        check("main".equals(hostFact("version_name")), "a message from another thread does not run there");
        check(logged("W/kvPlatformJNI: the host sent version_name on another thread than the game's") == 1,
              "the first message from another thread is logged");
        frames(1);
        check(("other " + GRIN).equals(hostFact("version_name")), "it runs on the game's thread in the next frame");
        Thread again = new Thread(() -> kvGame.CallFromJava("version_name", "again"));
        again.start();
        again.join();
        frames(1);
        check("again".equals(hostFact("version_name")), "a later one is handed over as well");
        check(logged("on another thread than the game's") == 1, "it is logged once");

        // The activity result reaches the games service's provider.
        kvGame.nativeOnActivityResult(new Object(), 9001, -1, null);
        check(logged("I/kvGPG: activity result 9001: -1") == 1, "the activity result is logged");
        check(logged("activity result for request 9001 taken") == 1, "the activity result reaches the provider");

        check(host.count("unknown") == 0, "every message the core sent is one the host knows");
        HeadlessGame.stop();
        pull();
        for (int i = 0; i < log.size(); ++i) {
            String line = log.get(i);
            if ((line.startsWith("W/") || line.startsWith("E/")) && !expectedLines.contains(i)) {
                check(false, "unexpected log line: " + line);
            }
        }
        if (failures.isEmpty()) {
            System.out.println("bridge test: " + checks + " checks passed");
        } else {
            System.out.println("bridge test: " + failures.size() + " of " + checks + " checks failed");
            System.exit(1);
        }
    }
}
