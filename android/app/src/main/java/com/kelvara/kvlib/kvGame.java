package com.kelvara.kvlib;

/**
 * The host side of the core's platform bridge. The core (libspanwise.so) calls the two static
 * CallFromCPP methods with a message name and its string arguments; the host answers through the
 * native methods, on the thread that runs the game's frames (SDL's thread on the phone).
 *
 * What only the device can do (opening links, sharing, notifications, the analytics partners) is
 * behind {@link Platform}: the activity implements it on the phone ({@code AndroidPlatform}), a
 * test implements it on a plain JVM. Nothing in this class needs Android.
 */
public final class kvGame {
    /** What the device does for the core. Called on the thread that sent the message. */
    public interface Platform {
        /**
         * The game is starting, on its own thread: answer at once, from inside this call, with
         * "cachedir", "version_name" and "googleplay_instant" (CallFromJava).
         */
        void gameStarting();

        void openLink(String url);

        /** {@code imagePath} is null when only the text is shared. */
        void share(String text, String imagePath);

        void setNotification(String id, long delaySeconds, String text);

        void cancelNotification(String id);

        /** The answer goes back as the message "notificationregister". */
        void askNotificationPermission();

        /** "facebook" or "kochava", with the event and its value. */
        void partnerEvent(String partner, String event, String value);

        /** A message this class does not know; logged by the platform. */
        void unknownMessage(String name, String[] args);
    }

    private static volatile Platform platform;

    private kvGame() {}

    public static void setPlatform(Platform p) {
        platform = p;
    }

    // Core -> host. The names and arguments are the core's message table; a short list reads as
    // empty strings, as on the core's side.
    public static void CallFromCPP(String name, String arg) {
        dispatch(name, new String[] {arg});
    }

    public static void CallFromCPP(String name, String[] args) {
        dispatch(name, args);
    }

    private static String arg(String[] args, int index) {
        return args != null && index < args.length && args[index] != null ? args[index] : "";
    }

    private static void dispatch(String name, String[] args) {
        Platform p = platform;
        if (p == null || name == null) return;
        switch (name) {
            case "start":
                p.gameStarting();
                break;
            case "openurl":
                p.openLink(arg(args, 0));
                break;
            case "share":
                p.share(arg(args, 0), args != null && args.length > 1 ? args[1] : null);
                break;
            case "notificationset":
                long delay;
                try {
                    delay = Long.parseLong(arg(args, 1));
                } catch (NumberFormatException e) {
                    p.unknownMessage(name, args);
                    break;
                }
                p.setNotification(arg(args, 0), delay, arg(args, 2));
                break;
            case "notificationcancel":
                p.cancelNotification(arg(args, 0));
                break;
            case "notificationaskpermissions":
                p.askNotificationPermission();
                break;
            case "facebook":
            case "kochava":
                p.partnerEvent(name, arg(args, 0), arg(args, 1));
                break;
            default:
                p.unknownMessage(name, args);
        }
    }

    // Host -> core: "cachedir", "version_name", "googleplay_instant", "log", "share_component",
    // "notificationorigin", "notificationregister". Call them on the game's thread.
    public static native void CallFromJava(String name, String arg);

    public static native void CallFromJava4(String name, String a1, String a2, String a3, String a4);

    /**
     * The activity's onActivityResult, for the screens of the games service (sign-in, saved
     * games): {@code activity} is the Activity and {@code data} the result Intent on the phone.
     */
    public static native void nativeOnActivityResult(Object activity, int requestCode, int resultCode, Object data);
}
