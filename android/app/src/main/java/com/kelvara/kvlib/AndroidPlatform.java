package com.kelvara.kvlib;

import android.Manifest;
import android.app.Activity;
import android.app.AlarmManager;
import android.app.PendingIntent;
import android.content.BroadcastReceiver;
import android.content.ComponentName;
import android.content.Context;
import android.content.Intent;
import android.content.IntentFilter;
import android.content.pm.PackageManager;
import android.net.Uri;
import android.os.Build;
import android.os.Bundle;
import android.util.Log;
import androidx.core.content.FileProvider;
import com.facebook.appevents.AppEventsLogger;
import com.kochava.tracker.events.Event;
import java.io.File;

/**
 * What the phone does for the core: links, sharing, local notifications, the analytics partners.
 *
 * Threads: the core calls in on SDL's thread (the game's). The answers that come later from the
 * system (the permission dialog, the chosen share target, a notification opened while the game
 * runs) arrive on the UI thread; the core hands those to the game's thread (and logs the first).
 */
public final class AndroidPlatform implements kvGame.Platform {
    private static final String TAG = "kvGame";
    private static final int PERMISSION_REQUEST = 7301;
    static final String EXTRA_ORIGIN = "notification_origin";
    static final String EXTRA_ID = "notification_id";
    static final String EXTRA_TEXT = "notification_text";
    private static final String ACTION_SHARED = "com.kelvara.spanwise.SHARED";

    private final Activity activity;
    private volatile boolean started;
    private String pendingOrigin;

    public AndroidPlatform(Activity activity) {
        this.activity = activity;
        IntentFilter filter = new IntentFilter(ACTION_SHARED);
        BroadcastReceiver shared = new BroadcastReceiver() {
            @Override
            public void onReceive(Context context, Intent intent) {
                ComponentName chosen = intent.getParcelableExtra(Intent.EXTRA_CHOSEN_COMPONENT);
                if (chosen != null) kvGame.CallFromJava("share_component", chosen.flattenToString());
            }
        };
        if (Build.VERSION.SDK_INT >= 33) {
            activity.registerReceiver(shared, filter, Context.RECEIVER_NOT_EXPORTED);
        } else {
            activity.registerReceiver(shared, filter);
        }
    }

    /** The intent that opened (or reopened) the activity; a notification's carries its origin. */
    public void setOpeningIntent(Intent intent) {
        String origin = intent != null ? intent.getStringExtra(EXTRA_ORIGIN) : null;
        if (origin == null) return;
        if (started) {
            kvGame.CallFromJava("notificationorigin", origin);
        } else {
            pendingOrigin = origin;
        }
    }

    @Override
    public void gameStarting() {
        kvGame.CallFromJava("cachedir", activity.getCacheDir().getAbsolutePath() + "/");
        String version = "";
        try {
            version = activity.getPackageManager().getPackageInfo(activity.getPackageName(), 0).versionName;
        } catch (PackageManager.NameNotFoundException e) {
            Log.w(TAG, "no version name", e);
        }
        kvGame.CallFromJava("version_name", version);
        boolean instant = Build.VERSION.SDK_INT >= 26 && activity.getPackageManager().isInstantApp();
        kvGame.CallFromJava("googleplay_instant", instant ? "1" : "0");
        started = true;
        if (pendingOrigin != null) {
            kvGame.CallFromJava("notificationorigin", pendingOrigin);
            pendingOrigin = null;
        }
    }

    @Override
    public void openLink(String url) {
        activity.runOnUiThread(() -> {
            try {
                activity.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            } catch (android.content.ActivityNotFoundException e) {
                Log.w(TAG, "nothing opens " + url);
            }
        });
    }

    @Override
    public void share(String text, String imagePath) {
        Intent send = new Intent(Intent.ACTION_SEND);
        send.putExtra(Intent.EXTRA_TEXT, text);
        if (imagePath != null) {
            Uri image = FileProvider.getUriForFile(activity, "com.kelvara.spanwise.share", new File(imagePath));
            send.setType("image/jpeg");
            send.putExtra(Intent.EXTRA_STREAM, image);
            send.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION);
        } else {
            send.setType("text/plain");
        }
        Intent chosen = new Intent(ACTION_SHARED).setPackage(activity.getPackageName());
        PendingIntent report = PendingIntent.getBroadcast(activity, 0, chosen,
            PendingIntent.FLAG_UPDATE_CURRENT | PendingIntent.FLAG_MUTABLE);
        Intent chooser = Intent.createChooser(send, null, report.getIntentSender());
        activity.runOnUiThread(() -> activity.startActivity(chooser));
    }

    private PendingIntent notificationIntent(String id, String text, int flags) {
        Intent intent = new Intent(activity, NotificationReceiver.class)
            .putExtra(EXTRA_ID, id)
            .putExtra(EXTRA_TEXT, text);
        return PendingIntent.getBroadcast(activity, id.hashCode(), intent, flags | PendingIntent.FLAG_IMMUTABLE);
    }

    @Override
    public void setNotification(String id, long delaySeconds, String text) {
        AlarmManager alarms = (AlarmManager) activity.getSystemService(Context.ALARM_SERVICE);
        long due = System.currentTimeMillis() + delaySeconds * 1000L;
        alarms.set(AlarmManager.RTC, due, notificationIntent(id, text, PendingIntent.FLAG_UPDATE_CURRENT));
    }

    @Override
    public void cancelNotification(String id) {
        AlarmManager alarms = (AlarmManager) activity.getSystemService(Context.ALARM_SERVICE);
        PendingIntent pending = notificationIntent(id, "", PendingIntent.FLAG_NO_CREATE);
        if (pending != null) alarms.cancel(pending);
    }

    @Override
    public void askNotificationPermission() {
        if (Build.VERSION.SDK_INT < 33) {
            // Allowed without asking before Android 13; answered at once, on the game's thread.
            kvGame.CallFromJava("notificationregister", "granted");
            return;
        }
        activity.runOnUiThread(() ->
            activity.requestPermissions(new String[] {Manifest.permission.POST_NOTIFICATIONS}, PERMISSION_REQUEST));
    }

    /** From the activity's onRequestPermissionsResult. */
    public void onPermissionResult(int requestCode, int[] results) {
        if (requestCode != PERMISSION_REQUEST) return;
        boolean granted = results.length > 0 && results[0] == PackageManager.PERMISSION_GRANTED;
        kvGame.CallFromJava("notificationregister", granted ? "granted" : "denied");
    }

    @Override
    public void partnerEvent(String partner, String event, String value) {
        if (partner.equals("facebook")) {
            Bundle parameters = new Bundle();
            if (!value.isEmpty()) parameters.putString("value", value);
            AppEventsLogger.newLogger(activity).logEvent(event, parameters);
        } else {
            Event partnerEvent = Event.buildWithEventName(event);
            if (!value.isEmpty()) partnerEvent.setCustomStringValue("value", value);
            partnerEvent.send();
        }
    }

    @Override
    public void unknownMessage(String name, String[] args) {
        Log.w(TAG, "unknown message from the core: " + name);
    }
}
